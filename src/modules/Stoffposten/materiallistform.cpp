/*
 * Lists, read-only, the materials whose supplier is the page's company (the :FID parameter). The
 * constructor builds the query, labels its columns and hands the list, its grid columns and the
 * page widgets to setCompanyList, then keeps only the navigator's moving and refresh buttons. A
 * grid menu entry opens the material master for the current row, and Resort reads the list again
 * with the field binder and grid switched off.
 */
#include "materiallistform.h"
#include "ui_materiallistform.h"

#include "host/shellware/extnavigator.h"
#include "host/shellware/modinfo.h"
#include "kit/dbgrid.h"
#include "kit/formfit.h"
#include "kit/navigatormenu.h"
#include "kit/registration.h"
#include "platform/db/dataset.h"
#include "platform/dbwidgets/fieldbinder.h"

#include <QAction>
#include <QScopeGuard>

TMaterialListForm *MaterialListForm = nullptr;

FD_REGISTER_FORM(TMaterialListForm, &MaterialListForm);

void TMaterialListForm::Describe(TModuleInfo &m)
{
    m.Description = QStringLiteral("Material der gewählten Firma");
    m.Hint = QStringLiteral("Öffnet das Formular zur Anzeige des Materials der gewählten Firma");
    m.LinkedTools = QStringLiteral("ToolsToolbar");
    m.Security = fsAll;
}

TMaterialListForm::TMaterialListForm(QWidget *parent) : kit::CompanyListPage(parent), ui(std::make_unique<Ui::MaterialListForm>())
{
    Describe(*FMI);
    UseFormVariable(MaterialListForm);

    MaterialList = new db::DataSet(this);
    MaterialList->setObjectName(QStringLiteral("MaterialList"));
    // NAME joins NAME1 and NAME2 with a space, or takes whichever is set: NAME1 null and NAME2
    // 'Filz' gives 'Filz'. The left join keeps materials without a short name, with KURZNAME null.
    MaterialList->setSelectSql(QStringLiteral(
        "select M.ID, M.KURZNAME_ID, cast(case when M.NAME1 is null then M.NAME2 when M.NAME2 is null then M.NAME1 "
        "else M.NAME1 || ' ' || M.NAME2 end as varchar(101)) as NAME, M.VARBEZ, M.MATNUMMER, M.LIEFERER_ID, K.KURZNAME "
        "from MATERIAL M left outer join APP$MATKURZN K on K.ID = M.KURZNAME_ID where M.LIEFERER_ID = :FID @@Order@"));
    // With 0 no kind of update is allowed, so the list can only be read.
    MaterialList->setAllowedUpdateKinds(0);
    MaterialList->props(QStringLiteral("NAME")).label = QStringLiteral(" Bezeichnung");
    MaterialList->props(QStringLiteral("VARBEZ")).label = QStringLiteral("var. Bezeichnung");
    MaterialList->props(QStringLiteral("MATNUMMER")).label = QStringLiteral("Nummer");

    ui->setupUi(this);
    // Each column pairs a grid field with the SQL expression it sorts by, so NAME sorts by M.NAME1
    // alone. fallbackOrder sorts by both name parts.
    TDBGrid *grid = setCompanyList({.list = MaterialList,
                                    .columns = {{QStringLiteral("NAME"), QStringLiteral("M.NAME1")},
                                                {QStringLiteral("VARBEZ"), QStringLiteral("M.VARBEZ")},
                                                {QStringLiteral("MATNUMMER"), QStringLiteral("M.MATNUMMER")}},
                                    .fallbackOrder = QStringLiteral("M.Name1, M.NAME2"),
                                    .gridPlace = ui->gridPlace,
                                    .navigator = ui->Navigator,
                                    .header = ui->lbFirma,
                                    .rows = QStringLiteral("Material")});
    ui->Navigator->setReadOnly(true);
    kit::NavigatorMenu(this, ui->Navigator,
                       {TExtNavigator::nbFirst, TExtNavigator::nbPrior, TExtNavigator::nbNext, TExtNavigator::nbLast,
                        TExtNavigator::nbRefresh},
                       QStringLiteral("Bearbeiten"));

    QAction *stamm = grid->addMenuEntry(QStringLiteral("Materialstamm"));
    connect(stamm, &QAction::triggered, this, &TMaterialListForm::OpenMaterialstamm);
    addAction(stamm);
    kit::KeepFieldsReadable(this);
}

TMaterialListForm::~TMaterialListForm() = default;

void TMaterialListForm::Resort()
{
    // No moves reach the fields and the grid while the list is read again.
    const auto enable = [this](bool on) {
        rowBinder()->setEnabled(on);
        grid()->setEnabled(on);
    };
    enable(false);
    // The guard switches both back on when Resort leaves, even if OpenList throws, so a failed
    // read cannot leave the page dead.
    const auto again = qScopeGuard([&] { enable(true); });
    OpenList();
}

void TMaterialListForm::OpenMaterialstamm()
{
    // A row whose ID is 0 or less opens nothing. Otherwise the ID goes as the only argument, for
    // example 42 as {42}.
    if (const qint64 id = RowId(); id > 0)
        Modinfo::CreateAndRunForm(QStringLiteral("TMaterialstammForm"), {QVariant(qlonglong(id))}, 0);
}
