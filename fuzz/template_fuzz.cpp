// Report templates (".RTM") are files beside the program that anyone with access to the folder
// can change: whatever bytes they hold must be refused with a message or read into a complete
// layout, never crash or hang. A layout that was read must be written back into a file that reads
// to the same layout and is stable byte for byte. Seeds: fuzz/corpus/fuzz_report_template/.
#include "platform/report/template.h"

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QByteArray &input)
{
    std::fprintf(stderr, "fuzz_report_template: %s for %lld bytes: %s\n", what, static_cast<long long>(input.size()),
                 input.left(200).toPercentEncoding(" {}[]\":,").constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const report::ReadResult read = report::ParseTemplate(input);
    if (!read) {
        if (read.error.isEmpty())
            fail("refused without a message", input);
        return 0;
    }
    if (!read.error.isEmpty())
        fail("read with a message", input);
    const QByteArray written = report::TemplateBytes(*read.report);
    const report::ReadResult again = report::ParseTemplate(written);
    if (!again)
        fail(("written layout does not read back: " + again.error.toUtf8()).constData(), input);
    if (!(*again.report == *read.report))
        fail("written layout reads back different", input);
    if (report::TemplateBytes(*again.report) != written)
        fail("written file not stable", input);
    return 0;
}
