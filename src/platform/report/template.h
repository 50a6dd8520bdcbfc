#pragma once
// Report templates (".RTM"): the layout of a report saved as a text file, so an administrator
// can adapt a print module's layout in the designer without a new program version.
//
// File format, version 1: one UTF-8 JSON object
//   {
//     "format": "fehlerdoku-report",    required, marks the file as ours
//     "version": 1,                     required; a higher number is refused, not half-read
//     "name": …, "pipeline": …,         Report
//     "page": { "paper": "A4" | "A5" | "A3" | "Letter" | "Legal",
//               "orientation": "portrait" | "landscape",
//               "marginLeft", "marginTop", "marginRight", "marginBottom": mm,
//               "printerName": text, "copies": 1…999 },
//     "bands": [ { "kind": "title" | "pageHeader" | "pageFooter" | "groupHeader" | "groupFooter"
//                          | "detail" | "summary",
//                  "height": mm, "breakField": text, "keepTogether": bool, "startOnNewPage": bool,
//                  "reprintOnNewPage": bool,
//                  "elements": [ { "kind": "label" | "dataField" | "memo" | "line" | "rectangle"
//                                          | "picture" | "systemVariable" | "calcVariable" | "subReport",
//                                  "name", "x", "y", "width", "height",
//                                  "font": { "family", "size", "bold", "italic", "underline" },
//                                  "alignment": "left" | "center" | "right",
//                                  "frame": { "left", "top", "right", "bottom", "width" },
//                                  "text", "field", "format", "autoGrow",
//                                  "image": base64, "keepAspect", "lineWidth",
//                                  "systemVariable": "pageNumber" | "pageCount" | "pageNOfM"
//                                                    | "printDate" | "printTime",
//                                  "calculation": "count" | "sum", "scope": "report" | "group",
//                                  "group", "pipeline", "parameterField", "parameter",
//                                  "bands": [ … the sub-report's bands … ] } ] } ]
//   }
// Members are those of reportmodel.h; they are written indented, in alphabetical order. A member
// that holds its default value is left out when writing and takes the default when missing on
// reading; "kind" is always written. Unknown members, values of the wrong type, unknown names and
// values outside their range make the whole file unreadable. Lengths in mm lie in 0…2000, margins
// in 0…200, font sizes in 1…500, pen and frame widths in 0…20; group bands need a break field; a
// sub-report has no page header or footer. Limits against hostile files: at most 32 MB per file,
// 256 bands per report or sub-report, 4096 elements per band, 50 000 elements in all, 65 536
// characters per text, 8 MB per image, sub-reports nested 4 deep.
#include "platform/report/reportmodel.h"

#include <QByteArray>
#include <QString>
#include <optional>

class QIODevice;

namespace report {

inline constexpr int kTemplateVersion = 1;

// A read template, or the German text that says why there is none.
struct FD_REPORT_EXPORT ReadResult
{
    std::optional<Report> report;
    QString error;
    explicit operator bool() const { return report.has_value(); }
};

// Reads a template from the bytes of a file, an open device or a file path.
FD_REPORT_EXPORT ReadResult ParseTemplate(const QByteArray &bytes);
FD_REPORT_EXPORT ReadResult ReadTemplate(QIODevice &device);
FD_REPORT_EXPORT ReadResult ReadTemplate(const QString &path);

// The file content of a template for `report`.
FD_REPORT_EXPORT QByteArray TemplateBytes(const Report &report);

// Saves `report` to `path` (written beside the file and then renamed over it, so a failed save
// leaves the old file as it was). The folder must exist. Returns an empty text on success, else
// the German reason; a report that would not read back (a value out of range) is not written.
FD_REPORT_EXPORT QString WriteTemplate(const Report &report, const QString &path);

} // namespace report
