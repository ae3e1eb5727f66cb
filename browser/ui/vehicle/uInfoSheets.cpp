/*
 * Turns a tree or a widget into printed pages, and connects the information page's sheets to the
 * vehicle category frame. Both report links work in two steps: Paginate measures the component,
 * stores the page division in members and returns the page count, and PaintContent draws one page
 * from those members, so it depends on an earlier Paginate. The second half registers the sheet
 * factories and fills the shared seams with functions that look up the frame at each call, so they
 * keep no pointer to it.
 */
#include "uInfoSheets.h"

#include "widgets/PrintingSystem.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QPainter>
#include <QTreeView>

#include <algorithm>
#include <cmath>

namespace korv {
namespace {

constexpr double ScreenDotsPerInch = 96;
// Thousandths of an inch around a line's text.
constexpr double LinePadding = 40;
// Thousandths of an inch per level of indent.
constexpr double IndentStep = 150;
const QColor HeadingFill(0xE6, 0xE6, 0xE6);

} // namespace

// One shared instance, created on first use. Its functions are empty until RegisterAttributeSheets
// or a test sets them, and calling an empty std::function throws.
TInfoTreeSeams &InfoTreeSeams()
{
    static TInfoTreeSeams seams;
    return seams;
}

// --- TTreeReportLink ----------------------------------------------------------

TTreeReportLink::TTreeReportLink(const QString &name, QTreeView *tree) : TReportLink(name)
{
    if (tree)
        SetComponent(tree);
}

QTreeView *TTreeReportLink::Tree() const
{
    return qobject_cast<QTreeView *>(Component());
}

bool TTreeReportLink::AcceptsComponent(QObject *component) const
{
    return qobject_cast<QTreeView *>(component) != nullptr;
}

// Flattens the tree into m_lines, depth first and in the order shown, then divides the lines
// evenly over pages. PaintContent reads texts and colours from this copy, not from the model.
int TTreeReportLink::Paginate(QPaintDevice *device, const QSizeF &contentSize)
{
    const QTreeView *tree = Tree();
    if (!tree || !tree->model())
        throw EPrintingError(QStringLiteral("The report \"%1\" has no grid to print.").arg(Name()));
    m_lines.clear();
    const QAbstractItemModel *model = tree->model();
    // A std::function rather than auto, because the lambda has to call itself by name for the
    // child rows.
    const std::function<void(const QModelIndex &, int)> walk = [&](const QModelIndex &parent, int level) {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex caption = model->index(row, 0, parent);
            Line line;
            line.Caption = caption.data().toString();
            line.Level = level;
            // A row whose first column spans the tree counts as a heading; its value stays empty
            // and its second column is not read.
            line.Heading = tree->isFirstColumnSpanned(row, parent);
            if (!line.Heading) {
                const QModelIndex value = caption.siblingAtColumn(1);
                const QVariant check = value.data(Qt::CheckStateRole);
                // A cell with a check state prints as "Yes" when checked and as nothing otherwise;
                // its text is used only when it has no check state.
                line.Value = check.isValid() ? (check.toInt() == Qt::Checked ? QStringLiteral("Yes") : QString())
                                             : value.data().toString();
            }
            const QVariant color = caption.data(Qt::ForegroundRole);
            // The caption's colour serves for the value as well; PaintContent draws headings in
            // black regardless.
            line.Color = color.isValid() ? color.value<QBrush>().color() : QColor(Qt::black);
            m_lines.push_back(line);
            // Children of a collapsed row are skipped here, which keeps them off the paper and out
            // of the page count.
            if (tree->isExpanded(caption))
                walk(caption, level + 1);
        }
    };
    walk(QModelIndex(), 0);
    const QFontMetricsF metrics(Font(), device);
    // Measured with the target device's metrics, so that the line height is in the same dots as
    // contentSize. The padding is in thousandths of an inch: at 600 dots per inch, 40 of them make
    // 24 dots.
    m_lineHeight = metrics.height() + LinePadding * DotsY();
    // At least one line per page even when a line is higher than the page; the division below
    // relies on a value above zero.
    m_linesPerPage = std::max(1, int(std::floor(contentSize.height() / m_lineHeight)));
    // Rounds up: 95 lines at 40 per page give (95 + 39) / 40 = 3 pages. A tree without rows still
    // yields one page.
    return std::max(1, int((m_lines.size() + size_t(m_linesPerPage) - 1) / size_t(m_linesPerPage)));
}

