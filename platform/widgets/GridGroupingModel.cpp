/*
 * Shows a table source as one flat list in which group rows stand above the source rows they hold;
 * while nothing is grouped, rows map one to one. Most changes run between BeginChange, which
 * remembers the persistent indexes by source row or group key, and EndChange, which puts new rows
 * in place and maps the indexes back. The rows come from the recursive Build, reached through
 * Arranged either at once from Rebuild or ahead of time, in stoppable steps, from PrepareRows.
 * Install is the one place where a finished build replaces the current rows. Resets and, while
 * ungrouped, plain row insertions and removals are passed on as such.
 */
#include "GridGroupingModel.h"

#include <QCollator>
#include <QHash>
#include <QScopeGuard>
#include <QSortFilterProxyModel>

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

namespace korv {
namespace {

// A key is the parent's key, this separator and the value's text, so group B within group A is
// separator, A, separator, B. Each key starts with the separator and is never empty, even for a
// blank value; EndChange relies on that to tell saved group rows from data rows.
const QChar KeySeparator(0x1F);

// A group's value with what its comparisons need, worked out once: the
// order of many groups takes many comparisons each.
struct GroupValue {
    // `asText`: the value as a text.
    GroupValue(const QVariant &value, const QString &asText, const QCollator &collator) : value(value)
    {
        // Values that are not strings are always tried as numbers. A text such as "12 kg" passes
        // the quick check but fails to convert, so it is ordered as text.
        if (value.typeId() != QMetaType::QString || CanBeNumber(asText))
            number = value.toDouble(&isNumber);
        // The sort key is made just for values that are not numbers, so a missing key means the
        // value is a number.
        if (!isNumber)
            text.emplace(collator.sortKey(asText));
    }
    // Whether a text may read as a number at all (digits, a sign or point,
    // "inf" or "nan" after any blanks): the others are not parsed.
    static bool CanBeNumber(const QString &text)
    {
        for (const QChar c : text) {
            if (c.isSpace())
                continue;
            return c.isDigit() || c == u'+' || c == u'-' || c == u'.' || c.toLower() == u'i' || c.toLower() == u'n';
        }
        // Empty and all-blank texts end here and are ordered as text.
        return false;
    }
    QVariant value;
    double number = 0;
    bool isNumber = false;
    std::optional<QCollatorSortKey> text;   // the locale's order of its text
};

// Numbers compare as numbers, other typed values by their type, the rest as
// text in the locale's order.
int CompareGroupValues(const GroupValue &a, const GroupValue &b)
{
    if (a.isNumber && b.isNumber)
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    const QVariant &x = a.value, &y = b.value;
    // Two dates, for example, compare as dates here. Strings are kept out, since QVariant would
    // not compare them in the locale's order; values without an order between them fall through to
    // their texts.
    if (x.typeId() == y.typeId() && x.typeId() != QMetaType::QString) {
        const QPartialOrdering order = QVariant::compare(x, y);
        if (order != QPartialOrdering::Unordered)
            return order == QPartialOrdering::Less ? -1 : (order == QPartialOrdering::Greater ? 1 : 0);
    }
    if (a.text && b.text)
        return a.text->compare(*b.text);
    // Reached when just one of the two is a number, because that one has no sort key.
    return QString::localeAwareCompare(x.toString(), y.toString());
}

} // namespace

GridGroupingModel::GridGroupingModel(QObject *parent) : QAbstractItemModel(parent) {}

void GridGroupingModel::SetSourceModel(QAbstractItemModel *source)
{
    // A reset, not a layout change: rows of the old source have no counterpart in the new one, so
    // persistent indexes are given up.
    beginResetModel();
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_source = source;
    ConnectSource();
    Rebuild();
    endResetModel();
}

// Turns the source's change signals into this model's own. The "about to" signals matter as much
// as the later ones: BeginChange must read the old entries while their source row numbers still
// hold.
void GridGroupingModel::ConnectSource()
{
    if (!m_source)
        return;
    QAbstractItemModel *source = m_source;
    m_connections << connect(source, &QAbstractItemModel::dataChanged, this, &GridGroupingModel::SourceDataChanged)
                  << connect(source, &QAbstractItemModel::headerDataChanged, this,
                             &QAbstractItemModel::headerDataChanged)
                  << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                             &GridGroupingModel::SourceRowsAboutToBeInserted)
                  << connect(source, &QAbstractItemModel::rowsInserted, this, &GridGroupingModel::SourceRowsInserted)
                  << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                             &GridGroupingModel::SourceRowsAboutToBeRemoved)
                  << connect(source, &QAbstractItemModel::rowsRemoved, this, &GridGroupingModel::SourceRowsRemoved)
                  << connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, [this] { BeginChange(); })
                  << connect(source, &QAbstractItemModel::rowsMoved, this, [this] { EndChange(); })
                  << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { BeginChange(); })
                  << connect(source, &QAbstractItemModel::layoutChanged, this, [this] { EndChange(); })
                  // A reset inside a change the caller holds is one more part
                  // of it: the rows are built once, when it ends.
                  << connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
                             [this] {
                                 OutdatePrepared();
                                 if (m_changeDepth == 0)
                                     beginResetModel();
                             })
                  << connect(source, &QAbstractItemModel::modelReset, this,
                             [this] {
                                 // The matching handler opened no reset in this case, so none may
                                 // be closed here.
                                 if (m_changeDepth > 0)
                                     return;
                                 Rebuild();
                                 endResetModel();
                             })
                  << connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this,
                             [this](const QModelIndex &parent, int first, int last) {
                                 // Columns below a source item are ignored, as this model shows
                                 // the top level alone.
                                 if (!parent.isValid())
                                     beginInsertColumns(QModelIndex(), first, last);
                             })
                  << connect(source, &QAbstractItemModel::columnsInserted, this,
                             [this](const QModelIndex &parent, int first, int last) {
                                 if (parent.isValid())
                                     return;
                                 // The groups stay on their columns; only their numbers move.
                                 for (int &column : m_groupColumns) {
                                     // With groups on columns 1 and 3, inserting two columns at 2
                                     // leaves 1 alone and turns 3 into 5.
                                     if (column >= first)
                                         column += last - first + 1;
                                 }
                                 endInsertColumns();
                             })
                  << connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this,
                             [this](const QModelIndex &parent, int first, int last) {
                                 if (!parent.isValid())
                                     beginRemoveColumns(QModelIndex(), first, last);
                             })
                  << connect(source, &QAbstractItemModel::columnsRemoved, this,
                             [this](const QModelIndex &parent, int first, int last) {
                                 if (parent.isValid())
                                     return;
                                 QList<int> columns;
                                 for (int column : std::as_const(m_groupColumns)) {
                                     // With groups on 1, 3 and 5, removing columns 2 to 3 keeps 1,
                                     // drops 3 and turns 5 into 3.
                                     if (column < first)
                                         columns << column;
                                     else if (column > last)
                                         columns << column - (last - first + 1);
                                 }
                                 // The removal has to be closed first, because SetGroupColumns
                                 // opens a layout change of its own, which must not start inside
                                 // it.
                                 endRemoveColumns();
                                 // A grouped column that went takes its group rows with
                                 // it, which changes the rows.
                                 if (columns != m_groupColumns)
                                     SetGroupColumns(columns);
                             })
                  << connect(source, &QAbstractItemModel::columnsAboutToBeMoved, this, [this] { beginResetModel(); })
                  << connect(source, &QAbstractItemModel::columnsMoved, this, [this] {
                         Rebuild();
                         endResetModel();
                     });
}

