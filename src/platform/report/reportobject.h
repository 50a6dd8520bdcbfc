#pragma once
// A print module's report: its built-in layout, the layout in use (replaced by a template file
// when one is loaded), the template's file name and the preview/print switch of a run. A QObject,
// so the host's object checks can tell it apart from other objects.
#include "platform/report/reportmodel.h"

#include <QObject>
#include <QString>

namespace report {

class FD_REPORT_EXPORT TppReport : public QObject
{
    Q_OBJECT
public:
    explicit TppReport(Report builtIn, QObject *parent = nullptr);

    const Report &builtIn() const { return m_builtIn; }
    Report &layout() { return m_layout; }
    const Report &layout() const { return m_layout; }
    void setLayout(const Report &r) { m_layout = r; }

    QString templateFileName() const { return m_fileName; }
    void setTemplateFileName(const QString &path) { m_fileName = path; }

    // Loads the layout from templateFileName(); on failure the layout stays as it was and the
    // German reason is returned.
    QString loadFromFile();
    // Saves the layout to templateFileName() (the folder must exist).
    QString saveToFile() const;

    // On for a run to the screen, off for a run to the printer.
    bool preview = true;

private:
    Report m_builtIn;
    Report m_layout;
    QString m_fileName;
};

} // namespace report
