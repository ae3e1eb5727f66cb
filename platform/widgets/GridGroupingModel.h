#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>

namespace korv {

// A flat table over a (sorted) source model that puts group rows before the
// rows of each group, nested for each grouped column. Without grouped columns
// it passes the source through row for row. Group rows have no display data
// of their own; they answer GroupRowRole and the Group* roles and are not
// selectable. Groups start collapsed.
class GridGroupingModel : public QAbstractItemModel {
    Q_OBJECT

public:
    static constexpr int GroupRowRole = Qt::UserRole + 0x4700;
    static constexpr int GroupTextRole = GroupRowRole + 1;
    static constexpr int GroupLevelRole = GroupRowRole + 2;
    static constexpr int GroupExpandedRole = GroupRowRole + 3;
    static constexpr int GroupCountRole = GroupRowRole + 4;

    explicit GridGroupingModel(QObject *parent = nullptr);

    void SetSourceModel(QAbstractItemModel *source);
    QAbstractItemModel *SourceModel() const { return m_source; }
    // The role whose values make the groups (display unless set).
    void SetValueRole(int role);

    void SetGroupColumns(const QList<int> &columns);
    QList<int> GroupColumns() const { return m_groupColumns; }
    bool IsGrouped() const { return !m_groupColumns.isEmpty(); }

    bool IsGroupRow(int row) const;
    // The source row of a data row; -1 for a group row.
    int SourceRowOf(int row) const;
    // The row that shows a source row; -1 while its group is collapsed.
    int RowOfSource(int sourceRow) const;
    // How many data rows are shown above a data row; -1 for a group row.
    int DataRowOf(int row) const;
    QModelIndex mapToSource(const QModelIndex &index) const;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const;

    bool IsExpanded(int row) const;
    // Recursive expanding opens every group inside the row's group too.
    void SetExpanded(int row, bool expanded, bool recursive = false);
    // Opens or closes every group, nested ones included, in one change;
    // within a change, every group it ends with.
    void SetAllExpanded(bool expanded);
    // The keys of the open groups, to open the same ones again later.
    QSet<QString> ExpandedGroups() const { return m_expanded; }
    void SetExpandedGroups(const QSet<QString> &keys);

    // Source changes while the caller batches them rebuild the rows once.
    void BeginChange();
    void EndChange();
    bool IsChanging() const { return m_changeDepth > 0; }
    // Within the caller's change, works out now the rows it ends with,
    // asking `goesOn` every few hundred rows or groups, so that grouping
    // many rows lets the user be heard. False, with nothing kept, once
    // goesOn says stop. The change ends with these rows unless anything
    // changes before it ends.
    bool PrepareRows(const std::function<bool()> &goesOn);
    // Ends the caller's change with the rows it began with, the caller
    // having put the source back as it was (the same rows in the same
    // order): no grouping, and the open groups, the current row and the
    // selection stay.
    void EndChangeAsBefore();

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Entry {
        int sourceRow = -1;  // -1 for a group row
        int level = 0;
        int count = 0;
        int dataRow = -1;  // shown data rows above this one; -1 for a group row
        QString key;  // the group's path
        QString text; // the group's value as its cells show it
    };
    // The rows while grouped, with what makes them.
    struct Rows {
        QList<Entry> entries;
        QList<int> rowOfSource;      // source row -> row
        QStringList allGroupKeys;    // every group, collapsed ones included
        QSet<QString> expanded;
    };
    class Steps;
    struct Saved {
        QPersistentModelIndex source;
        QString groupKey;
        int column = 0;
    };

    void Rebuild();
    void DropGoneGroupColumns();
    std::optional<Rows> Arranged(Steps *steps) const;
    bool Build(std::span<const int> rows, int level, const QString &parentKey, bool visible, Rows &out,
               Steps *steps) const;
    void Install(Rows rows);
    void OutdatePrepared();
    QString GroupText(const Entry &entry) const;
    void ChangeExpanded(const QStringList &keys, bool expanded);
    void ConnectSource();

    void SourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void SourceRowsAboutToBeInserted(const QModelIndex &parent, int first, int last);
    void SourceRowsInserted();
    void SourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void SourceRowsRemoved();

    QPointer<QAbstractItemModel> m_source;
    QList<QMetaObject::Connection> m_connections;
    int m_valueRole = Qt::DisplayRole;
    QList<int> m_groupColumns;
    QList<Entry> m_entries;        // the rows while grouped
    QList<int> m_rowOfSource;      // source row -> row, while grouped
    QStringList m_allGroupKeys;    // every group, collapsed ones included
    QSet<QString> m_expanded;
    std::optional<Rows> m_prepared; // the rows the change under way ends with
    quint64 m_outdated = 0;         // counts what outdates prepared rows
    int m_changeDepth = 0;
    // Every group opens or closes as the change under way ends.
    enum class AllGoing { AsTheyAre, Expanded, Collapsed } m_allGoing = AllGoing::AsTheyAre;
    bool m_forwarding = false;     // a row insert or removal passed through
    QModelIndexList m_savedIndexes;
    QList<Saved> m_saved;
};

} // namespace korv