void TTreeReportLink::PaintContent(QPainter &painter, int index, const QRectF &rect)
{
    const size_t first = size_t(index) * size_t(m_linesPerPage);
    const size_t last = std::min(m_lines.size(), first + size_t(m_linesPerPage));
    // Converts screen pixels to device dots: 360 pixels at 96 per inch are 3.75 inches, or 2250
    // dots at 600 per inch. The cap of 80 percent leaves room for values on a narrow page.
    const double captionWidth = std::min(rect.width() * 0.8, m_captionWidth * DotsX() * 1000 / ScreenDotsPerInch);
    const double padding = LinePadding * DotsX();
    QFont bold = Font();
    bold.setBold(true);
    painter.save();
    painter.setPen(QPen(Qt::gray, 0));
    double y = rect.top();
    for (size_t i = first; i < last; ++i, y += m_lineHeight) {
        const Line &line = m_lines[i];
        const double indent = line.Level * IndentStep * DotsX();
        const QRectF row(rect.left(), y, rect.width(), m_lineHeight);
        if (line.Heading) {
            painter.fillRect(row, HeadingFill);
            painter.setFont(bold);
            painter.setPen(Qt::black);
            painter.drawText(row.adjusted(indent + padding, 0, -padding, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             line.Caption);
        } else {
            const QRectF caption(rect.left(), y, captionWidth, m_lineHeight);
            const QRectF value(rect.left() + captionWidth, y, rect.width() - captionWidth, m_lineHeight);
            painter.setFont(Font());
            painter.setPen(line.Color);
            painter.drawText(caption.adjusted(indent + padding, 0, -padding, 0),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line.Caption);
            painter.drawText(value.adjusted(padding, 0, -padding, 0),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line.Value);
            // The pen still has the text's colour here and must go back to gray for the grid
            // lines.
            painter.setPen(QPen(Qt::gray, 0));
            painter.drawLine(caption.topRight(), caption.bottomRight());
        }
        painter.setPen(QPen(Qt::gray, 0));
        painter.drawLine(row.bottomLeft(), row.bottomRight());
    }
    painter.restore();
}

// --- TContainerReportLink -----------------------------------------------------

TContainerReportLink::TContainerReportLink(const QString &name, QWidget *container) : TReportLink(name)
{
    if (container)
        SetComponent(container);
}

QWidget *TContainerReportLink::Container() const
{
    return qobject_cast<QWidget *>(Component());
}

// Held through QPointer, so a widget deleted before printing turns null and Paginate passes over
// it.
void TContainerReportLink::SetCutWidgets(const QList<QWidget *> &widgets)
{
    m_cutWidgets.clear();
    for (QWidget *widget : widgets)
        m_cutWidgets.append(widget);
}

bool TContainerReportLink::AcceptsComponent(QObject *component) const
{
    return qobject_cast<QWidget *>(component) != nullptr;
}

// Works in widget pixels: finds how many rows of the container fit on a page once its width is
// scaled to the paper, then moves each page end up to a widget's top where one fits.
int TContainerReportLink::Paginate(QPaintDevice *, const QSizeF &contentSize)
{
    QWidget *container = Container();
    if (!container || container->width() <= 0)
        throw EPrintingError(QStringLiteral("The report \"%1\" has nothing to print.").arg(Name()));
    m_scale = contentSize.width() / container->width();
    // For a content area of 4500 by 6000 dots and a container 900 pixels wide, the scale is 5 and
    // a page holds 1200 pixels. The minimum of 1 makes sure that the loop below advances.
    const int pageHeight = std::max(1, int(std::floor(contentSize.height() / m_scale)));
    QList<int> cuts;
    for (const QPointer<QWidget> &widget : std::as_const(m_cutWidgets)) {
        // The widgets may be nested deeper than direct children, so their tops are mapped to the
        // container. Hidden ones give no cut.
        if (widget && widget->isVisibleTo(container))
            cuts << widget->mapTo(container, QPoint(0, 0)).y();
    }
    // Tests the list given, not the cuts found: if the widgets given are all hidden or gone, the
    // direct children do not step in.
    if (m_cutWidgets.isEmpty()) {
        for (QWidget *child : container->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisibleTo(container))
                cuts << child->y();
    }
    // The search below keeps the last cut that fits, which is the lowest one only in sorted order.
    std::sort(cuts.begin(), cuts.end());
    m_pages.clear();
    const int height = container->height();
    int top = 0;
    // With 1000 pixels per page, a height of 2000 and cuts at 0, 400, 900 and 1300, the pages are
    // 0-900, 900-1300 and 1300-2000. Each page starts where the previous one ended, so no rows are
    // lost or repeated.
    while (top < height) {
        int bottom = std::min(height, top + pageHeight);
        if (bottom < height) {
            // The last cut that still fits, when it leaves something on the page.
            int cut = -1;
            for (int each : std::as_const(cuts))
                if (each > top && each <= bottom)
                    cut = each;
            if (cut > top)
                bottom = cut;
        }
        m_pages.emplace_back(top, bottom);
        top = bottom;
    }
    // A container without height still counts as one page, which PaintContent leaves blank.
    if (m_pages.empty())
        m_pages.emplace_back(0, 0);
    return int(m_pages.size());
}

void TContainerReportLink::PaintContent(QPainter &painter, int index, const QRectF &rect)
{
    QWidget *container = Container();
    if (!container || index < 0 || size_t(index) >= m_pages.size())
        return;
    const auto [top, bottom] = m_pages[size_t(index)];
    if (bottom <= top)
        return;
    // Painted as a picture at three times the screen's resolution: the
    // widgets' point-sized type does not follow a printer's resolution.
    constexpr int Sharpness = 3;
    QImage image(QSize(container->width(), bottom - top) * Sharpness, QImage::Format_ARGB32_Premultiplied);
    // With the pixel ratio set, render keeps working in widget pixels while the image holds three
    // times as many each way.
    image.setDevicePixelRatio(Sharpness);
    image.fill(Qt::white);
    // Only this page's rows are rendered. DrawChildren alone leaves out the container's own
    // background, so the white fill shows through.
    container->render(&image, QPoint(0, 0), QRegion(0, top, container->width(), bottom - top),
                      QWidget::DrawChildren);
    painter.drawImage(QRectF(rect.topLeft(), QSizeF(container->width(), bottom - top) * m_scale), image);
}

} // namespace korv

