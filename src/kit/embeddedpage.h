#pragma once
// The contract between a container (the company dossier, the settings dialog, later the defect
// list in company mode) and the module forms it shows as pages. The container finds a page's side with
// qobject_cast<kit::EmbeddedPage *>(form) and tells it its subject; a page that changes the
// subject itself (saved a new company, archived it) tells the container through the PageHost it
// finds among its parents. The published properties (Firmen_ID, FirmenTyp) stay as the outside
// face for scripts and the module protocol.

// Header only: the host's settings dialog finds its pages through it without linking the kit.

#include <QObject>
#include <QString>
#include <QWidget>
#include <QtGlobal>

namespace db { class Database; }

namespace kit {

// What a page shows: nothing, a company, or a new company of a type being entered.
struct Subject
{
    enum class Kind { None, Company, NewCompany };
    Kind kind = Kind::None;
    qint64 id = 0;   // Company: the company's ID
    int type = 0;    // the company type the container stands on (0: not known)

    static Subject none(int type = 0) { return {Kind::None, 0, type}; }
    static Subject company(qint64 id, int type = 0) { return id > 0 ? Subject{Kind::Company, id, type} : none(type); }
    static Subject newCompany(int type) { return {Kind::NewCompany, 0, type}; }

    bool isCompany() const { return kind == Kind::Company; }
    bool isNew() const { return kind == Kind::NewCompany; }
    bool isNone() const { return kind == Kind::None; }
    bool operator==(const Subject &o) const { return kind == o.kind && id == o.id && type == o.type; }
    // "company 17", "new company of type 3", "no company": for the protocol and test messages.
    QString describe() const
    {
        switch (kind) {
        case Kind::Company:
            return QStringLiteral("company %1").arg(id);
        case Kind::NewCompany:
            return QStringLiteral("new company of type %1").arg(type);
        case Kind::None:
            break;
        }
        return QStringLiteral("no company");
    }
};

class EmbeddedPage
{
public:
    virtual ~EmbeddedPage() = default;
    // The container's subject for this page. Called again with the same subject when the
    // container refreshes (the page may reread). A page saves its pending input first.
    virtual void setSubject(const Subject &subject) = 0;
    virtual Subject subject() const = 0;
    // Pending input is saved (before the container switches company or page); false when that
    // failed and the page keeps its input (the page has shown the message).
    virtual bool savePage() { return true; }
};

class PageHost
{
public:
    virtual ~PageHost() = default;
    // A page saved its subject: a new company got its ID, or the company changed (name,
    // archived); the container rereads its header and list and stands on `subject`.
    virtual void pageSaved(EmbeddedPage *page, const Subject &subject) = 0;
};

// A page of the settings dialog: told the database the dialog works on (the program's own, or
// another one chosen on the connection page), again whenever that changes.
class SettingsPage
{
public:
    virtual ~SettingsPage() = default;
    virtual void setDatabase(db::Database *database) = 0;
};

} // namespace kit

Q_DECLARE_INTERFACE(kit::EmbeddedPage, "de.fehlerdoku.kit.EmbeddedPage/1")
Q_DECLARE_INTERFACE(kit::PageHost, "de.fehlerdoku.kit.PageHost/1")
Q_DECLARE_INTERFACE(kit::SettingsPage, "de.fehlerdoku.kit.SettingsPage/1")

namespace kit {

// The container of `page`, if it is shown inside one.
inline PageHost *FindPageHost(QWidget *page)
{
    for (QWidget *w = page ? page->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *host = qobject_cast<PageHost *>(w))
            return host;
    return nullptr;
}
// The page side of `form`, or nullptr.
inline EmbeddedPage *AsPage(QObject *form) { return qobject_cast<EmbeddedPage *>(form); }

} // namespace kit