void GridGroupingModel::SetValueRole(int role)
{
    // Groups are told apart and ordered by the value under this role, so a new role means new
    // groups. Their shown text still comes from the display role.
    BeginChange();
    m_valueRole = role;
    EndChange();
}

void GridGroupingModel::SetGroupColumns(const QList<int> &columns)
{
    BeginChange();
    m_groupColumns = columns;
    EndChange();
}

bool GridGroupingModel::IsGroupRow(int row) const
{
    // A negative source row is what marks an entry as a group row.
    return IsGrouped() && row >= 0 && row < m_entries.size() && m_entries.at(row).sourceRow < 0;
}

int GridGroupingModel::SourceRowOf(int row) const
{
    if (!IsGrouped())
        return m_source && row >= 0 && row < m_source->rowCount() ? row : -1;
    return row >= 0 && row < m_entries.size() ? m_entries.at(row).sourceRow : -1;
}

int GridGroupingModel::RowOfSource(int sourceRow) const
{
    if (!IsGrouped())
        return m_source && sourceRow >= 0 && sourceRow < m_source->rowCount() ? sourceRow : -1;
    // Also -1 for a row inside a collapsed group: Build records a position just for the rows it
    // shows.
    return m_rowOfSource.value(sourceRow, -1);
}

int GridGroupingModel::DataRowOf(int row) const
{
    if (!IsGrouped())
        return SourceRowOf(row);
    return row >= 0 && row < m_entries.size() ? m_entries.at(row).dataRow : -1;
}