// --- registration ----------------------------------------------------------------

#include "fAttributeInfo.h"
#include "fMain.h"
#include "fProductsBase.h"
#include "kxDocumentPaths.h"
#include "qelMiscFuncs.h"
#include "uApplicationServices.h"

#include <QFileInfo>
#include "fTabularInfo.h"
#include "fVehicleCategories.h"

#include <QTreeWidgetItemIterator>

namespace korv {
namespace {

// Null while there is no main window or its frame is of another type; the seams answer with an
// empty result then.
TVehicleCategoriesFrame *VehicleCategories()
{
    TMainForm *form = MainForm();
    return form ? qobject_cast<TVehicleCategoriesFrame *>(form->VehicleCategoriesFrame()) : nullptr;
}

} // namespace

void PreviewVehiclePicture(const QString &name)
{
    if (name.trimmed().isEmpty())
        return;
    QString path;
    {
        // The inner block ends the busy cursor before the previewer opens.
        BusyCursorScope busy;
        path = ApplicationServices()->GetDocumentPaths()->GetVehicleImagePath(name.trimmed());
    }
    if (!path.isEmpty() && QFileInfo::exists(path) && DocumentPreviewer())
        DocumentPreviewer()(path);
}

void RegisterAttributeSheets()
{
    RegisterInfoSheet(TInfoPage::AttributesTab, [](QWidget *parent) { return new TAttributeInfoFrame(parent); });
    RegisterInfoSheet(TInfoPage::TabularTab, [](QWidget *parent) { return new TTabularInfoFrame(parent); });
    TInfoTreeSeams &seams = InfoTreeSeams();
    // Other kinds of node may be part of the selection; they are left out.
    seams.SelectedCategories = [] {
        QList<TkxAttributeCategory *> categories;
        if (TVehicleCategoriesFrame *frame = VehicleCategories()) {
            for (QTreeWidgetItemIterator it(frame->CategoryTree(), QTreeWidgetItemIterator::Selected); *it; ++it) {
                const TCategoryNode *node = TCategoryNode::Of(*it);
                if (node && node->Data.Kind() == TNodeKind::AttributeCategory)
                    categories << node->Data.AttributeCategory();
            }
        }
        return categories;
    };
    seams.NodeBookmark = []() -> TDABookmark {
        TVehicleCategoriesFrame *frame = VehicleCategories();
        if (!frame)
            return 0;
        TCategoryNode *node = frame->CategoryTree()->SelectedNode();
        // The common installs are asked only when the category tree has no selected node, so the
        // category tree wins.
        if (!node && frame->CommonInstallsTree())
            node = frame->CommonInstallsTree()->SelectedNode();
        if (!node)
            return 0;
        if (node->Data.Kind() == TNodeKind::Tabular)
            return node->Data.TabularBookmark();
        if (node->Data.Kind() == TNodeKind::CommonInstall)
            return node->Data.CommonInstallBookmark();
        return 0;
    };
    seams.FavoriteNode = []() -> std::optional<TInfoNode> {
        TVehicleCategoriesFrame *frame = VehicleCategories();
        TCategoryNode *node = frame ? frame->GetSelectedFavoriteNode() : nullptr;
        if (!node)
            return std::nullopt;
        TInfoNode info;
        // The tree decides first: a node among the common installs is reported as such without
        // Data. Nodes of other kinds in the category tree return a TInfoNode with its defaults,
        // which still differs from nullopt, meaning no favourite node.
        if (node->treeWidget() == frame->CommonInstallsTree()) {
            info.Kind = TInfoNodeKind::CommonInstall;
        } else if (node->Data.Kind() == TNodeKind::AttributeCategory) {
            info.Kind = TInfoNodeKind::AttributeCategory;
            info.Data = node->Data.AttributeCategory();
        }
        return info;
    };
}

} // namespace korv
