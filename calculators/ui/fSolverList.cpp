/*
 * Shows the children of one category as grid rows and reports a double-clicked row by its solver
 * id. ShowNodeChildren fills a four-column model whose last two columns are hidden but still carry
 * the id and the category flag. The delegate reads that flag to choose a picture, and SolverIdAt
 * reads the id from the view's model. Separate sort keys are stored beside the displayed text. The
 * watermark is renewed after filling, on activation and through the replaceable OnGridResize hook.
 */
#include "fSolverList.h"

#include "GridViewDefaults.h"
#include "fMain.h"
#include "fSolverBase.h"
#include "qelMiscFuncs.h"
#include "uApplicationServices.h"
#include "uGridViews.h"
#include "uSettingKeys.h"
#include "uSolverTree.h"
#include "widgets/DataGrid.h"
#include "widgets/ImageManifest.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace korv {

using namespace solvers;

namespace {

// Sub-categories sort before calculators whichever column is sorted.
constexpr int SortKeyRole = Qt::UserRole + 20;
constexpr int WatermarkPicture = 9;
// The name, revision and setting key go to both LoadLayout and SaveLayout and must stay the same
// in the two.
const QString LayoutName = QStringLiteral("Solvers");
const QString LayoutRevision = QStringLiteral("{E13F6053-7EA5-40FE-801B-DDBA8599816F}");
const QString RevisionSetting = QStringLiteral("SolversViewRevision");

// Names with the category or calculator image before them, and a line at
// the right edge of the last visible column.
class SolversDelegate : public QStyledItemDelegate {
public:
    SolversDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // For the name column, the style first draws the cell without text or icon, which keeps its
    // usual background and selection. The picture and the text are then painted on top by hand.
    // Other columns use the standard painting.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() == TSolversList::NameColumn) {
            QStyleOptionViewItem cell = option;
            initStyleOption(&cell, index);
            // The text is saved before it is cleared from the option, as it is drawn further down.
            const QString text = cell.text;
            cell.text.clear();
            cell.icon = QIcon();
            cell.features &= ~QStyleOptionViewItem::HasDecoration;
            const QWidget *widget = option.widget;
            QStyle *style = widget ? widget->style() : nullptr;
            if (style)
                style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
            // Hiding a column affects only the view, so the flag can still be read from the same
            // row.
            const bool category = index.siblingAtColumn(TSolversList::HasChildrenColumn).data().toBool();
            const bool selected = option.state & QStyle::State_Selected;
            // Calculators keep one picture whether selected or not; only categories have a
            // selected variant.
            const int image = !category ? SolverImageIndex : selected ? CategorySelectedImageIndex : CategoryImageIndex;
            const QRect rect = option.rect;
            // Centres the 16-pixel picture: a row 20 high puts it 2 pixels down. Rows lower than
            // 16 keep it at the top edge instead of moving it above the cell.
            painter->drawPixmap(rect.left() + 2, rect.top() + qMax(0, (rect.height() - 16) / 2),
                                SolverImages(16).Pixmap(image));
            // Text starts 22 pixels in: a 2-pixel margin, the 16-pixel picture and a gap of 4. The
            // elided width is measured from there.
            QRect textRect = rect.adjusted(2 + 16 + 4, 0, 0, 0);
            painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
            painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
        } else {
            QStyledItemDelegate::paint(painter, option, index);
        }
        if (IsLastVisibleColumn(index.column())) {
            painter->save();
            painter->setPen(option.palette.color(QPalette::Dark));
            painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
            painter->restore();
        }
    }

private:
    // Walks the header from the right in visual order, since columns can be moved, and compares
    // the first one not hidden by its logical index. In the initial order columns 3 and 2 are
    // hidden, so the answer is true for column 1, Type.
    bool IsLastVisibleColumn(int column) const
    {
        const QHeaderView *header = m_grid->View()->horizontalHeader();
        for (int visual = header->count() - 1; visual >= 0; --visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                return logical == column;
        }
        return false;
    }

    DataGrid *m_grid;
};

} // namespace