QModelIndex GridGroupingModel::mapToSource(const QModelIndex &index) const
{
    if (!m_source || !index.isValid() || index.model() != this)
        return QModelIndex();
    const int sourceRow = SourceRowOf(index.row());
    // Group rows have no source index, so callers such as setData get an invalid one for them.
    return sourceRow < 0 ? QModelIndex() : m_source->index(sourceRow, index.column());
}

QModelIndex GridGroupingModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.model() != m_source || sourceIndex.parent().isValid())
        return QModelIndex();
    const int row = RowOfSource(sourceIndex.row());
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

bool GridGroupingModel::IsExpanded(int row) const
{
    return IsGroupRow(row) && m_expanded.contains(m_entries.at(row).key);
}

// Works on keys, not rows, since opening or closing a group shifts the rows below it. With
// recursive set, the groups beneath it follow, including those currently hidden, as m_allGroupKeys
// lists groups at every level whether shown or not.
void GridGroupingModel::SetExpanded(int row, bool expanded, bool recursive)
{
    if (!IsGroupRow(row))
        return;
    const QString key = m_entries.at(row).key;
    QStringList keys{key};
    if (recursive) {
        // The separator at the end keeps the prefix of group A from also matching its neighbour
        // AB.
        const QString prefix = key + KeySeparator;
        for (const QString &other : std::as_const(m_allGroupKeys)) {
            if (other.startsWith(prefix))
                keys << other;
        }
    }
    ChangeExpanded(keys, expanded);
}

void GridGroupingModel::SetAllExpanded(bool expanded)
{
    // Within a change the groups are not known yet: every group it ends
    // with opens (or closes) as the rows are built.
    if (IsChanging()) {
        // Build applies this wish to each key it meets, and Install clears it once the rows are in
        // place. Rows prepared earlier were built without it and must go.
        m_allGoing = expanded ? AllGoing::Expanded : AllGoing::Collapsed;
        OutdatePrepared();
        return;
    }
    ChangeExpanded(m_allGroupKeys, expanded);
}

void GridGroupingModel::SetExpandedGroups(const QSet<QString> &keys)
{
    if (keys == m_expanded)
        return;
    BeginChange();
    // Keys with no group at present stay in the set, so such a group is open as soon as it
    // appears.
    m_expanded = keys;
    EndChange();
}

void GridGroupingModel::ChangeExpanded(const QStringList &keys, bool expanded)
{
    // Groups already as asked change no rows: no rebuild.
    const bool changes = std::any_of(keys.cbegin(), keys.cend(),
                                     [&](const QString &key) { return m_expanded.contains(key) != expanded; });
    if (!changes)
        return;
    BeginChange();
    for (const QString &key : keys) {
        if (expanded)
            m_expanded.insert(key);
        else
            m_expanded.remove(key);
    }
    EndChange();
}

