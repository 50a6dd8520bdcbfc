#pragma once
// Master/detail: detail datasets keyed to the master's current row. When the master moves, the
// details are reopened with the master's key as a parameter; when it moves fast (a held arrow
// key, a scrolled list) they are reopened once, after a short settle delay. Pending detail input
// is saved before the master moves and when the master is saved, and dropped when the master's
// input is cancelled. A new master row (not saved yet) has empty details; once saved, the details
// are read for its key. A detail row inserted with the master is read again after the master's
// save (keys and defaults the database gave it). The details are read-only whenever the master is.
//
//   auto *kinds = new kit::MasterDetail(Fehler, this);
//   kinds->addDetail(FehlerArten, QStringLiteral("FEHLER_ID"));  // select ... where FEHLER_ID = :FEHLER_ID
//   connect(kinds, &kit::MasterDetail::settled, this, [this](const QVariant &id) { ... });

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

class QTimer;
namespace db { class DataSet; }

namespace kit {

class MasterDetail : public QObject
{
    Q_OBJECT
public:
    explicit MasterDetail(db::DataSet *master, QObject *parent = nullptr);
    ~MasterDetail() override;

    // The master's key column (default "ID").
    void setMasterKey(const QString &field) { m_keyField = field; }
    // Milliseconds the master must stand still before the details follow (default 0: at once).
    void setSettleDelay(int ms);
    // While `locked` returns true the master's moves are ignored (a form that moves the master
    // on purpose holds its form lock and calls reload() afterwards).
    void setLockedCheck(std::function<bool()> locked) { m_locked = std::move(locked); }
    // A reopen after the settle delay that fails shows its message under `context`
    // ("TWarenstammForm.ArtikelTimerTimer") for `owner` instead of leaving the event loop.
    void setContext(QObject *owner, const QString &context)
    {
        m_owner = owner;
        m_context = context;
    }

    // A detail whose select takes the master's key as the parameter `param`. It reads and writes
    // through the transactions it was given.
    void addDetail(db::DataSet *detail, const QString &param);
    // The master moved but the details do not follow yet.
    bool isPending() const;
    // The key the details were last opened for (invalid before the first time).
    QVariant key() const { return m_key; }
    // Reopens the details for the master's current row now (also when its key did not change).
    void reload();
    // Runs a pending settle now.
    void settleNow();
    // Saves pending detail input; throws what the post threw.
    void saveDetails();
    // Details read-only (no edit, insert or delete) or writable again.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    // The settle timer (named by the form, for tests that wait for it).
    QTimer *settleTimer() const { return m_timer; }

signals:
    // The details were reopened for `key` (null: the master has no current row).
    void settled(const QVariant &key);

private:
    void masterMoved();
    void follow(bool force);
    QVariant currentKey() const;

    QPointer<db::DataSet> m_master;
    QString m_keyField = QStringLiteral("ID");
    struct Detail
    {
        QPointer<db::DataSet> ds;
        QString param;
        int allowed = 0;
    };
    QVector<Detail> m_details;
    QTimer *m_timer = nullptr;
    std::function<bool()> m_locked;
    QPointer<QObject> m_owner;
    QString m_context;
    QVariant m_key;
    bool m_readOnly = false;
    bool m_opened = false;
    bool m_detailInserted = false;
    QVector<int> m_tokens;
};

} // namespace kit
