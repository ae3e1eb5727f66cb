/*
 * Shows the groups of one tabular category as a vertical stack of grid frames, with a help panel
 * below. A node's bookmark positions the category table, the group table is then walked record by
 * record, and each group frame loads itself from the record the cursor stands on. The frames
 * report focus and clicks back through signals, which keep one group focused, fill the help panel
 * or open a picture. Printing repeats the whole build in an off-screen copy with a fixed width, so
 * the page on screen keeps its size and appearance.
 */
#include "fTabularInfo.h"

#include "ScrollBoxEx.h"
#include "dmDataAbstract.h"
#include "fTabularGroup.h"
#include "kxAttributeStructure.h"
#include "qelMiscFuncs.h"
#include "uApplicationServices.h"
#include "uAttributeRows.h"
#include "uBrowserState.h"
#include "uInfoSheets.h"
#include "uVehiclePageHelpers.h"
#include "widgets/DataGrid.h"
#include "widgets/FlowPanel.h"
#include "widgets/ImageManifest.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace korv {
namespace {

constexpr int TabularInfoHelpImageIndex = 59;

} // namespace

TTabularInfoFrame::TTabularInfoFrame(QWidget *parent)
    : TInfoSheetFrame(parent), m_scrollBox(new TScrollBoxEx(this)), m_stack(new QWidget),
      m_helpPanel(new FlowPanel(this)),
      m_reportLink(std::make_unique<TContainerReportLink>(QStringLiteral("TabularReportLink")))
{
    setObjectName(QStringLiteral("TabularInfoFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_scrollBox->setObjectName(QStringLiteral("ScrollBox"));
    m_scrollBox->setFrameShape(QFrame::NoFrame);
    m_scrollBox->setWidgetResizable(true);
    m_stack->setObjectName(QStringLiteral("GroupStack"));
    auto *stack = new QVBoxLayout(m_stack);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_emptyLabel = CreateEmptyPageLabel(m_stack);
    stack->addWidget(m_emptyLabel);
    stack->addStretch(1);
    m_scrollBox->setWidget(m_stack);
    layout->addWidget(m_scrollBox, 1);
    m_helpPanel->setObjectName(QStringLiteral("HelpPanel"));
    m_helpPanel->SetBorders(Qt::TopEdge);
    m_helpPanel->SetIcon(Images32().Icon(TabularInfoHelpImageIndex), 32);
    m_helpPanel->setMinimumHeight(HelpHeight);
    m_helpPanel->hide();
    layout->addWidget(m_helpPanel);
    UpdateAppearance();
}

TTabularInfoFrame::~TTabularInfoFrame() = default;

void TTabularInfoFrame::ShowNode(const TInfoNode &node)
{
    // Nodes of another kind, a missing or closed table and a bookmark that is 0 or no longer valid
    // all leave the page as it was; the groups shown before stay. The cursor has to move before
    // ShowTabular, which takes its groups from the category table's current record.
    if (node.Kind != TInfoNodeKind::Tabular)
        return;
    TDataAbstractData *tables = DataAbstractData();
    TDADataTable *table = tables ? tables->HorizontalCategoryTable() : nullptr;
    const TDABookmark bookmark = InfoTreeSeams().NodeBookmark ? InfoTreeSeams().NodeBookmark() : 0;
    if (!table || !table->Active() || bookmark == 0 || !table->BookmarkValid(bookmark))
        return;
    table->GotoBookmark(bookmark);
    ShowTabular();
}

void TTabularInfoFrame::UpdateAppearance()
{
    setAutoFillBackground(true);
    QPalette colours = palette();
    // The Base role is read but not changed, so the call can be repeated: leaving print mode turns
    // the white background back into the normal one.
    colours.setColor(QPalette::Window, m_printMode ? QColor(Qt::white) : colours.color(QPalette::Base));
    setPalette(colours);
    m_stack->setAutoFillBackground(true);
    m_stack->setPalette(colours);
}

void TTabularInfoFrame::ShowTabular()
{
    BusyCursorScope busy;
    MainFormUpdateScope frozen;
    // The frames must exist before one can count as entered, and UpdateHelp reads the current cell
    // that the focus step leaves behind.
    BuildGroupFrames();
    FocusFirstGroup();
    for (TTabularGroupFrame *group : std::as_const(m_groupFrames)) {
        if (!group->isHidden()) {
            UpdateHelp(group);
            break;
        }
    }
    // isHidden reads a frame's own hidden flag, so the test also works while the page itself is
    // not on screen. With no groups at all the test is true as well, and the empty label appears.
    const bool empty = std::all_of(m_groupFrames.cbegin(), m_groupFrames.cend(),
                                   [](TTabularGroupFrame *group) { return group->isHidden(); });
    if (empty)
        m_helpPanel->hide();
    m_emptyLabel->setVisible(empty);
}

void TTabularInfoFrame::BuildGroupFrames()
{
    qDeleteAll(m_groupFrames);
    m_groupFrames.clear();
    TDataAbstractData *tables = DataAbstractData();
    TDADataTable *groups = tables ? tables->HorizontalGroupTable() : nullptr;
    if (!groups || !groups->Active())
        return;
    // The cursor is the only link between the table and a new frame: LoadGroup reads the current
    // group record, so nothing may move the cursor between Next and AddGroupFrame.
    for (groups->First(); !groups->Eof(); groups->Next())
        AddGroupFrame();
    auto *stack = static_cast<QVBoxLayout *>(m_stack->layout());
    // Inserting at i keeps the groups in table order above the label and the stretch: with three
    // groups these end up at positions 3 and 4.
    for (int i = 0; i < m_groupFrames.size(); ++i)
        stack->insertWidget(i, m_groupFrames[i]);
}

TTabularGroupFrame *TTabularInfoFrame::AddGroupFrame()
{
    auto *group = new TTabularGroupFrame(m_stack);
    m_groupFrames.append(group);
    group->setObjectName(QString());
    group->setFixedHeight(2);
    group->LoadGroup();
    if (m_printMode)
        group->SetPrintMode(true);
    // Connected after LoadGroup, so a signal sent while the grid is being filled does not reach
    // the page.
    connect(group, &TTabularGroupFrame::FocusedCellChanged, this, &TTabularInfoFrame::UpdateHelp);
    connect(group, &TTabularGroupFrame::GridEntered, this, &TTabularInfoFrame::GridEnter);
    connect(group, &TTabularGroupFrame::CellClicked, this, &TTabularInfoFrame::OpenImageCell);
    return group;
}

void TTabularInfoFrame::GridEnter(TTabularGroupFrame *entered)
{
    for (TTabularGroupFrame *group : std::as_const(m_groupFrames))
        if (group != entered)
            group->ClearFocusedCell();
}

void TTabularInfoFrame::FocusFirstGroup()
{
    // Treats the first group that is not hidden as the entered one, which clears the focused cell
    // of the others. It gives no widget the focus itself.
    for (TTabularGroupFrame *group : std::as_const(m_groupFrames)) {
        if (!group->isHidden()) {
            GridEnter(group);
            return;
        }
    }
}

void TTabularInfoFrame::UpdateHelp(TTabularGroupFrame *group)
{
    MainFormUpdateScope frozen;
    BusyCursorScope busy;
    QTableView *view = group->Grid()->View();
    const QModelIndex current = view->currentIndex();
    const TkxAttribute *attribute = nullptr;
    if (current.isValid()) {
        // The view's rows can differ from the model's rows, so the row is translated before the
        // cell is looked up; the column is used unchanged. A negative row leaves the attribute
        // null and the help hidden.
        const int sourceRow = group->Grid()->SourceRow(current.row());
        if (sourceRow >= 0)
            attribute = group->Cells()->AttributeOf(group->Cells()->index(sourceRow, current.column()));
    }
    if (attribute) {
        m_helpPanel->SetTitle(attribute->Caption.trimmed());
        m_helpPanel->SetText(AttributeHelpText(attribute->Description));
        m_helpPanel->setVisible(!attribute->Description.trimmed().isEmpty());
    } else {
        m_helpPanel->hide();
    }
    if (current.isValid())
        view->scrollTo(current);
}

void TTabularInfoFrame::OpenImageCell(TTabularGroupFrame *group, const QModelIndex &sourceIndex)
{
    // The index already refers to the cell model, so no row translation is needed here. Text cells
    // and attributes without a picture are ignored.
    const TkxAttribute *attribute = group->Cells()->AttributeOf(sourceIndex);
    if (!attribute || !group->Cells()->IsImageCell(sourceIndex))
        return;
    PreviewVehiclePicture(
        BrowserState()->GetAttributeStructure()->Categories()->GetAttributeValue(attribute->AttributeId));
}

void TTabularInfoFrame::ResizeGroups()
{
    BusyCursorScope busy;
    MainFormUpdateScope frozen;
    for (TTabularGroupFrame *group : std::as_const(m_groupFrames))
        group->AdjustHeight();
}

bool TTabularInfoFrame::CanPrint()
{
    return std::any_of(m_groupFrames.cbegin(), m_groupFrames.cend(),
                       [](TTabularGroupFrame *group) { return !group->isHidden(); });
}

void TTabularInfoFrame::SetPrintMode(bool on)
{
    m_printMode = on;
    for (TTabularGroupFrame *group : std::as_const(m_groupFrames))
        group->SetPrintMode(on);
    m_scrollBox->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    m_scrollBox->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    UpdateAppearance();
}

TTabularInfoFrame *TTabularInfoFrame::CreatePrintCopy()
{
    auto *copy = new TTabularInfoFrame(this);
    copy->hide();
    copy->lower();
    // The copy is shown so that Qt lays it out, but outside its parent's area: at its final width
    // of 712 it spans -1000 to -288.
    copy->move(-1000, 0);
    copy->show();
    copy->ShowTabular();
    copy->SetPrintMode(true);
    copy->resize(PrintWidth, qMax(height(), 400));
    copy->m_stack->setFixedWidth(PrintWidth);
    // Row heights depend on the width just set. Handling the pending events lets queued layout
    // work finish, and the second pass then measures the settled grids.
    copy->ResizeGroups();
    QCoreApplication::processEvents();
    copy->ResizeGroups();
    // The stack is fixed to the sum of the frames that are not hidden: heights of 120 and 80 give
    // 200. The minimum of 1 covers a category with nothing to show.
    int total = 0;
    for (TTabularGroupFrame *group : std::as_const(copy->m_groupFrames))
        if (!group->isHidden())
            total += group->height();
    copy->m_stack->setFixedHeight(qMax(total, 1));
    copy->m_stack->layout()->activate();
    return copy;
}

void TTabularInfoFrame::Print()
{
    BusyCursorScope busy;
    std::unique_ptr<TTabularInfoFrame> copy(CreatePrintCopy());
    QList<QWidget *> cuts;
    for (TTabularGroupFrame *group : std::as_const(copy->m_groupFrames))
        cuts << group;
    m_reportLink->SetComponent(copy->m_stack);
    m_reportLink->SetCutWidgets(cuts);
    IApplicationServices *data = ApplicationServices();
    m_reportLink->SetReportTitle(BrowserState()->GetVehicleTitle());
    try {
        data->PreviewReport(m_reportLink.get(), true, true);
    } catch (...) {
        // The listed frames belong to the copy, which is destroyed on leaving this method, so the
        // list is emptied when the preview throws as well.
        m_reportLink->SetCutWidgets({});
        throw;
    }
    m_reportLink->SetCutWidgets({});
}

} // namespace korv