// Opens a change and must be paired with EndChange or EndChangeAsBefore. Calls may nest: the
// outermost one alone announces the layout change and saves the indexes, while inner ones just
// raise the depth.
void GridGroupingModel::BeginChange()
{
    // Rows worked out before are not those the change ends with now.
    OutdatePrepared();
    if (m_changeDepth++ > 0)
        return;
    // Comes before the indexes are listed, so that those a view creates in response are saved as
    // well.
    emit layoutAboutToBeChanged();
    m_savedIndexes = persistentIndexList();
    m_saved.clear();
    for (const QModelIndex &index : std::as_const(m_savedIndexes)) {
        Saved saved;
        saved.column = index.column();
        if (IsGroupRow(index.row())) {
            saved.groupKey = m_entries.at(index.row()).key;
        } else {
            const int sourceRow = SourceRowOf(index.row());
            // Column 0 will do for the source index, since it serves to find the row again; the
            // index's own column is kept apart.
            if (sourceRow >= 0)
                saved.source = m_source->index(sourceRow, 0);
        }
        m_saved << saved;
    }
}

// Closes a change. The outermost call puts the new rows in place first, because index() and
// RowOfSource, used below to move the indexes, answer from the current entries.
void GridGroupingModel::EndChange()
{
    if (m_changeDepth == 0) {
        // A source that changed its layout without saying so beforehand.
        emit layoutAboutToBeChanged();
        Rebuild();
        emit layoutChanged();
        return;
    }
    // An inner end leaves the work to the outermost one, so several changes cost one build.
    if (--m_changeDepth > 0)
        return;
    // Prepared rows still here have not been outdated by anything since, so the build is saved.
    if (m_prepared)
        Install(std::move(*m_prepared));
    else
        Rebuild();
    // Group rows are found by their keys, indexed only when one is asked for.
    std::optional<QHash<QString, int>> groupRows;
    const auto groupRow = [this, &groupRows](const QString &key) {
        if (!groupRows) {
            groupRows.emplace();
            for (int row = 0; row < m_entries.size(); ++row) {
                if (m_entries.at(row).sourceRow < 0)
                    groupRows->insert(m_entries.at(row).key, row);
            }
        }
        return groupRows->value(key, -1);
    };
    QModelIndexList moved;
    for (const Saved &saved : std::as_const(m_saved)) {
        int row = -1;
        if (!saved.groupKey.isEmpty())
            row = groupRow(saved.groupKey);
        else if (saved.source.isValid())
            row = RowOfSource(saved.source.row());
        // A row that is gone, or now lies in a collapsed group, gives an invalid index. It is
        // still added, because the old and new lists are matched by position.
        moved << (row >= 0 ? index(row, saved.column) : QModelIndex());
    }
    changePersistentIndexList(m_savedIndexes, moved);
    m_savedIndexes.clear();
    m_saved.clear();
    emit layoutChanged();
}

// Ends a change after which every row shows what it did before, without building anything. The
// caller answers for that: just the number of source rows is checked here, not their order or
// values.
void GridGroupingModel::EndChangeAsBefore()
{
    m_prepared.reset();
    m_allGoing = AllGoing::AsTheyAre;
    // Within an outer change, or with a source of other rows, the rows are
    // built when the change ends.
    const int sourceRows = m_source ? m_source->rowCount() : 0;
    // While grouped, m_rowOfSource has one slot for each source row, hidden ones included, so a
    // different size means rows came or went. Ungrouped rows map straight to the source and need
    // no such check.
    if (m_changeDepth != 1 || (IsGrouped() && m_rowOfSource.size() != sourceRows)) {
        EndChange();
        return;
    }
    m_changeDepth = 0;
    // Every row shows what it showed: the indexes stay where they are.
    m_savedIndexes.clear();
    m_saved.clear();
    emit layoutChanged();
}