// The model's four columns follow the order of the Column enum, which is also used to address the
// grid and the view. Adding a column means changing the enum, the count and the labels together.
TSolversList::TSolversList(QWidget *owner)
    : TBasePage(owner), m_grid(new DataGrid), m_model(new QStandardItemModel(0, 4, this))
{
    setObjectName(QStringLiteral("SolversList"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);

    m_grid->setObjectName(QStringLiteral("SolversGrid"));
    m_model->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("SolverId"),
                                        QStringLiteral("HasChildren")});
    m_grid->SetModel(m_model);
    // Points the grid at the keys ShowNodeChildren stores under this role, which differ from the
    // displayed text.
    m_grid->SetValueRole(SortKeyRole);
    ApplyGridViewDefaults(m_grid, false);
    m_grid->SetRowSelect(true);
    m_grid->SetColumnAutoWidth(true);
    m_grid->SetGridLines(DataGrid::GridLines::Horizontal);
    m_grid->SetGroupByBoxVisible(false);
    m_grid->SetColumnVisible(SolverIdColumn, false);
    m_grid->SetColumnVisible(HasChildrenColumn, false);
    m_grid->SortByColumn(TypeColumn, Qt::AscendingOrder);
    auto *delegate = new SolversDelegate(m_grid);
    m_grid->View()->setItemDelegate(delegate);
    // Resize events go to the grid and not to this page, so the page has to watch for them.
    m_grid->installEventFilter(this);
    connect(m_grid->View(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // An id of 0 means the position held no row, and nothing is emitted.
        if (const int id = SolverIdAt(index.row()))
            emit SolverActivated(id);
    });
    // This default suits a list that is itself the active page. Inside TSolversPage the active
    // page is the outer one and the test would fail, so that page assigns its own function.
    OnGridResize = [this] {
        if (MainForm() && MainForm()->GetActivePage() == this)
            UpdateWatermark();
    };
}

bool TSolversList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::Resize && OnGridResize)
        OnGridResize();
    // The event is only observed; the base decides the result.
    return TBasePage::eventFilter(watched, event);
}

void TSolversList::PageActivated()
{
    TBasePage::PageActivated();
    UpdateWatermark();
}

void TSolversList::ApplySettings()
{
    TBasePage::ApplySettings();
    IApplicationServices *data = ApplicationServices();
    // Without application services the grid gets the plain, not the advanced, behaviour.
    const bool advanced = data && AdvancedGridsSetting.Get(*data->GetSettings());
    SetGridCustomization(m_grid, advanced);
}

void TSolversList::LoadLayout()
{
    TBasePage::LoadLayout();
    if (IApplicationServices *data = ApplicationServices())
        data->LoadGridLayout(m_grid, LayoutName, QStringLiteral("problem solver"), LayoutRevision, RevisionSetting);
}

void TSolversList::SaveLayout()
{
    TBasePage::SaveLayout();
    if (IApplicationServices *data = ApplicationServices())
        data->SaveGridLayout(m_grid, LayoutName, LayoutRevision, RevisionSetting);
}

void TSolversList::ShowNodeChildren(int id)
{
    const QString parent = SolverCaption(id);
    {
        BusyCursorScope busy;
        // Emptying the model first deletes the previous category's items. The new row count is
        // then set once, and each row is filled in place with items the model takes over.
        m_model->setRowCount(0);
        const QList<int> children = SolverChildren(id);
        m_model->setRowCount(int(children.size()));
        for (int row = 0; row < children.size(); ++row) {
            const int child = children[row];
            const bool category = SolverHasChildren(child);
            const QString name = SolverCaption(child);
            // Under a parent captioned Boxes, a child category reads Boxes Category and a
            // calculator Boxes Solver.
            const QString type = parent + (category ? QStringLiteral(" Category") : QStringLiteral(" Solver"));
            const QString order = category ? QStringLiteral("0") : QStringLiteral("1");
            auto *nameItem = new QStandardItem(name);
            // The leading digit outranks the name in an ascending text sort: 0Wedges comes before
            // 1Area although W follows A.
            nameItem->setData(order + name, SortKeyRole);
            auto *typeItem = new QStandardItem(type);
            // Rows of one type share their text, so the name after the tab settles their order.
            typeItem->setData(order + type + u'\t' + name, SortKeyRole);
            auto *idItem = new QStandardItem(QString::number(child));
            idItem->setData(child, SortKeyRole);
            auto *childrenItem = new QStandardItem;
            // Stored as a bool, not as text, because the delegate reads it back with toBool.
            childrenItem->setData(category, Qt::DisplayRole);
            childrenItem->setData(order, SortKeyRole);
            for (QStandardItem *item : {nameItem, typeItem, idItem, childrenItem})
                item->setEditable(false);
            m_model->setItem(row, NameColumn, nameItem);
            m_model->setItem(row, TypeColumn, typeItem);
            m_model->setItem(row, SolverIdColumn, idItem);
            m_model->setItem(row, HasChildrenColumn, childrenItem);
        }
    }
    FocusFirstDataRow(m_grid);
    UpdateWatermark();
}

// Takes a position in the view, which sorting can make different from the row in m_model. The id
// is therefore read through the view's own model. Having no model or a position out of range gives
// 0.
int TSolversList::SolverIdAt(int viewRow) const
{
    const QAbstractItemModel *model = m_grid->View()->model();
    if (!model || viewRow < 0 || viewRow >= model->rowCount())
        return 0;
    return model->index(viewRow, SolverIdColumn).data().toInt();
}

void TSolversList::UpdateWatermark()
{
    SetGridWatermark(m_grid, WatermarkPicture);
}

} // namespace korv
