#pragma once
// Dialog "Firmenartikel": the article, representative, price and remark of one price row of a
// customer. It only collects the values; the page saves them.

#include "platform/db/decimal.h"

#include <QDialog>
#include <memory>

namespace db { class DataSet; class Transaction; }
namespace Ui { class FrmEditFirmenArtikel; }

class TFrmEditFirmenArtikel : public QDialog
{
    Q_OBJECT
public:
    // Reads the representatives and the active articles through `read`.
    explicit TFrmEditFirmenArtikel(db::Transaction *read, QWidget *parent = nullptr);
    ~TFrmEditFirmenArtikel() override;

    void setArtikel(qint64 id, const QString &bezeichnung, const QString &dizevavo);
    qint64 artikelId() const { return m_artikelId; }
    void setVertreter(qint64 personId);
    qint64 vertreterId() const;
    void setPreisText(const QString &text);
    QString preisText() const;
    // The price as typed, read in German notation; false when it is no valid amount.
    bool preis(db::Decimal *value) const;
    void setBemerkung(const QString &text);
    QString bemerkung() const;

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LoadVertreter();
    void PickArtikel(bool byNumber);

    std::unique_ptr<Ui::FrmEditFirmenArtikel> ui;
    db::Transaction *m_read;
    // The active articles the pick buttons offer.
    db::DataSet *QArtikel = nullptr;
    qint64 m_artikelId = 0;
};