// Counts the work of a build and asks the caller's goesOn every so often.
class GridGroupingModel::Steps {
public:
    // Keeps a reference, so the function passed in has to outlive this object.
    explicit Steps(const std::function<bool()> &goesOn) : m_goesOn(goesOn) {}
    // False once goesOn said stop.
    bool Done(int work = 1)
    {
        // 256 calls with a work of 1 lead to one question to goesOn, while a single call with 512
        // asks right away.
        m_work += work;
        if (m_work < Every)
            return true;
        m_work = 0;
        return m_goesOn();
    }

private:
    static constexpr int Every = 256;
    const std::function<bool()> &m_goesOn;
    int m_work = 0;
};

namespace {

bool StepsGoOn(auto *steps, int work = 1)
{
    // Without steps the answer is always to go on, which lets Rebuild share this code and run to
    // its end.
    return !steps || steps->Done(work);
}

// A stable sort made in parts, the steps asked between them: blocks sorted
// on their own, then merged pairwise. False once a step says stop.
template <class Less, class TSteps> bool SortInSteps(std::vector<int> &items, Less less, TSteps *steps)
{
    if (!steps) {
        std::stable_sort(items.begin(), items.end(), less);
        return true;
    }
    constexpr std::ptrdiff_t Block = 512;
    const auto n = std::ptrdiff_t(items.size());
    const auto at = [&items](std::ptrdiff_t i) { return items.begin() + i; };
    // 1300 items make blocks of 512, 512 and 276. The first round merges the first two into 1024,
    // the second merges the 276 into them.
    for (std::ptrdiff_t first = 0; first < n; first += Block) {
        std::stable_sort(at(first), at(std::min(n, first + Block)), less);
        if (!steps->Done(int(Block)))
            return false;
    }
    for (std::ptrdiff_t width = Block; width < n; width *= 2) {
        // A last run without a partner is skipped; it is already sorted and gets merged in a
        // later, wider round.
        for (std::ptrdiff_t first = 0; first + width < n; first += 2 * width) {
            const std::ptrdiff_t last = std::min(n, first + 2 * width);
            // Keeps equal items of the left run before those of the right, so the whole sort stays
            // as stable as its blocks.
            std::inplace_merge(at(first), at(first + width), at(last), less);
            if (!steps->Done(int(last - first) / 4))
                return false;
        }
    }
    return true;
}

} // namespace

void GridGroupingModel::Rebuild()
{
    DropGoneGroupColumns();
    // Arranged gives nothing only when its steps say stop; with none passed there is always a
    // result to take.
    Install(*Arranged(nullptr));
}

void GridGroupingModel::DropGoneGroupColumns()
{
    // Must run before a build, which reads the source at each of these columns. Arranged is const
    // and cannot drop them itself.
    if (m_source)
        m_groupColumns.removeIf([this](int column) { return column < 0 || column >= m_source->columnCount(); });
}

// Works out the complete rows in a separate object and leaves the model as it is, so a stopped or
// outdated build can simply be thrown away. Ungrouped, the result holds just the expanded keys, as
// rows then map straight to the source.
std::optional<GridGroupingModel::Rows> GridGroupingModel::Arranged(Steps *steps) const
{
    Rows out;
    out.expanded = m_expanded;
    if (!m_source || !IsGrouped())
        return out;
    const int count = m_source->rowCount();
    // Every source row starts as hidden; Build fills in the position of those it shows.
    out.rowOfSource.fill(-1, count);
    std::vector<int> rows(static_cast<std::size_t>(count));
    std::iota(rows.begin(), rows.end(), 0);
    if (!Build(rows, 0, QString(), true, out, steps))
        return std::nullopt;
    // Numbers the data rows alone: in group, row, row, group, row the data rows get 0, 1 and 2.
    int dataRow = 0;
    for (Entry &entry : out.entries) {
        if (entry.sourceRow >= 0)
            entry.dataRow = dataRow++;
    }
    return out;
}

