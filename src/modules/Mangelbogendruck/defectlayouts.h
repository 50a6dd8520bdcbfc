#pragma once
// The three built-in layouts of the defect form and the names the module and the layouts share.
#include "platform/report/reportmodel.h"

#include <QString>

namespace defectform {

// The report's data pipelines: the defects (one row per note) and the cost rows of one defect.
inline const QString kPipeline = QStringLiteral("Fehler");
inline const QString kCostPipeline = QStringLiteral("kosten");
// The parameter of the cost rows' select that takes the defect's ID.
inline const QString kCostParameter = QStringLiteral("FID");

// Calculated fields of the defect pipeline that only structure the page: both repeat the defect's
// ID, so the evaluation block and the notes block are groups of their own (a growing memo
// pushes the bands below it down, never the elements of its own band), and the notice printed
// in place of the note lines of a defect without notes.
inline const QString kEvalGroup = QStringLiteral("ID_AUSWERTUNG");
inline const QString kNotesGroup = QStringLiteral("ID_NOTIZEN");
inline const QString kNoNotes = QStringLiteral("NOTIZHINWEIS");

enum class Kind { RawMaterial, FinishedGoods, Complaint };

// "Fehler - Rohwarenwareneingang", "Fehler - Fertigwarenwareneingang", "Fehler - Kundenreklamation":
// A4 portrait, a page per defect; the finished-goods and complaint layouts also show article and
// customer.
report::Report DefectForm(Kind kind);

} // namespace defectform
