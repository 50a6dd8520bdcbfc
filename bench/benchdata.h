#pragma once
// What the benchmarks over generated databases share: choosing benchmarks by name, timing,
// where the generated databases are cached, and switching off forced writes for them.
// The including target defines FD_BENCH_DATA_DIR (the cache below its build tree).
#include <firebird/Interface.h>

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

namespace bench {

// FD_BENCH_ONLY=name,name runs only those benchmarks (for profiling one of them).
inline bool wanted(const char *name)
{
    const QString only = qEnvironmentVariable("FD_BENCH_ONLY");
    return only.isEmpty() || only.split(QLatin1Char(',')).contains(QLatin1String(name));
}

inline double secondsSince(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e9; }

// FD_BENCH_DATA=folder keeps the generated databases there instead.
inline QString dataDir()
{
    const QString dir = qEnvironmentVariable("FD_BENCH_DATA");
    return dir.isEmpty() ? QStringLiteral(FD_BENCH_DATA_DIR) : dir;
}

// Turns forced writes off for a benchmark database (its pages need not reach the disk at every commit).
inline void asyncWrites(const QString &path)
{
    using namespace Firebird;
    IMaster *master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    IXpbBuilder *dpb = master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
    dpb->insertInt(&st, isc_dpb_force_write, 0);
    IProvider *prov = master->getDispatcher();
    IAttachment *att = prov->attachDatabase(&st, QFile::encodeName(path).constData(), dpb->getBufferLength(&st),
                                            dpb->getBuffer(&st));
    att->detach(&st);
    dpb->dispose();
    prov->release();
    st.dispose();
}

} // namespace bench