// Replaces the entries, the row map and the keys together, since each refers to the others. The
// rows are taken by value: EndChange moves the prepared ones into the parameter, so clearing
// m_prepared first loses nothing.
void GridGroupingModel::Install(Rows rows)
{
    m_prepared.reset();
    // The wish is already worked into rows.expanded; left set, it would override the user's groups
    // at the next build.
    m_allGoing = AllGoing::AsTheyAre;
    m_entries = std::move(rows.entries);
    m_rowOfSource = std::move(rows.rowOfSource);
    m_allGroupKeys = std::move(rows.allGroupKeys);
    m_expanded = std::move(rows.expanded);
}

// Builds the rows for the coming EndChange in advance and returns false when goesOn stops it. It
// is of use inside an open change, because BeginChange discards whatever was prepared before. True
// does not promise that rows were kept; if not, EndChange builds them.
bool GridGroupingModel::PrepareRows(const std::function<bool()> &goesOn)
{
    m_prepared.reset();
    DropGoneGroupColumns();
    // A change while the user was heard outdates what was worked out: the
    // change then builds its rows when it ends.
    const quint64 outdated = m_outdated;
    Steps steps(goesOn);
    std::optional<Rows> rows = Arranged(&steps);
    if (!rows)
        return false;
    if (outdated == m_outdated)
        m_prepared = std::move(rows);
    return true;
}

void GridGroupingModel::OutdatePrepared()
{
    m_prepared.reset();
    // The reset alone would miss a change made while PrepareRows is still building, when there is
    // nothing stored yet; the count lets it notice.
    ++m_outdated;
}

