/*
 * Keeps a list of chosen employees in a grid and lets the user add to it from an editable combo
 * box or remove from it. Rows live in m_model, which the load methods clear and refill through
 * AppendRow before Finish sizes the columns, picks the first row and refreshes the actions. The
 * grid shows those rows sorted by name, so a row number taken from the view is not one of m_model.
 * Names and SaveToArray read the view's order, while removal maps back to the model. The combo
 * fills only when it is about to drop down, and its entries carry pointers to employees of the
 * cached list.
 */
#include "fInstallerSelect.h"

#include "dmScheduling.h"
#include "ibqComponents.h"
#include "kxScheduling_Intf.h"
#include "qelMiscFuncs.h"
#include "qelStringFuncs.h"
#include "uComboListNames.h"
#include "uListNames.h"
#include "uColumnTable.h"
#include "uQBEmployees.h"
#include "widgets/DataGrid.h"
#include "widgets/ImageManifest.h"
#include "widgets/TaskDialog.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

namespace korv {
namespace {

// Images of the main window's lists.
constexpr int AddImage = 65;
constexpr int RemoveImage = 8;

// Fills itself just before it drops down.
class TInstallerComboBox : public QComboBox {
public:
    // The frame is still under construction when it passes itself in, so the pointer is only
    // stored here and first used when the popup opens.
    TInstallerComboBox(TInstallerSelectFrame *frame, QWidget *parent) : QComboBox(parent), m_frame(frame) {}
    void showPopup() override
    {
        // Filling has to come before the base call, which lays out the popup from the items
        // present at that moment.
        m_frame->FillInstallerComboBox();
        QComboBox::showPopup();
    }

private:
    TInstallerSelectFrame *m_frame;
};

// Unpacks the pointer that the combo's items store as void *. The stored type must stay exactly
// void *, or value() yields null. An item without data gives null as well.
TibqEmployee *EmployeeOf(const QVariant &data)
{
    return static_cast<TibqEmployee *>(data.value<void *>());
}

struct TInstallerRow {
    QString Id, Name, Phone;
};

using F = TInstallerSelectFrame;
using C = TListColumn<TInstallerRow>;
using R = const TInstallerRow &;
// One entry for each column, in the order of the frame's Column enum, which the assertion below
// enforces. The id column is hidden but must stay in the model, because HasRow and SaveToArray
// read it. The phone is formatted here, so the model holds the formatted text and not the raw
// number.
constexpr C Columns[] = {
    C{F::IdColumn, "Employee Id", [](R r) -> QVariant { return r.Id; }}.Hidden().NotCustomizable(),
    {F::NameColumn, "Name", [](R r) -> QVariant { return r.Name; }},
    {F::PhoneColumn, "Phone Number", [](R r) -> QVariant { return FormatPhoneNumber(r.Phone); }},
};
static_assert(ColumnsInOrder(Columns));

} // namespace

TInstallerSelectFrame::TInstallerSelectFrame(QWidget *parent)
    : QFrame(parent), m_label(new QLabel(QStringLiteral("Employees:"), this)),
      m_combo(new TInstallerComboBox(this, this)), m_addAction(new QAction(QStringLiteral("Add Installer"), this)),
      m_removeAction(new QAction(QStringLiteral("Remove Installer"), this)),
      m_model(new QStandardItemModel(0, int(std::size(Columns)), this)), m_grid(new DataGrid(this))
{
    setObjectName(QStringLiteral("InstallerSelect"));
    m_label->setObjectName(QStringLiteral("InstallersLabel"));
    m_combo->setObjectName(QStringLiteral("InstallerComboBox"));
    m_combo->setEditable(true);
    // Pressing Enter on a typed name must not create an item by itself, since that item would
    // carry no employee pointer. AddActionExecute adds such names together with their employee.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Room for a name even where the row is narrow.
    m_combo->setMinimumContentsLength(14);
    m_addAction->setObjectName(QStringLiteral("AddAction"));
    m_addAction->setToolTip(QStringLiteral("Add selected installer to job"));
    m_removeAction->setObjectName(QStringLiteral("RemoveAction"));
    m_removeAction->setToolTip(QStringLiteral("Remove seleced installer from job"));
    // The buttons take the main window's 16-pixel images.
    for (auto [action, image] : {std::pair{m_addAction, AddImage}, std::pair{m_removeAction, RemoveImage}}) {
        action->setIcon(Images16().Icon(image));
        action->setProperty("ImageIndex", image);
    }
    auto *add = new QToolButton(this);
    add->setObjectName(QStringLiteral("AddButton"));
    add->setDefaultAction(m_addAction);
    auto *remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("RemoveButton"));
    remove->setDefaultAction(m_removeAction);
    for (QToolButton *button : {add, remove}) {
        button->setIconSize(Images16().IconSize());
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    connect(m_addAction, &QAction::triggered, this, &TInstallerSelectFrame::AddActionExecute);
    connect(m_removeAction, &QAction::triggered, this, &TInstallerSelectFrame::RemoveActionExecute);
    // Fires for typing as well as for picking, so the Add button follows each keystroke.
    connect(m_combo, &QComboBox::currentTextChanged, this, &TInstallerSelectFrame::UpdateActions);

    SetColumnHeader(*m_model, TColumnTable<TInstallerRow>(Columns));
    m_grid->setObjectName(QStringLiteral("InstallerGrid"));
    m_grid->View()->setObjectName(QStringLiteral("InstallerView"));
    m_grid->SetModel(m_model);
    m_grid->SetEditable(false);
    m_grid->SetRowSelect(true);
    m_grid->SetFilterEnabled(false);
    m_grid->SetGroupingEnabled(false);
    m_grid->SetGroupByBoxVisible(false);
    HideColumnsNotShown(*m_grid, TColumnTable<TInstallerRow>(Columns));
    m_grid->SetSortingEnabled(true);
    m_grid->SortByColumn(NameColumn, Qt::AscendingOrder);
    // The last column takes the room the others leave.
    m_grid->View()->horizontalHeader()->setStretchLastSection(true);
    m_grid->View()->setSelectionMode(QAbstractItemView::SingleSelection);
    // Connected only after SetModel, because a view gets a new selection model with each model set
    // and a connection to an earlier one would be lost.
    connect(m_grid->View()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TInstallerSelectFrame::UpdateActions);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label, 0, 0, 1, 4);
    layout->addWidget(m_combo, 1, 0);
    layout->addWidget(add, 1, 1);
    layout->addWidget(remove, 1, 2);
    layout->addWidget(m_grid, 2, 0, 1, 4);
    layout->setColumnStretch(0, 1);
    // Gives both actions their first state: with no text and no rows, both start disabled.
    UpdateActions();
}

