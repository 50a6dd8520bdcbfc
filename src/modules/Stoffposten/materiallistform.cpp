#include "materiallistform.h"
#include "ui_materiallistform.h"

#include "host/shellware/extnavigator.h"
#include "host/shellware/modinfo.h"
#include "host/shellware/systools.h"
#include "kit/dbgrid.h"
#include "kit/formfit.h"
#include "kit/guarded.h"
#include "kit/registration.h"
#include "platform/db/dataset.h"
#include "platform/dbwidgets/fieldbinder.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

TMaterialListForm *MaterialListForm = nullptr;

FD_REGISTER_FORM(TMaterialListForm, &MaterialListForm);

void TMaterialListForm::Describe(TModuleInfo &m)
{
    m.Description = QStringLiteral("Material der gewählten Firma");
    m.Hint = QStringLiteral("Öffnet das Formular zur Anzeige des Materials der gewählten Firma");
    m.LinkedTools = QStringLiteral("ToolsToolbar");
    m.Security = fsAll;
}

TMaterialListForm::TMaterialListForm(QWidget *parent) : kit::RecordForm(parent), ui(std::make_unique<Ui::MaterialListForm>())
{
    Describe(*FMI);
    // A page of the company dossier: no execute or global-change handler of its own.
    FMI->OnExecute = nullptr;
    FMI->OnGlobalChanged = nullptr;
    UseFormVariable(MaterialListForm);

    MaterialList = new db::DataSet(this);
    MaterialList->setObjectName(QStringLiteral("MaterialList"));
    MaterialList->setSelectSql(QStringLiteral(
        "select M.ID, M.KURZNAME_ID, cast(case when M.NAME1 is null then M.NAME2 when M.NAME2 is null then M.NAME1 "
        "else M.NAME1 || ' ' || M.NAME2 end as varchar(101)) as NAME, M.VARBEZ, M.MATNUMMER, M.LIEFERER_ID, K.KURZNAME "
        "from MATERIAL M left outer join APP$MATKURZN K on K.ID = M.KURZNAME_ID where M.LIEFERER_ID = :FID @@Order@"));
    MaterialList->setAllowedUpdateKinds(0);
    MaterialList->props(QStringLiteral("NAME")).label = QStringLiteral(" Bezeichnung");
    MaterialList->props(QStringLiteral("VARBEZ")).label = QStringLiteral("var. Bezeichnung");
    MaterialList->props(QStringLiteral("MATNUMMER")).label = QStringLiteral("Nummer");
    setDataSets(MaterialList, nullptr);
    setRecordFollowsList(false);

    ui->setupUi(this);
    // The grid needs the list and its columns when it is made: it is put into the form's place for it.
    DBGrid1 = new TDBGrid(MaterialList, {QStringLiteral("NAME"), QStringLiteral("VARBEZ"), QStringLiteral("MATNUMMER")}, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    ui->gridPlace->addWidget(DBGrid1);
    setTabOrder(ui->Navigator, DBGrid1);
    Binder = new db::FieldBinder(MaterialList, this);
    AdoptUi({}, {Binder});
    ui->Navigator->setDataSet(MaterialList);
    ui->Navigator->setReadOnly(true);

    // The menu offers the navigator's buttons.
    auto *menu = new QMenuBar(this);
    menu->setNativeMenuBar(false);
    layout()->setMenuBar(menu);
    QMenu *edit = menu->addMenu(QStringLiteral("Bearbeiten"));
    for (int b = TExtNavigator::nbFirst; b <= TExtNavigator::nbRefresh; ++b)
        if (ui->Navigator->VisibleButtons() & (1 << b))
            connect(edit->addAction(TExtNavigator::hintName(b)), &QAction::triggered, this, [this, b] { ui->Navigator->click(b); });

    QAction *stamm = DBGrid1->addMenuEntry(QStringLiteral("Materialstamm"));
    connect(stamm, &QAction::triggered, this, &TMaterialListForm::OpenMaterialstamm);
    addAction(stamm);
    connect(DBGrid1, &TDBGrid::titleClicked, this, &TMaterialListForm::TitleClick);
    kit::KeepFieldsReadable(this);
    ShowCompany();
}

TMaterialListForm::~TMaterialListForm() = default;

void TMaterialListForm::setFirmen_ID(qint64 id)
{
    if (id > 0)
        setSubject(kit::Subject::company(id));
    else if (id == -1)
        setSubject(kit::Subject::none());
}

void TMaterialListForm::setSubject(const kit::Subject &subject)
{
    try {
        if (subject.isCompany()) {
            m_firmenId = subject.id;
            ShowCompany();
            OpenList();
        } else if (subject.isNone()) {
            // The list is read-only: nothing typed to keep.
            if (MaterialList->isEditing())
                MaterialList->cancel();
            MaterialList->close();
        }
    } catch (...) {
        // The dossier goes on; the protocol names the failure.
        Systools::HandleException(QStringLiteral("TMaterialListForm.SetFirmen_ID"), this, true);
    }
}

kit::Subject TMaterialListForm::subject() const
{
    return MaterialList->isOpen() ? kit::Subject::company(m_firmenId) : kit::Subject::none();
}

void TMaterialListForm::OpenList()
{
    static const char *const order[] = {" M.NAME1 ", " M.VARBEZ ", " M.MATNUMMER "};
    const QString clause = (m_sortCol >= 0 && m_sortCol <= 2) ? QString::fromLatin1(order[m_sortCol])
                                                              : QStringLiteral(" M.Name1, M.NAME2 ");
    MaterialList->close();
    MaterialList->setParam(QStringLiteral("FID"), m_firmenId);
    MaterialList->setMacro(QStringLiteral("Order"), QStringLiteral("order by") + clause + (m_desc ? QStringLiteral(" DESC") : QString()));
    MaterialList->open();
}

void TMaterialListForm::ShowCompany()
{
    const QString company = CompanyCaption(TransRead, m_firmenId);
    ui->lbFirma->setText(m_firmenId <= 0 ? company : QStringLiteral("Material der Firma: ") + company);
    setWindowTitle(QStringLiteral("Material der gewählten Firma - ") + company);
}

void TMaterialListForm::TitleClick(int column)
{
    if (column == m_sortCol) {
        m_desc = !m_desc;
    } else {
        m_sortCol = column;
        m_desc = false;
    }
    if (!MaterialList->isOpen())
        return;
    // No moves reach the fields and the grid while the list is read again.
    const auto enable = [this](bool on) {
        Binder->setEnabled(on);
        DBGrid1->setEnabled(on);
    };
    enable(false);
    kit::Guarded(
        this, QStringLiteral("TMaterialListForm.DBGrid1TitleClick"),
        [&] {
            OpenList();
            enable(true);
        },
        [&] { enable(true); });
}

void TMaterialListForm::OpenMaterialstamm()
{
    if (!MaterialList->isOpen() || MaterialList->recordCount() == 0 || MaterialList->recNo() < 0)
        return;
    const qint64 id = MaterialList->fieldByName(QStringLiteral("ID")).value().toLongLong();
    if (id > 0)
        Modinfo::CreateAndRunForm(QStringLiteral("TMaterialstammForm"), {QVariant(qlonglong(id))}, 0);
}