// Adds one level of groups for the given source rows, then calls itself for the rows of each
// group. Rows are gathered by value in one pass, laid out group after group, and written out in
// the groups' sorted order. The level must be a valid position in m_groupColumns. With visible
// false no entries are added, but the keys are still collected. Returns false as soon as the steps
// say stop, leaving out unfinished.
bool GridGroupingModel::Build(std::span<const int> rows, int level, const QString &parentKey, bool visible,
                              Rows &out, Steps *steps) const
{
    struct Group {
        GroupValue value;
        QString valueText;
        QString text;
        int count = 0;
    };
    const int column = m_groupColumns.at(level);
    std::vector<Group> groups;
    groups.reserve(rows.size());
    std::vector<int> groupOfRow(rows.size());
    QHash<QString, int> groupOfValue;
    groupOfValue.reserve(qsizetype(rows.size()));
    const QCollator collator;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QModelIndex index = m_source->index(rows[i], column);
        const QVariant value = index.data(m_valueRole);
        QString valueText = value.toString();
        // Rows belong together when their values read the same as text, so the number 1 and the
        // text "1" share a group. The first row met supplies the group's value and shown text.
        auto found = groupOfValue.constFind(valueText);
        if (found == groupOfValue.cend()) {
            found = groupOfValue.insert(valueText, int(groups.size()));
            // Made before valueText is moved into the group on the next line.
            GroupValue sorted(value, valueText, collator);
            groups.push_back({std::move(sorted), std::move(valueText), index.data(Qt::DisplayRole).toString()});
        }
        groupOfRow[i] = *found;
        ++groups[std::size_t(*found)].count;
        if (!StepsGoOn(steps))
            return false;
    }
    // Each group's rows in their order, one after the other.
    std::vector<int> firstOfGroup(groups.size() + 1, 0);
    // Groups of 2, 3 and 1 rows start at 0, 2 and 5; the extra last element, 6, is the total.
    for (std::size_t g = 0; g < groups.size(); ++g)
        firstOfGroup[g + 1] = firstOfGroup[g] + groups[g].count;
    std::vector<int> members(rows.size());
    {
        // The next free place of each group. Filling in the order of rows keeps the source's own
        // sorting within a group.
        std::vector<int> next(firstOfGroup.begin(), firstOfGroup.end() - 1);
        for (std::size_t i = 0; i < rows.size(); ++i)
            members[std::size_t(next[std::size_t(groupOfRow[i])]++)] = rows[i];
    }
    // Groups follow their value; the other way round while the grouped
    // column itself is sorted descending.
    const auto *sorter = qobject_cast<const QSortFilterProxyModel *>(m_source.data());
    const bool descending = sorter && sorter->sortColumn() == column && sorter->sortOrder() == Qt::DescendingOrder;
    // The groups stay where they are: their order is sorted, not they.
    std::vector<int> order(groups.size());
    std::iota(order.begin(), order.end(), 0);
    const bool sorted = SortInSteps(
        order,
        [&groups, descending](int a, int b) {
            // Descending swaps the test instead of reversing the result, so groups that compare
            // equal stay in order of first appearance either way.
            const int compared = CompareGroupValues(groups[std::size_t(a)].value, groups[std::size_t(b)].value);
            return descending ? compared > 0 : compared < 0;
        },
        steps);
    if (!sorted)
        return false;
    if (level == 0) {
        out.allGroupKeys.reserve(qsizetype(groups.size()));
        if (visible)
            out.entries.reserve(qsizetype(groups.size() + rows.size()));
    }
    for (const int next : order) {
        const Group &group = groups[std::size_t(next)];
        const QString key = parentKey + KeySeparator + group.valueText;
        out.allGroupKeys << key;
        // Applied to the copy in out before the key is looked up below, so the group already opens
        // or closes in this build.
        if (m_allGoing == AllGoing::Expanded)
            out.expanded.insert(key);
        else if (m_allGoing == AllGoing::Collapsed)
            out.expanded.remove(key);
        const bool expanded = out.expanded.contains(key);
        if (visible) {
            Entry entry;
            entry.level = level;
            entry.count = group.count;
            entry.key = key;
            entry.text = group.text;
            out.entries << entry;
        }
        // A view into members, which stays unchanged and alive until the recursive call returns.
        const std::span<const int> groupRows(members.data() + firstOfGroup[std::size_t(next)],
                                             std::size_t(group.count));
        // Goes down into collapsed groups too, or their subgroups would be missing from
        // m_allGroupKeys and out of reach for expanding everything.
        if (level + 1 < m_groupColumns.size()) {
            if (!Build(groupRows, level + 1, key, visible && expanded, out, steps))
                return false;
        } else if (visible && expanded) {
            for (int row : groupRows) {
                out.rowOfSource[row] = int(out.entries.size());
                Entry entry;
                entry.sourceRow = row;
                // One deeper than the innermost group, so data rows can be indented beneath it.
                entry.level = level + 1;
                out.entries << entry;
            }
        }
        if (!StepsGoOn(steps, 1 + group.count / 8))
            return false;
    }
    return true;
}

// Gives, for example, "City: Oslo (12)", where the count covers all source rows of the group,
// subgroups and hidden rows included.
QString GridGroupingModel::GroupText(const Entry &entry) const
{
    const QString caption = m_source && entry.level < m_groupColumns.size()
                                ? m_source->headerData(m_groupColumns.at(entry.level), Qt::Horizontal).toString()
                                : QString();
    return QStringLiteral("%1: %2 (%3)")
        .arg(caption, entry.text.isEmpty() ? QStringLiteral("(Blanks)") : entry.text)
        .arg(entry.count);
}