int TInstallerSelectFrame::RowCount() const
{
    return m_model->rowCount();
}

QStringList TInstallerSelectFrame::Names() const
{
    // In the grid's order.
    QStringList names;
    QAbstractItemModel *shown = m_grid->View()->model();
    for (int row = 0; row < shown->rowCount(); ++row)
        names << shown->index(row, NameColumn).data().toString();
    return names;
}

bool TInstallerSelectFrame::HasInstallers() const
{
    return m_model->rowCount() > 0;
}

// Tells whether a row matches by id or by name; one match is enough. An empty id or name is
// skipped, so a row without an id does not count as equal to another without one. The row order
// does not matter here, so m_model is read directly.
bool TInstallerSelectFrame::HasRow(const QString &id, const QString &name) const
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (!id.isEmpty() && m_model->item(row, IdColumn)->text() == id)
            return true;
        if (!name.isEmpty() && IsSameListName(m_model->item(row, NameColumn)->text(), name))
            return true;
    }
    return false;
}

void TInstallerSelectFrame::AppendRow(const QString &id, const QString &name, const QString &phone)
{
    m_model->appendRow(ColumnItems(TColumnTable<TInstallerRow>(Columns), TInstallerRow{id, name, phone}));
}

void TInstallerSelectFrame::ClearRows()
{
    m_model->removeRows(0, m_model->rowCount());
}

// Ends each load. It runs after the rows are in, because widths and the first row depend on them.
// The current row is taken from the view, so it is the first by name and not the first appended.
void TInstallerSelectFrame::Finish()
{
    m_grid->View()->resizeColumnsToContents();
    if (m_grid->View()->model()->rowCount() > 0)
        m_grid->View()->setCurrentIndex(m_grid->View()->model()->index(0, NameColumn));
    UpdateActions();
}

