/*
 * Keeps detail datasets opened for the master's current key by hooking eight master events and
 * keeping their tokens. Master moves reach masterMoved, which either calls follow at once or
 * starts the single-shot settle timer. follow saves pending detail input and reopens each detail
 * with the key as its parameter. Posts, cancels and new rows of the master force a reload.
 * setReadOnly zeroes and restores each detail's allowed update kinds.
 */
#include "masterdetail.h"

#include "guarded.h"
#include "platform/db/dataset.h"

#include <QTimer>

namespace kit {

MasterDetail::MasterDetail(db::DataSet *master, QObject *parent) : QObject(parent), m_master(master)
{
    // One single-shot timer is shared by every move, so a burst of moves restarts it and the
    // details follow only once. With the default interval of 0 it is not used at all.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(0);
    // A settle that fails is reported under the owner, or under the parent when no owner was set,
    // so that it does not leave the event loop.
    connect(m_timer, &QTimer::timeout, this, [this]() {
        Guarded(m_owner ? m_owner.data() : this->parent(),
                m_context.isEmpty() ? QStringLiteral("MasterDetail.Settle") : m_context, [this]() { follow(false); });
    });
    // Pending detail input belongs to the row being left, and is saved with the master.
    m_tokens << master->beforeScroll.add([this](db::DataSet &) { saveDetails(); });
    // Detail input is posted before the master's own post, so both are saved together.
    m_tokens << master->beforePost.add([this](db::DataSet &) { saveDetails(); });
    m_tokens << master->afterScroll.add([this](db::DataSet &) { masterMoved(); });
    // A pending settle must not reopen details for a master that is closing.
    m_tokens << master->beforeClose.add([this](db::DataSet &) { m_timer->stop(); });
    // A master read again may have other details under the same key.
    m_tokens << master->afterOpen.add([this](db::DataSet &) { m_opened = false; });
    // A new master row has no details yet.
    m_tokens << master->onNewRecord.add([this](db::DataSet &) {
        m_timer->stop();
        // The master is in Insert state here, so currentKey is invalid and the details open with a
        // null parameter, which leaves them empty.
        follow(true);
    });
    // Saved, a new master has its key; rows inserted into a detail got theirs from the database.
    m_tokens << master->afterPost.add([this](db::DataSet &) {
        // A new master row went from an invalid key to its saved ID, so the keys differ and the
        // details are reloaded. The reload also runs when a detail row was inserted, so that row
        // is read back with its database values.
        if (m_detailInserted || currentKey() != m_key)
            reload();
    });
    // Cancelled, the master's input goes and the details' with it.
    m_tokens << master->afterCancel.add([this](db::DataSet &) {
        // Detail edits are cancelled before the reload. Closing the details without that would
        // lose them anyway, and reload's save would post them.
        for (Detail &d : m_details)
            if (d.ds && d.ds->isEditing())
                d.ds->cancel();
        reload();
    });
}

MasterDetail::~MasterDetail()
{
    if (!m_master)
        return;
    // Tokens are paired with lists by index, so this order must match the order of the adds in the
    // constructor. A null m_master means the master is already gone.
    db::HandlerList *lists[] = {&m_master->beforeScroll, &m_master->beforePost,  &m_master->afterScroll, &m_master->beforeClose,
                                &m_master->afterOpen,    &m_master->onNewRecord, &m_master->afterPost,   &m_master->afterCancel};
    for (int i = 0; i < m_tokens.size(); ++i)
        lists[i]->remove(m_tokens[i]);
}

// Negative delays are clamped to 0, which means following at once.
void MasterDetail::setSettleDelay(int ms) { m_timer->setInterval(qMax(0, ms)); }

void MasterDetail::addDetail(db::DataSet *detail, const QString &param)
{
    // The detail's current update kinds are kept so setReadOnly(false) can restore them, even when
    // the detail is added while already read-only.
    m_details.push_back({detail, param, detail->allowedUpdateKinds()});
    // Any detail insert marks that the master's next post must reload the details.
    detail->onNewRecord += [this](db::DataSet &) { m_detailInserted = true; };
    if (m_readOnly)
        detail->setAllowedUpdateKinds(0);
}

bool MasterDetail::isPending() const { return m_timer->isActive(); }

QVariant MasterDetail::currentKey() const
{
    // An invalid key stands for no master row: the master is gone or closed, has no current row,
    // or is inserting a new one.
    if (!m_master || !m_master->isOpen() || m_master->recNo() < 0 || m_master->state() == db::DataSet::Insert)
        return QVariant();
    return m_master->fieldByName(m_keyField).value();
}

void MasterDetail::masterMoved()
{
    // While the caller holds its lock, moves are ignored. The caller then calls reload.
    if (m_locked && m_locked())
        return;
    if (m_timer->interval() == 0)
        follow(false);
    else
        m_timer->start();
}

void MasterDetail::settleNow()
{
    // Runs follow only when a settle is pending, so a key that was already followed is not
    // reopened.
    if (m_timer->isActive()) {
        m_timer->stop();
        follow(false);
    }
}

void MasterDetail::reload()
{
    m_timer->stop();
    follow(true);
}

void MasterDetail::follow(bool force)
{
    const QVariant key = currentKey();
    // Unforced calls skip a key that is already shown. afterOpen clears m_opened, so a reread
    // master reopens the details even for the same key.
    if (!force && m_opened && key == m_key)
        return;
    // Input is saved first, because closing a detail drops its pending input.
    saveDetails();
    m_key = key;
    m_opened = true;
    m_detailInserted = false;
    for (Detail &d : m_details) {
        if (!d.ds)
            continue;
        if (d.ds->isEditing())
            d.ds->cancel();
        d.ds->close();
        // An invalid key becomes a null parameter, so the select matches no rows.
        d.ds->setParam(d.param, key.isValid() ? key : QVariant());
        d.ds->open();
    }
    emit settled(key);
}

void MasterDetail::saveDetails()
{
    for (Detail &d : m_details)
        if (d.ds && d.ds->isEditing())
            d.ds->post();
}

void MasterDetail::setReadOnly(bool on)
{
    // Repeating the current state returns early. Otherwise a second "on" would save the zeroed
    // kinds as the ones to restore.
    if (on == m_readOnly)
        return;
    m_readOnly = on;
    for (Detail &d : m_details) {
        if (!d.ds)
            continue;
        if (on) {
            // The kinds are saved just before zeroing so that a later "off" restores them.
            d.allowed = d.ds->allowedUpdateKinds();
            if (d.ds->isEditing())
                d.ds->cancel();
            d.ds->setAllowedUpdateKinds(0);
        } else {
            d.ds->setAllowedUpdateKinds(d.allowed);
        }
    }
}

} // namespace kit
