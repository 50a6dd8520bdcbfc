/*
 * Builds the settings dialog: a tab control whose first tab shows the current tenant, database,
 * user and folders above a nested tab control for tenant pages, followed by one page per manifest
 * entry that names this dialog. pageDefinitions reads the manifests, and buildPages creates each
 * form inside its own holder tab and keeps a guarded pointer to it. setDatabase hands a
 * replacement database to every page that still exists and then refreshes the info labels. done()
 * runs each page's destroy handler once, whether the user closes the dialog or the destructor
 * does.
 */
#include "systemeinstellung.h"

#include "kit/embeddedpage.h"

#include "host/shellware/cfg.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/user.h"
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QPushButton>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

TSystemEinstellungForm::TSystemEinstellungForm(db::Database *database, QWidget *parent) : QDialog(parent), m_db(database)
{
    setObjectName(QStringLiteral("SystemEinstellungForm"));
    setWindowTitle(QStringLiteral("Systemeinstellungen"));
    auto *lay = new QVBoxLayout(this);
    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    lay->addWidget(PC);

    auto *mandant = new QWidget;
    auto *ml = new QVBoxLayout(mandant);
    auto *box = new QGroupBox(QStringLiteral("Aktueller Mandant"), mandant);
    // One line per fact, each with its own caption: the data folder (what the program writes) and
    // the installation (where the program and its modules are) are different folders.
    auto *bl = new QFormLayout(box);
    // Each row holds the address of a label member, so the loop below creates the label and stores
    // it there; updateInfo writes through all six members, so it may only run after this loop.
    const std::pair<QLabel **, const char *> rows[] = {
        {&m_mandant, "Mandant:"},          {&m_mandantPath, "Mandantenordner:"},
        {&m_database, "Datenbank:"},       {&m_user, "Benutzer:"},
        {&m_dataDir, "Datenordner:"},      {&m_installDir, "Installationsverzeichnis:"},
    };
    for (const auto &[value, caption] : rows) {
        *value = new QLabel(box);
        (*value)->setTextInteractionFlags(Qt::TextSelectableByMouse);
        (*value)->setWordWrap(true);
        auto *label = new QLabel(QString::fromUtf8(caption), box);
        label->setBuddy(*value);
        bl->addRow(label, *value);
    }
    ml->addWidget(box);
    BPMandant = new QTabWidget(mandant);
    BPMandant->setObjectName(QStringLiteral("BPMandant"));
    ml->addWidget(BPMandant, 1);
    PC->addTab(mandant, QStringLiteral("Mandant"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);

    buildPages();
    // Without tenant pages the nested tab control is hidden.
    BPMandant->setVisible(BPMandant->count() > 0);
    // Index 0 is still the tenant tab because it was added before buildPages ran, and its layout
    // is the QVBoxLayout ml; the stretch keeps the info box at the top.
    if (BPMandant->count() == 0)
        static_cast<QVBoxLayout *>(PC->widget(0)->layout())->addStretch(1);
    updateInfo();
    resize(760, 520);
}

TSystemEinstellungForm::~TSystemEinstellungForm()
{
    // Closing from the destructor gives pages the chance to run their destroy handlers even when
    // the dialog is deleted without being closed; m_closed keeps this from happening twice.
    done(QDialog::Rejected);
}

// Report classes are skipped, and the prefix matches in any case.
// "TSystemEinstellungForm.PC=Drucker" becomes control "PC" with caption "Drucker".
// "tsystemeinstellungform.bpmandant" has no "=", so its caption is empty and the manifest's
// Description is used instead. Controls other than PC and BPMandant are ignored.
QList<TSystemEinstellungForm::PageDef> TSystemEinstellungForm::pageDefinitions()
{
    QList<PageDef> out;
    const QString prefix = QStringLiteral("TSystemEinstellungForm.");
    for (const Modinfo::ClassEntry *e : Modinfo::Classes()) {
        if (e->report)
            continue;
        for (const QString &line : e->manifest->LinkedForms) {
            if (!line.startsWith(prefix, Qt::CaseInsensitive))
                continue;
            const QString rest = line.mid(prefix.size());
            const QString control = rest.section(QLatin1Char('='), 0, 0).trimmed();
            // section(..., 1) keeps everything after the first "=", so a caption may itself
            // contain "=".
            QString caption = rest.section(QLatin1Char('='), 1).trimmed();
            if (caption.isEmpty())
                caption = e->manifest->Description;
            // The control is stored in its canonical spelling, which lets buildPages compare it
            // exactly.
            if (control.compare(QLatin1String("PC"), Qt::CaseInsensitive) == 0)
                out << PageDef{e->className, QStringLiteral("PC"), caption};
            else if (control.compare(QLatin1String("BPMandant"), Qt::CaseInsensitive) == 0)
                out << PageDef{e->className, QStringLiteral("BPMandant"), caption};
        }
    }
    return out;
}

void TSystemEinstellungForm::buildPages()
{
    for (const PageDef &d : pageDefinitions()) {
        // The tab is added before the form is created, so a class that CreateForm cannot build
        // still leaves an empty tab; only forms that were actually created go into m_pages.
        auto *holder = new QWidget;
        holder->setObjectName(QStringLiteral("Seite_") + d.className);
        QTabWidget *target = d.control == QLatin1String("PC") ? PC : BPMandant;
        target->addTab(holder, d.caption);
        // The database travels as argument element 0; it is null when the dialog has no database.
        const QVariantList args{QVariant::fromValue<QObject *>(m_db.data())};
        if (TWin95Form *f = Modinfo::CreateForm(d.className, args, 0, holder, true)) {
            m_pages << f;
            // A settings page receives the database a second time through its own contract, in
            // addition to the creation arguments.
            if (auto *page = qobject_cast<kit::SettingsPage *>(f))
                page->setDatabase(m_db);
        }
    }
}

QList<TWin95Form *> TSystemEinstellungForm::pages() const
{
    QList<TWin95Form *> out;
    for (const auto &p : m_pages)
        if (p)
            out << p.data();
    return out;
}

void TSystemEinstellungForm::setDatabase(db::Database *db)
{
    // Setting the same pointer again returns early, so the pages are not notified a second time.
    if (db == m_db)
        return;
    m_db = db;
    const QVariantList args{QVariant::fromValue<QObject *>(db)};
    // A page that implements the settings-page contract is told directly; others through the
    // module protocol (the database as the first argument).
    for (TWin95Form *f : pages()) {
        if (auto *page = qobject_cast<kit::SettingsPage *>(f)) {
            page->setDatabase(db);
            continue;
        }
        // Pages that have neither the settings-page contract nor an OnExecute handler are not told
        // about the new database.
        TFormModuleInfo *fmi = f->formInfo();
        if (fmi && fmi->OnExecute)
            fmi->OnExecute(fmi, this, args, 0);
    }
    // The database row now shows the new connection, or the placeholder text when it is null.
    updateInfo();
}

QObject *TSystemEinstellungForm::databaseObject() const { return m_db.data(); }

// Any object that is not a db::Database arrives as null, which disconnects every page.
void TSystemEinstellungForm::setDatabaseObject(QObject *o) { setDatabase(qobject_cast<db::Database *>(o)); }

void TSystemEinstellungForm::updateInfo()
{
    m_mandant->setText(User::CurMandant_Name());
    m_mandantPath->setText(QDir::toNativeSeparators(User::CurMandant_Path()));
    m_database->setText(m_db ? m_db->params().database : QStringLiteral("(keine Verbindung)"));
    m_user->setText(QStringLiteral("%1 (Stufe %2)").arg(User::CurUser_Name()).arg(int(User::CurUser_Type())));
    // The data-folder row takes Cfg::InstallDir(), while the installation row takes the
    // executable's own folder.
    m_dataDir->setText(QDir::toNativeSeparators(Cfg::InstallDir()));
    m_installDir->setText(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
}

void TSystemEinstellungForm::done(int r)
{
    // The flag makes a second done(), for example the destructor's call after a normal close, pass
    // straight on to QDialog without running the destroy handlers again.
    if (!m_closed) {
        m_closed = true;
        for (TWin95Form *f : pages())
            f->runDestroy();
    }
    QDialog::done(r);
}