void TInstallerSelectFrame::LoadFromEvent(const TSchedulerEvent &event)
{
    TSchedulingData &data = *SchedulingData();
    kxScheduledInstall5 *install = data.FindInstallForEvent(event, true);
    // Leaves before ClearRows, so rows already in the grid survive when there is no stored
    // install.
    if (!install)
        return;
    BusyCursorScope busy;
    ClearRows();
    kxEmployeeArray &installers = *install->GetInstallers();
    for (int i = 0; i < installers.Count(); ++i)
        if (const kxEmployee *e = installers.GetItems(i))
            AppendRow(e->EmployeeId, e->Name, e->PhoneNumber);
    Finish();
}

void TInstallerSelectFrame::LoadFromBayInstallers(kxBayInstallers &installers)
{
    ClearRows();
    kxEmployeeArray &employees = *installers.GetInstallers();
    for (int i = 0; i < employees.Count(); ++i)
        if (const kxEmployee *e = employees.GetItems(i))
            AppendRow(e->EmployeeId, e->Name, e->PhoneNumber);
    Finish();
}

void TInstallerSelectFrame::AddBayDefaults(const TSchedulerEvent &event)
{
    AddDefaultsForBays(TSchedulingData::ParseBayIds(SchedulingData()->GetEventBayIds(event)));
}

// Collects the defaults of the given bays into one list without repeats. The old rows go first,
// even if no default is found. With bays 2 and 3 that both list the same employee, bay 2 appends
// the row and HasRow stops the second one.
void TInstallerSelectFrame::AddDefaultsForBays(const QList<int> &bayIds)
{
    ClearRows();
    kxBayInstallersArray *defaults = SchedulingData()->GetBayInstallers();
    for (int bay : bayIds) {
        // The null test sits in the loop condition, so without any defaults the loop body never
        // runs and the grid ends up empty. The loop does not stop at the first match, so several
        // entries for one bay are all merged.
        for (int i = 0; defaults && i < defaults->Count(); ++i) {
            kxBayInstallers *entry = defaults->GetItems(i);
            if (!entry || entry->Bay != bay)
                continue;
            kxEmployeeArray &employees = *entry->GetInstallers();
            for (int k = 0; k < employees.Count(); ++k) {
                const kxEmployee *e = employees.GetItems(k);
                if (e && !HasRow(e->EmployeeId, e->Name))
                    AppendRow(e->EmployeeId, e->Name, e->PhoneNumber);
            }
        }
    }
    Finish();
}

// Replaces the array's content with the shown rows, in the grid's sorted order. A row without an
// id gets one from its position in that order: the first row becomes "-1", the third "-3". Such an
// id therefore depends on the sorting at the time of saving and does not identify a person from
// one save to the next.
void TInstallerSelectFrame::SaveToArray(kxEmployeeArray &array) const
{
    array.Clear();
    QAbstractItemModel *shown = m_grid->View()->model();
    for (int row = 0; row < shown->rowCount(); ++row) {
        // Each employee is a new object handed over to the array, so nothing saved points into the
        // cached employee list.
        auto employee = std::make_unique<kxEmployee>();
        const QString id = shown->index(row, IdColumn).data().toString();
        employee->EmployeeId = id.isEmpty() ? QStringLiteral("-%1").arg(row + 1) : id;
        employee->Name = shown->index(row, NameColumn).data().toString();
        employee->PhoneNumber = FormatPhoneNumber(shown->index(row, PhoneColumn).data().toString());
        array.Add(std::move(employee));
    }
}

// Rebuilds the combo's items when they were never filled or the cached list is no longer fresh;
// otherwise it returns early and keeps them. Without QuickBooks set up it changes nothing, so
// names added by hand remain.
void TInstallerSelectFrame::FillInstallerComboBox()
{
    TSchedulingData &data = *SchedulingData();
    if (!data.IsQuickBooksConfigured())
        return;
    TQBEmployeeList *employees = data.GetEmployees();
    if (!employees->IsFresh()) {
        data.PopulateEmployees();
        // Repopulating may replace the employees the items point to, so the items have to be
        // rebuilt too.
        m_comboFilled = false;
    }
    if (m_comboFilled)
        return;
    // Clearing the combo wipes the edit text, so it is saved here and put back after the refill.
    const QString typed = m_combo->currentText();
    m_combo->clear();
    for (int i = 0; i < employees->Count(); ++i) {
        TibqEmployee *employee = employees->GetItem(i);
        m_combo->addItem(employee->Property(QStringLiteral("EmployeeName")), QVariant::fromValue<void *>(employee));
    }
    // Adding to an empty combo makes the first item current by itself. This call replaces that
    // choice with the item matching the typed text, or with none. With index -1 the edit field is
    // emptied, hence the setEditText below.
    m_combo->setCurrentIndex(FindComboListName(*m_combo, typed));
    if (m_combo->currentIndex() < 0)
        m_combo->setEditText(typed);
    m_comboFilled = true;
}

