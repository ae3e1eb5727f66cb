/*
 * Hosts the category list and the calculators as sheets of one page control with hidden tabs, so
 * code alone switches between them. Ids arrive from the navigation tree through SelectCategoryNode
 * or from a double-click in the list through OpenSolver. OpenSolver selects the node in the tree,
 * looks up the calculator's class in a table and creates its sheet on first use, reusing it
 * afterwards. Activation is passed on to the page on the visible sheet.
 */
#include "fSolvers.h"

#include "fCircuitSolvers.h"
#include "fFilterSolvers.h"
#include "fMain.h"
#include "fMeasurementSolvers.h"
#include "fOhmsLawSolvers.h"
#include "fResistorSolver.h"
#include "fSolverCategories.h"
#include "fSolverList.h"
#include "fTwoWaySolvers.h"
#include "qelMiscFuncs.h"
#include "uPageControl.h"
#include "uSolverTree.h"
#include "widgets/DataGrid.h"
#include "widgets/NavigationBar.h"

#include <QVBoxLayout>

namespace korv {

namespace {

// Maps tree ids to calculator classes. Each class needs an invokable constructor taking a QWidget
// pointer, since OpenSolver creates it through its meta-object. An id without a row, such as 4,
// opens no calculator.
const TSolverClass SolverClasses[] = {
    {2, &TCapacitySolver::staticMetaObject},
    {3, &TNarrowBandPassSolver::staticMetaObject},
    {5, &TCurrentSolver::staticMetaObject},
    {6, &TPowerSolver::staticMetaObject},
    {7, &TResistanceSolver::staticMetaObject},
    {8, &TVoltageSolver::staticMetaObject},
    {9, &TParallelSolver::staticMetaObject},
    {10, &TResistorSolver::staticMetaObject},
    {11, &TSeriesSolver::staticMetaObject},
    {12, &TZobelSolver::staticMetaObject},
    {14, &TPortLengthSolver::staticMetaObject},
    {15, &TFractionSolver::staticMetaObject},
    {17, &TRectangleSolver::staticMetaObject},
    {18, &TCylinderSolver::staticMetaObject},
    {19, &TWedge1Solver::staticMetaObject},
    {20, &TWedge2Solver::staticMetaObject},
    {23, &TTwoWayFirstOrderSolver::staticMetaObject},
    {24, &TTwoWaySecondOrderSolver::staticMetaObject},
    {25, &TTwoWayThirdOrderSolver::staticMetaObject},
    {26, &TTwoWayFourthOrderSolver::staticMetaObject},
    {27, &TMetricSolver::staticMetaObject},
};

const QString SolversGroupName = QStringLiteral("SolversGroup");

} // namespace

std::span<const TSolverClass> SolverClassTable()
{
    return SolverClasses;
}

TSolversPage::TSolversPage(QWidget *owner)
    : TBasePage(owner), m_pageControl(new TPageControl), m_categorySheet(nullptr), m_solversList(nullptr)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pageControl);
    m_pageControl->setObjectName(QStringLiteral("PageControl"));
    m_pageControl->SetTabsVisible(false);

    // The category sheet is added first and so has index 0, which the resize function below tests
    // for.
    m_categorySheet = new TTabSheet(m_pageControl);
    m_categorySheet->setObjectName(QStringLiteral("CategorySheet"));
    m_categorySheet->SetCaption(QStringLiteral("Categories"));
    m_solversList = new TSolversList(m_categorySheet);
    m_categorySheet->SetPage(m_solversList);
    m_pageControl->AddSheet(m_categorySheet);

    // The embedded list renews its watermark while the Categories sheet shows.
    m_solversList->OnGridResize = [this] {
        if (IsActivePage() && m_pageControl->ActiveIndex() == 0)
            m_solversList->UpdateWatermark();
    };
    connect(m_solversList, &TSolversList::SolverActivated, this, &TSolversPage::OpenSolver);
    // Gives false when the tree frame is missing or has no node for the id; OpenSolver then lists
    // a category itself.
    SelectTreeNode = [](int id) {
        TSolverCategoriesFrame *frame = TSolverCategoriesFrame::OfMainForm();
        return frame && frame->SelectSolver(id);
    };
    // Connected after the first sheet is in place, so adding it does not run PageControlChange on
    // a half-built page.
    connect(m_pageControl, &TPageControl::Changed, this, &TSolversPage::PageControlChange);
}

