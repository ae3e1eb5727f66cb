#include "DataGrid.h"

#include "AtomicFile.h"
#include "GridFooter.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace korv {
namespace {

QString g_defaultEmptyText = QStringLiteral("There are no items to show in this view.");

// The view paints the grid's empty text and, when asked, horizontal lines only.
class GridTableView : public QTableView {
public:
    std::function<QString()> emptyText;
    bool horizontalLinesOnly = false;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QTableView::paintEvent(event);
        QPainter painter(viewport());
        if (horizontalLinesOnly && model()) {
            painter.setPen(palette().color(QPalette::Midlight));
            const int right = horizontalHeader()->length() - horizontalHeader()->offset();
            for (int row = rowAt(0); row >= 0 && row < model()->rowCount(); ++row) {
                if (isRowHidden(row))
                    continue;
                const int y = rowViewportPosition(row) + rowHeight(row) - 1;
                if (y > viewport()->height())
                    break;
                painter.drawLine(0, y, right, y);
            }
        }
        if ((!model() || model()->rowCount() == 0) && emptyText) {
            painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
            painter.drawText(viewport()->rect().adjusted(8, 12, -8, -8), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                             emptyText());
        }
    }
};

const char *SummaryName(SummaryKind kind)
{
    switch (kind) {
    case SummaryKind::None:
        return "none";
    case SummaryKind::Sum:
        return "sum";
    case SummaryKind::Count:
        return "count";
    case SummaryKind::Min:
        return "min";
    case SummaryKind::Max:
        return "max";
    case SummaryKind::Average:
        return "average";
    }
    return "none";
}

std::optional<SummaryKind> SummaryFromName(const QString &name)
{
    for (SummaryKind kind : {SummaryKind::None, SummaryKind::Sum, SummaryKind::Count, SummaryKind::Min,
                             SummaryKind::Max, SummaryKind::Average}) {
        if (name == QLatin1String(SummaryName(kind)))
            return kind;
    }
    return std::nullopt;
}

QString DefaultSummaryText(SummaryKind kind, double value)
{
    if (kind == SummaryKind::Count || (std::floor(value) == value && std::fabs(value) < 1e15))
        return QString::number(qint64(value));
    return QString::number(value, 'f', 2);
}

} // namespace

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent), m_proxy(new QSortFilterProxyModel(this)), m_view(new GridTableView), m_footer(nullptr)
{
    m_footer = new GridFooter(m_view);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    m_footer->hide();

    m_view->setObjectName(QStringLiteral("GridView"));
    static_cast<GridTableView *>(m_view)->emptyText = [this] { return EmptyText(); };
    m_proxy->setSortLocaleAware(true);
    m_proxy->setDynamicSortFilter(true);
    m_view->setModel(m_proxy);
    m_view->setSortingEnabled(true);
    m_view->sortByColumn(-1, Qt::AscendingOrder);
    m_view->verticalHeader()->hide();
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setContextMenuPolicy(Qt::DefaultContextMenu);
    m_view->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);

    QHeaderView *header = m_view->horizontalHeader();
    header->setSectionsMovable(true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this, &DataGrid::ShowHeaderMenu);
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // A column the user sizes keeps that share of the width.
        if (m_autoWidth && size > 0 && !m_view->horizontalHeader()->isSectionHidden(column)
            && !m_view->horizontalHeader()->property("autoSizing").toBool()) {
            m_designWidths.insert(column, size);
            QTimer::singleShot(0, this, [this] { ApplyAutoWidth(); });
        }
    });

    connect(m_proxy, &QAbstractItemModel::modelReset, this, &DataGrid::ScheduleSummaries);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, &DataGrid::ScheduleSummaries);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &DataGrid::ScheduleSummaries);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, &DataGrid::ScheduleSummaries);
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, &DataGrid::ScheduleSummaries);
    connect(m_proxy, &QAbstractItemModel::columnsInserted, this, &DataGrid::ScheduleSummaries);
    connect(m_proxy, &QAbstractItemModel::columnsRemoved, this, &DataGrid::ScheduleSummaries);
}

void DataGrid::SetModel(QAbstractItemModel *model)
{
    m_model = model;
    m_proxy->setSourceModel(model);
    m_defaultLayout.reset();
    UpdateSummaries();
}

int DataGrid::SourceRow(int viewRow) const
{
    return m_proxy->mapToSource(m_proxy->index(viewRow, 0)).row();
}

void DataGrid::SetValueRole(int role)
{
    m_valueRole = role;
    m_proxy->setSortRole(role);
    UpdateSummaries();
}