void TInstallerSelectFrame::UpdateActions()
{
    // The entry is looked up by its text, because typing into an editable combo does not move its
    // current index; itemData of the current index could belong to another name.
    const int index = FindComboListName(*m_combo, m_combo->currentText());
    const TibqEmployee *chosen = index >= 0 ? EmployeeOf(m_combo->itemData(index)) : nullptr;
    bool enabled;
    // A known employee is compared by id and name. A free name has no id, so it is compared by
    // name only, and blank text, spaces included, cannot be added.
    if (chosen)
        enabled = !HasRow(chosen->Property(QStringLiteral("EmployeeId")), chosen->Property(QStringLiteral("EmployeeName")));
    else
        enabled = !m_combo->currentText().simplified().isEmpty() && !HasRow(QString(), m_combo->currentText());
    m_addAction->setEnabled(enabled);
    m_removeAction->setEnabled(m_model->rowCount() > 0 && m_grid->View()->currentIndex().isValid());
}

void TInstallerSelectFrame::AddActionExecute()
{
    // This method is public and can run without the action being triggered, so the state is worked
    // out afresh. The check also keeps out blank names and employees already in the grid.
    UpdateActions();
    if (!m_addAction->isEnabled())
        return;
    // Trims the ends and joins runs of spaces, so "  Ann   Lee " is stored as "Ann Lee".
    const QString text = m_combo->currentText().simplified();
    const int index = FindComboListName(*m_combo, text);
    TibqEmployee *employee = index >= 0 ? EmployeeOf(m_combo->itemData(index)) : nullptr;
    if (!employee) {
        // A name that QuickBooks does not know joins the cached list only.
        employee = SchedulingData()->GetEmployees()->AddNew();
        employee->SetProperty(QStringLiteral("EmployeeName"), text);
        // Gives the new employee a combo entry with its pointer, so a later lookup of the same
        // name can find it instead of creating another.
        m_combo->addItem(text, QVariant::fromValue<void *>(employee));
    }
    AppendRow(employee->Property(QStringLiteral("EmployeeId")), employee->Property(QStringLiteral("EmployeeName")),
              employee->Property(QStringLiteral("Phone")));
    m_grid->View()->resizeColumnsToContents();
    QAbstractItemModel *shown = m_grid->View()->model();
    // Sorting decides where the new row lands, so it is searched by name in the view instead of
    // being assumed last.
    for (int row = 0; row < shown->rowCount(); ++row)
        if (shown->index(row, NameColumn).data().toString() == employee->Property(QStringLiteral("EmployeeName")))
            m_grid->View()->setCurrentIndex(shown->index(row, NameColumn));
    UpdateActions();
}

void TInstallerSelectFrame::RemoveActionExecute()
{
    const QModelIndex current = m_grid->View()->currentIndex();
    if (!current.isValid())
        return;
    TaskDialog dialog(this);
    dialog.setObjectName(QStringLiteral("RemoveInstallerConfirmation"));
    dialog.SetTitle(QStringLiteral("Confirm"));
    dialog.SetMainIcon(TaskDialogIcon::Confirmation);
    dialog.SetContent(QStringLiteral("Remove the selected employee?"), Qt::PlainText);
    dialog.SetCommonButtons(TaskDialogButton::Yes | TaskDialogButton::No);
    if (dialog.Execute(window()).modalResult != mrYes)
        return;
    // The view's row is translated to a row of m_model before removal; using it directly could
    // delete another employee, since the grid is sorted. A negative result means there is no such
    // row.
    const int source = m_grid->SourceRow(current.row());
    if (source >= 0)
        m_model->removeRow(source);
    UpdateActions();
}

} // namespace korv