bool TSolversPage::IsActivePage() const
{
    return MainForm() && MainForm()->GetActivePage() == this;
}

void TSolversPage::PageActivated()
{
    TBasePage::PageActivated();
    if (TMainForm *form = MainForm()) {
        NavigationGroup *group = form->Group(SolversGroupName);
        // Activates the group only when another one is active, which avoids activating it again
        // each time the page is shown.
        if (group && form->GetNavigationBar()->ActiveGroup() != group)
            form->GetNavigationBar()->SetActiveGroup(group);
    }
    if (IsActivePage())
        PageControlChange();
}

void TSolversPage::ApplySettings()
{
    TBasePage::ApplySettings();
    m_solversList->ApplySettings();
}

void TSolversPage::LoadLayout()
{
    TBasePage::LoadLayout();
    m_solversList->LoadLayout();
}

void TSolversPage::SaveLayout()
{
    TBasePage::SaveLayout();
    m_solversList->SaveLayout();
}

void TSolversPage::PageControlChange()
{
    TTabSheet *sheet = m_pageControl->ActiveSheet();
    if (!sheet)
        return;
    // Only direct children are told; a page nested deeper is left to the page that contains it.
    for (TBasePage *page : sheet->findChildren<TBasePage *>(QString(), Qt::FindDirectChildrenOnly))
        page->PageActivated();
}

void TSolversPage::SelectCategoryNode(int id)
{
    if (solvers::SolverHasChildren(id)) {
        // The list is filled before its sheet is brought forward, so the previous category's rows
        // are not shown.
        m_solversList->ShowNodeChildren(id);
        m_pageControl->SetActiveSheet(m_categorySheet);
    } else {
        OpenSolver(id);
    }
}

const QMetaObject *TSolversPage::FindSolverClass(int id)
{
    for (const TSolverClass &entry : SolverClasses)
        if (entry.Id == id)
            return entry.Class;
    return nullptr;
}

// Matches a page of the class or of one derived from it and returns its sheet index, or -1. Since
// OpenSolver asks here first, a calculator is reopened with the inputs it had.
int TSolversPage::FindSolverSheet(const QMetaObject *solverClass) const
{
    for (int i = 0; i < m_pageControl->SheetCount(); ++i) {
        const TBasePage *page = m_pageControl->Sheet(i)->Page();
        if (page && page->metaObject()->inherits(solverClass))
            return i;
    }
    return -1;
}

void TSolversPage::OpenSolver(int id)
{
    MainFormUpdateScope freeze;
    // The tree comes back here through SelectCategoryNode when the node was
    // not selected yet.
    const bool inTree = SelectTreeNode && SelectTreeNode(id);
    if (!inTree && solvers::SolverHasChildren(id))
        SelectCategoryNode(id);
    const QMetaObject *solverClass = FindSolverClass(id);
    if (!solverClass)
        return;
    // Searched only after the tree call, because a nested OpenSolver may already have created the
    // sheet. Searching earlier could add a second one for the same calculator.
    int index = FindSolverSheet(solverClass);
    if (index < 0) {
        index = m_pageControl->SheetCount();
        auto *sheet = new TTabSheet(m_pageControl);
        sheet->SetCaption(solvers::SolverCaption(id));
        // newInstance returns null when no invokable constructor matches the argument.
        QObject *created = solverClass->newInstance(Q_ARG(QWidget *, sheet));
        auto *solver = qobject_cast<TBasePage *>(created);
        if (!solver) {
            // The object goes before the sheet: if it is the sheet's child, deleting the sheet
            // first would destroy it and this delete would be the second.
            delete created;
            delete sheet;
            return;
        }
        // Drops the namespace and the leading T: korv::TMetricSolver becomes MetricSolver.
        solver->setObjectName(QString::fromLatin1(solverClass->className()).section(u':', -1).mid(1));
        sheet->SetPage(solver);
        m_pageControl->AddSheet(sheet);
    }
    m_pageControl->SetActiveSheet(m_pageControl->Sheet(index));
}

} // namespace korv
