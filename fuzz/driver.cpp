// Replays inputs into LLVMFuzzerTestOneInput when the target is built without libFuzzer: the
// seed files named on the command line (a folder stands for every file in it, e.g. the checked-in
// fuzz/corpus/<target>/), then a given count of reproducible inputs: random bytes, random text and
// mutations of earlier inputs. A path that cannot be read is an error, so a lost seed corpus
// cannot make the run pass on random inputs alone.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

bool readSeed(const QString &path, std::vector<QByteArray> &pool)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    pool.push_back(f.readAll());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    long count = 10000;
    std::vector<QByteArray> pool;
    for (int i = 1; i < argc; ++i) {
        char *end = nullptr;
        const long n = std::strtol(argv[i], &end, 10);
        if (end && *end == 0 && n > 0) {
            count = n;
            continue;
        }
        const QString path = QString::fromLocal8Bit(argv[i]);
        bool ok = false;
        if (QFileInfo(path).isDir()) {
            const QDir dir(path);
            const QStringList names = dir.entryList(QDir::Files, QDir::Name);
            ok = !names.isEmpty();
            for (const QString &name : names)
                ok = readSeed(dir.filePath(name), pool) && ok;
        } else {
            ok = readSeed(path, pool);
        }
        if (!ok) {
            std::fprintf(stderr, "fuzz: cannot read seeds from %s\n", argv[i]);
            return 2;
        }
    }
    const long seeds = long(pool.size());
    for (const QByteArray &b : pool)
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(b.constData()), size_t(b.size()));
    QRandomGenerator rng(20261211);
    static const char alphabet[] = "0123456789.:+ -\t\n/\xb7\xc2()[]\\%dxXsnZahlTextDatumJJMMTTgross";
    for (long i = 0; i < count; ++i) {
        QByteArray b;
        const int mode = int(rng.bounded(3));
        if (mode == 0 || pool.empty()) {
            const int len = int(rng.bounded(40));
            for (int k = 0; k < len; ++k)
                b.append(char(rng.bounded(256)));
        } else if (mode == 1) {
            const int len = int(rng.bounded(40));
            for (int k = 0; k < len; ++k)
                b.append(alphabet[rng.bounded(int(sizeof alphabet - 1))]);
        } else {
            b = pool[rng.bounded(int(pool.size()))];
            const int edits = 1 + int(rng.bounded(4));
            for (int k = 0; k < edits; ++k) {
                const int pos = b.isEmpty() ? 0 : int(rng.bounded(b.size() + 1));
                switch (rng.bounded(3)) {
                case 0: b.insert(pos, alphabet[rng.bounded(int(sizeof alphabet - 1))]); break;
                case 1: if (!b.isEmpty() && pos < b.size()) b.remove(pos, 1); break;
                default: if (!b.isEmpty() && pos < b.size()) b[pos] = char(rng.bounded(256)); break;
                }
            }
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(b.constData()), size_t(b.size()));
        if (pool.size() < 512)
            pool.push_back(b);
    }
    std::printf("fuzz: %ld seeds and %ld generated inputs, no crash\n", seeds, count);
    return 0;
}
