#pragma once
// The end-user report designer: an administrator adapts a print module's layout on screen.
//
// Left the tree of bands and their elements, in the centre the tabs "Entwurf" (the page drawn to
// scale, elements moved with the mouse, resized at their lower right handle, band heights dragged
// at the band's lower edge) and "Vorschau" (the edited layout run over the module's data, page by
// page), right the property editor of the selected element or band. Every edit applies at once to
// report() and is a step of the history: "Rückgängig" (Strg+Z) and "Wiederholen" (Strg+Y) walk it;
// a mouse drag is one step, and so are the changes of one property box while it keeps the focus.
// "Speichern" (Strg+S) hands the layout to the save function of whoever opened the dialog and
// shows its answer in the dialog; the dialog never asks: the opener compares modified() after
// exec() (modified since the last save) and decides about the rest. The dialog opens as large
// as the screen's work area allows.
#include "platform/report/document.h"
#include "platform/report/reportmodel.h"

#include <QDialog>
#include <QRect>
#include <QStringList>
#include <functional>
#include <memory>

namespace report {

class FD_REPORT_EXPORT DesignerDialog : public QDialog
{
    Q_OBJECT
public:
    // Builds a document of the given layout over the module's data for the preview tab.
    using PreviewFactory = std::function<std::unique_ptr<Document>(const Report &)>;

    // Writes the layout where it belongs; returns an empty text, else the German reason.
    using SaveFunction = std::function<QString(const Report &)>;

    // `fields` are the main pipeline's field names, offered for data fields, sums and group
    // breaks. `preview` may be empty: the preview tab then says so.
    DesignerDialog(const Report &layout, const QStringList &fields, PreviewFactory preview,
                   QWidget *parent = nullptr);
    ~DesignerDialog() override;

    // Enables "Speichern": `save` receives the layout when the user saves.
    void setSaveFunction(SaveFunction save);

    // The edited layout, and whether it differs from the layout handed in or last saved.
    const Report &report() const;
    bool modified() const;

    // Selection: an element of a band (elementIndex -1 selects the band itself; bandIndex -1
    // clears the selection).
    void selectElement(int bandIndex, int elementIndex);
    int selectedBand() const;
    int selectedElement() const;

    // Moves the selected element by (dx, dy) mm, snapped to 0.5 mm; the arrow keys use it.
    void moveSelected(double dx, double dy);
    // Adds an element of `kind` to the selected band (the detail band, else the first band, when
    // nothing is selected) and selects it; removes the selected element (or the selected band
    // with its elements).
    void addElement(ElementKind kind);
    void deleteSelected();
    // Adds a band of `kind` at its place in the print order; group bands take `breakField`.
    void addBand(BandKind kind, const QString &breakField = {});

    // Pixels per mm of the canvas and the preview.
    double zoom() const;
    void setZoom(double pxPerMm);
    // An element's box in the coordinates of the canvas widget (objectName "canvas").
    QRect elementRect(int bandIndex, int elementIndex) const;
    // The band's drawn strip (without its caption bar) in canvas coordinates.
    QRect bandRect(int bandIndex) const;

    // The preview's current page (0-based), -1 when no page is shown.
    int previewPage() const;

    // German display names of bands and elements, as the tree shows them.
    static QString bandName(const Band &band);
    static QString elementCaption(const Element &element);

    struct Impl;   // defined in designer.cpp, shared with the canvas and the preview page

private:
    std::unique_ptr<Impl> d;
};

} // namespace report