void DataGrid::SetSummary(int column, SummaryKind kind)
{
    if (kind == SummaryKind::None)
        m_summaries.remove(column);
    else
        m_summaries.insert(column, kind);
    UpdateSummaries();
}

std::optional<double> DataGrid::SummaryValue(int column) const
{
    const SummaryKind kind = Summary(column);
    if (kind == SummaryKind::None)
        return std::nullopt;
    int count = 0;
    int numbers = 0;
    double sum = 0;
    double minimum = 0;
    double maximum = 0;
    const int rows = m_proxy->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QVariant value = m_proxy->index(row, column).data(m_valueRole);
        if (!value.isValid() || value.isNull())
            continue;
        ++count;
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            continue;
        minimum = numbers == 0 ? number : std::min(minimum, number);
        maximum = numbers == 0 ? number : std::max(maximum, number);
        sum += number;
        ++numbers;
    }
    switch (kind) {
    case SummaryKind::Count:
        return count;
    case SummaryKind::Sum:
        return numbers ? std::optional<double>(sum) : std::nullopt;
    case SummaryKind::Min:
        return numbers ? std::optional<double>(minimum) : std::nullopt;
    case SummaryKind::Max:
        return numbers ? std::optional<double>(maximum) : std::nullopt;
    case SummaryKind::Average:
        return numbers ? std::optional<double>(sum / numbers) : std::nullopt;
    case SummaryKind::None:
        break;
    }
    return std::nullopt;
}

QString DataGrid::SummaryText(int column) const
{
    const std::optional<double> value = SummaryValue(column);
    if (!value)
        return QString();
    const SummaryKind kind = Summary(column);
    if (m_formatter) {
        const QString text = m_formatter(column, kind, *value);
        if (!text.isNull())
            return text;
    }
    return DefaultSummaryText(kind, *value);
}

void DataGrid::SetSummaryFormatter(SummaryFormatter formatter)
{
    m_formatter = std::move(formatter);
    UpdateSummaries();
}

void DataGrid::SetFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
}

bool DataGrid::IsFooterVisible() const
{
    return !m_footer->isHidden();
}

void DataGrid::SetEmptyText(const QString &text)
{
    m_emptyText = text;
    m_view->viewport()->update();
}

QString DataGrid::EmptyText() const
{
    return m_emptyText.value_or(g_defaultEmptyText);
}

void DataGrid::SetDefaultEmptyText(const QString &text)
{
    g_defaultEmptyText = text;
}

QString DataGrid::DefaultEmptyText()
{
    return g_defaultEmptyText;
}

void DataGrid::SetPopupMenu(QMenu *menu)
{
    m_popupMenu = menu;
}

void DataGrid::SetEditable(bool editable)
{
    m_view->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                             | QAbstractItemView::AnyKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
}

