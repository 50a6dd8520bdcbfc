#include "masterdetail.h"

#include "platform/db/dataset.h"

#include <QTimer>

namespace kit {

MasterDetail::MasterDetail(db::DataSet *master, QObject *parent) : QObject(parent), m_master(master)
{
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, [this]() { follow(false); });
    // Pending detail input belongs to the row being left, and is saved with the master.
    m_tokens[0] = master->beforeScroll.add([this](db::DataSet &) { saveDetails(); });
    m_tokens[1] = master->beforePost.add([this](db::DataSet &) { saveDetails(); });
    m_tokens[2] = master->afterScroll.add([this](db::DataSet &) { masterMoved(); });
    m_tokens[3] = master->beforeClose.add([this](db::DataSet &) { m_timer->stop(); });
}

MasterDetail::~MasterDetail()
{
    if (!m_master)
        return;
    m_master->beforeScroll.remove(m_tokens[0]);
    m_master->beforePost.remove(m_tokens[1]);
    m_master->afterScroll.remove(m_tokens[2]);
    m_master->beforeClose.remove(m_tokens[3]);
}

void MasterDetail::setSettleDelay(int ms) { m_timer->setInterval(qMax(0, ms)); }

void MasterDetail::addDetail(db::DataSet *detail, const QString &param)
{
    m_details.push_back({detail, param, detail->allowedUpdateKinds()});
    if (m_readOnly)
        detail->setAllowedUpdateKinds(0);
}

bool MasterDetail::isPending() const { return m_timer->isActive(); }

QVariant MasterDetail::currentKey() const
{
    if (!m_master || !m_master->isOpen() || m_master->recNo() < 0 || m_master->state() == db::DataSet::Insert)
        return QVariant();
    return m_master->fieldByName(m_keyField).value();
}

void MasterDetail::masterMoved()
{
    if (m_locked && m_locked())
        return;
    if (m_timer->interval() == 0)
        follow(false);
    else
        m_timer->start();
}

void MasterDetail::settleNow()
{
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
    if (!force && m_opened && key == m_key)
        return;
    saveDetails();
    m_key = key;
    m_opened = true;
    for (Detail &d : m_details) {
        if (!d.ds)
            continue;
        if (d.ds->isEditing())
            d.ds->cancel();
        d.ds->close();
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
    if (on == m_readOnly)
        return;
    m_readOnly = on;
    for (Detail &d : m_details) {
        if (!d.ds)
            continue;
        if (on) {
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