void GridGroupingModel::SourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                          const QList<int> &roles)
{
    if (topLeft.parent().isValid())
        return;
    if (!IsGrouped()) {
        emit dataChanged(index(topLeft.row(), topLeft.column()), index(bottomRight.row(), bottomRight.column()),
                         roles);
        return;
    }
    // A new value in a grouped column can move its row to another group, so the rows are built
    // again.
    const bool regroup = std::any_of(m_groupColumns.cbegin(), m_groupColumns.cend(), [&](int column) {
        return column >= topLeft.column() && column <= bottomRight.column();
    });
    if (regroup) {
        // An empty change is enough: new values leave the source's row numbers alone, so indexes
        // can still be saved from the old entries.
        BeginChange();
        EndChange();
    } else if (!m_entries.isEmpty()) {
        // Neighbouring source rows may be scattered over several groups, so the changed columns
        // are reported for the full height.
        emit dataChanged(index(0, topLeft.column()), index(int(m_entries.size()) - 1, bottomRight.column()), roles);
    }
}

void GridGroupingModel::SourceRowsAboutToBeInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    // Ungrouped rows match the source's, so the insertion is passed on as it is. Inside an open
    // change that would mix two kinds of notification, so it joins the change instead.
    if (!IsGrouped() && m_changeDepth == 0) {
        m_forwarding = true;
        beginInsertRows(QModelIndex(), first, last);
        return;
    }
    BeginChange();
}

void GridGroupingModel::SourceRowsInserted()
{
    // The flag, not the present grouping, decides which kind of change was opened and has to be
    // closed.
    if (m_forwarding) {
        m_forwarding = false;
        endInsertRows();
        return;
    }
    EndChange();
}

void GridGroupingModel::SourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    // Chosen as for insertions, with the same flag telling SourceRowsRemoved how to finish.
    if (!IsGrouped() && m_changeDepth == 0) {
        m_forwarding = true;
        beginRemoveRows(QModelIndex(), first, last);
        return;
    }
    BeginChange();
}

void GridGroupingModel::SourceRowsRemoved()
{
    if (m_forwarding) {
        m_forwarding = false;
        endRemoveRows();
        return;
    }
    EndChange();
}

QModelIndex GridGroupingModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex GridGroupingModel::parent(const QModelIndex &) const
{
    // Groups are not parents in the model's sense: the nesting is given by GroupLevelRole alone.
    return QModelIndex();
}

int GridGroupingModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_source)
        return 0;
    return IsGrouped() ? int(m_entries.size()) : m_source->rowCount();
}

int GridGroupingModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_source ? 0 : m_source->columnCount();
}

QVariant GridGroupingModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_source)
        return QVariant();
    if (IsGroupRow(index.row())) {
        const Entry &entry = m_entries.at(index.row());
        switch (role) {
        case GroupRowRole:
            return true;
        case GroupTextRole:
            return GroupText(entry);
        case GroupLevelRole:
            return entry.level;
        case GroupExpandedRole:
            return m_expanded.contains(entry.key);
        case GroupCountRole:
            return entry.count;
        default:
            // Even the display role gives nothing on a group row; its text has to be asked for
            // with GroupTextRole.
            return QVariant();
        }
    }
    if (role == GroupRowRole)
        return false;
    if (role == GroupLevelRole)
        return IsGrouped() ? m_entries.at(index.row()).level : 0;
    return mapToSource(index).data(role);
}

bool GridGroupingModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const QModelIndex source = mapToSource(index);
    // Group rows map to no source index, so an attempt to edit one returns false.
    return source.isValid() && m_source->setData(source, value, role);
}

QVariant GridGroupingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers belong to source rows, whose numbers no longer match the rows here once
    // groups stand between them.
    if (!m_source || (orientation == Qt::Vertical && IsGrouped()))
        return QVariant();
    return m_source->headerData(section, orientation, role);
}

Qt::ItemFlags GridGroupingModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Enabled but neither selectable nor editable.
    if (IsGroupRow(index.row()))
        return Qt::ItemIsEnabled;
    return m_source->flags(mapToSource(index));
}

void GridGroupingModel::sort(int column, Qt::SortOrder order)
{
    // The source does the sorting; the rows and the groups' direction here follow when it signals
    // its new layout.
    if (m_source)
        m_source->sort(column, order);
}

} // namespace korv