void DataGrid::SetRowSelect(bool rowSelect)
{
    m_view->setSelectionBehavior(rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void DataGrid::SetGridLines(GridLines lines)
{
    m_view->setShowGrid(lines == GridLines::Both);
    static_cast<GridTableView *>(m_view)->horizontalLinesOnly = lines == GridLines::Horizontal;
    m_view->viewport()->update();
}

void DataGrid::SetColumnAutoWidth(bool autoWidth)
{
    m_autoWidth = autoWidth;
    m_view->setHorizontalScrollBarPolicy(autoWidth ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    ApplyAutoWidth();
}

void DataGrid::SetCustomization(bool allowed)
{
    m_customization = allowed;
    m_view->horizontalHeader()->setSectionsMovable(allowed);
}

void DataGrid::SetSortingEnabled(bool enabled)
{
    m_view->setSortingEnabled(enabled);
    if (!enabled)
        m_proxy->sort(-1);
}

void DataGrid::SortByColumn(int column, Qt::SortOrder order)
{
    m_view->sortByColumn(column, order);
    if (column < 0)
        m_proxy->sort(-1);
}

void DataGrid::SetColumnVisible(int column, bool visible)
{
    m_view->setColumnHidden(column, !visible);
    ApplyAutoWidth();
    m_footer->update();
}

bool DataGrid::IsColumnVisible(int column) const
{
    return !m_view->isColumnHidden(column);
}

void DataGrid::SetColumnWidth(int column, int width)
{
    m_designWidths.insert(column, width);
    if (m_autoWidth)
        ApplyAutoWidth();
    else
        m_view->setColumnWidth(column, width);
}

int DataGrid::ColumnWidth(int column) const
{
    if (m_autoWidth && m_designWidths.contains(column))
        return m_designWidths.value(column);
    return m_view->columnWidth(column);
}

QString DataGrid::ColumnName(int column) const
{
    const QVariant name = m_proxy->headerData(column, Qt::Horizontal, ColumnNameRole);
    if (name.isValid() && !name.toString().isEmpty())
        return name.toString();
    return m_proxy->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

int DataGrid::ColumnByName(const QString &name) const
{
    for (int column = 0; column < m_proxy->columnCount(); ++column) {
        if (ColumnName(column) == name)
            return column;
    }
    return -1;
}

QJsonObject DataGrid::LayoutObject(const QString &revision) const
{
    const QHeaderView *header = m_view->horizontalHeader();
    QJsonArray columns;
    for (int column = 0; column < m_proxy->columnCount(); ++column) {
        QJsonObject entry;
        entry.insert(QStringLiteral("name"), ColumnName(column));
        entry.insert(QStringLiteral("visible"), IsColumnVisible(column));
        entry.insert(QStringLiteral("width"), ColumnWidth(column));
        entry.insert(QStringLiteral("position"), header->visualIndex(column));
        entry.insert(QStringLiteral("summary"), QString::fromLatin1(SummaryName(Summary(column))));
        columns.append(entry);
    }
    QJsonObject layout;
    layout.insert(QStringLiteral("revision"), revision);
    layout.insert(QStringLiteral("columns"), columns);
    const int sortColumn = header->sortIndicatorSection();
    if (m_view->isSortingEnabled() && sortColumn >= 0 && sortColumn < m_proxy->columnCount()
        && m_proxy->sortColumn() >= 0) {
        QJsonObject sort;
        sort.insert(QStringLiteral("column"), ColumnName(sortColumn));
        sort.insert(QStringLiteral("order"), header->sortIndicatorOrder() == Qt::AscendingOrder
                                                 ? QStringLiteral("ascending")
                                                 : QStringLiteral("descending"));
        layout.insert(QStringLiteral("sort"), sort);
    }
    return layout;
}

QByteArray DataGrid::SaveLayout(const QString &revision) const
{
    return QJsonDocument(LayoutObject(revision)).toJson(QJsonDocument::Indented);
}

bool DataGrid::SaveLayoutToFile(const QString &fileName, const QString &revision, QString *error) const
{
    return WriteFileAtomically(fileName, SaveLayout(revision), error);
}

LayoutRestore DataGrid::RestoreLayoutFromFile(const QString &fileName, const QString &revision, QString *error)
{
    QFile file(fileName);
    if (!file.exists())
        return LayoutRestore::NoFile;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read the grid layout \"%1\": %2").arg(fileName, file.errorString());
        return LayoutRestore::Unreadable;
    }
    const LayoutRestore result = RestoreLayout(file.readAll(), revision, error);
    if (result == LayoutRestore::Unreadable && error)
        *error = QStringLiteral("The grid layout \"%1\" is damaged: %2").arg(fileName, *error);
    return result;
}

LayoutRestore DataGrid::RestoreLayout(const QByteArray &data, const QString &revision, QString *error)
{
    if (!m_defaultLayout)
        CaptureDefaultLayout();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                   : QStringLiteral("not a layout");
        return LayoutRestore::Unreadable;
    }
    const QJsonObject layout = document.object();
    const QString stored = layout.value(QStringLiteral("revision")).toString();
    if (!revision.isEmpty() && !stored.isEmpty() && stored.compare(revision, Qt::CaseInsensitive) != 0) {
        ResetLayout();
        return LayoutRestore::RevisionChanged;
    }
    if (!ApplyLayout(layout, error))
        return LayoutRestore::Unreadable;
    return LayoutRestore::Restored;
}

bool DataGrid::ApplyLayout(const QJsonObject &layout, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QJsonValue columnsValue = layout.value(QStringLiteral("columns"));
    if (!columnsValue.isArray())
        return fail(QStringLiteral("no column list"));
    struct Column {
        int column;
        bool visible;
        int width;
        int position;
        SummaryKind summary;
    };
    QList<Column> columns;
    for (const QJsonValue &value : columnsValue.toArray()) {
        const QJsonObject entry = value.toObject();
        const QJsonValue name = entry.value(QStringLiteral("name"));
        const QJsonValue width = entry.value(QStringLiteral("width"));
        const QJsonValue position = entry.value(QStringLiteral("position"));
        const std::optional<SummaryKind> summary
            = SummaryFromName(entry.value(QStringLiteral("summary")).toString(QStringLiteral("none")));
        if (!value.isObject() || !name.isString() || !entry.value(QStringLiteral("visible")).isBool()
            || !width.isDouble() || width.toInt() < 0 || !position.isDouble() || !summary)
            return fail(QStringLiteral("a column entry is incomplete"));
        const int column = ColumnByName(name.toString());
        if (column < 0)
            continue;  // a column the grid no longer has
        columns.append({column, entry.value(QStringLiteral("visible")).toBool(), width.toInt(), position.toInt(),
                        *summary});
    }
    std::optional<std::pair<int, Qt::SortOrder>> sort;
    if (layout.contains(QStringLiteral("sort"))) {
        const QJsonObject sortObject = layout.value(QStringLiteral("sort")).toObject();
        const int column = ColumnByName(sortObject.value(QStringLiteral("column")).toString());
        if (column >= 0)
            sort = {column, sortObject.value(QStringLiteral("order")).toString() == QLatin1String("descending")
                                ? Qt::DescendingOrder
                                : Qt::AscendingOrder};
    }

    QHeaderView *header = m_view->horizontalHeader();
    std::sort(columns.begin(), columns.end(), [](const Column &a, const Column &b) { return a.position < b.position; });
    int visual = 0;
    for (const Column &column : std::as_const(columns)) {
        header->moveSection(header->visualIndex(column.column), qMin(visual++, header->count() - 1));
        m_view->setColumnHidden(column.column, !column.visible);
        m_designWidths.insert(column.column, column.width);
        if (!m_autoWidth)
            m_view->setColumnWidth(column.column, column.width);
        if (column.summary == SummaryKind::None)
            m_summaries.remove(column.column);
        else
            m_summaries.insert(column.column, column.summary);
    }
    if (sort)
        m_view->sortByColumn(sort->first, sort->second);
    else
        SortByColumn(-1, Qt::AscendingOrder);
    ApplyAutoWidth();
    UpdateSummaries();
    return true;
}

void DataGrid::CaptureDefaultLayout()
{
    m_defaultLayout = LayoutObject(QString());
}

void DataGrid::ResetLayout()
{
    if (m_defaultLayout)
        ApplyLayout(*m_defaultLayout, nullptr);
}

void DataGrid::ScheduleSummaries()
{
    if (m_summariesPending)
        return;
    m_summariesPending = true;
    QTimer::singleShot(0, this, [this] { UpdateSummaries(); });
    m_view->viewport()->update();
}

void DataGrid::UpdateSummaries()
{
    m_summariesPending = false;
    m_footer->ClearTexts();
    for (auto it = m_summaries.cbegin(); it != m_summaries.cend(); ++it)
        m_footer->SetCellText(it.key(), SummaryText(it.key()));
}

void DataGrid::ApplyAutoWidth()
{
    if (!m_autoWidth)
        return;
    QHeaderView *header = m_view->horizontalHeader();
    QList<int> visible;
    double total = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        if (!m_designWidths.contains(column))
            m_designWidths.insert(column, header->sectionSize(column));
        visible << column;
        total += qMax(1, m_designWidths.value(column));
    }
    const int available = m_view->viewport()->width();
    if (visible.isEmpty() || available <= 0)
        return;
    header->setProperty("autoSizing", true);
    int used = 0;
    for (int i = 0; i < visible.size(); ++i) {
        const int column = visible.at(i);
        const int width = i == visible.size() - 1
                              ? available - used
                              : int(available * qMax(1, m_designWidths.value(column)) / total);
        header->resizeSection(column, qMax(header->minimumSectionSize(), width));
        used += width;
    }
    header->setProperty("autoSizing", false);
}

void DataGrid::ShowHeaderMenu(const QPoint &position)
{
    if (!m_customization)
        return;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int column = 0; column < m_proxy->columnCount(); ++column) {
        QAction *action = menu->addAction(ColumnName(column));
        action->setCheckable(true);
        action->setChecked(IsColumnVisible(column));
        connect(action, &QAction::toggled, this, [this, column](bool on) { SetColumnVisible(column, on); });
    }
    menu->popup(m_view->horizontalHeader()->mapToGlobal(position));
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, [this] { ApplyAutoWidth(); });
    if ((watched == m_view || watched == m_view->viewport()) && event->type() == QEvent::ContextMenu) {
        const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        emit PopupMenuRequested(menuEvent->globalPos());
        if (m_popupMenu)
            m_popupMenu->popup(menuEvent->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace korv
