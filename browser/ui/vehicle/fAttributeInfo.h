#pragma once

#include "fInfo.h"

#include <QPointer>
#include <QStringList>
#include <QTreeView>

#include <functional>
#include <memory>

class QLabel;
class QStandardItem;
class QStandardItemModel;

namespace korv {

class FlowPanel;
class TProductDetailsFrame;
class TSearchPanel;
class TTreeReportLink;
class TkxAttribute;
class TkxAttributeCategory;
class TkxAttributeCategoryList;
class TkxAttributeGroupList;
class TkxAttributeList;
class TkxProduct;

// The property grid of the attribute frame: heading rows spanning both
// columns and value rows with the editor of their kind on the focused row;
// Enter moves on to the next row, and the divider between the captions and
// the values can be dragged.
class TAttributeGrid : public QTreeView {
    Q_OBJECT

public:
    explicit TAttributeGrid(QWidget *parent = nullptr);
    // Closes the open editor without storing what it holds.
    void CancelEdit();

signals:
    // A mouse button came up in the grid (after a drag of the divider too).
    void MouseReleased(QMouseEvent *event);
    void Resized();

protected:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool OnDivider(const QPoint &position) const;
    bool m_dragging = false;
};

// "Vehicle": the current vehicle's installation data as a property grid of
// attribute categories, groups and values, with each group's products, a
// help panel, a product panel, a search bar and printing.
class TAttributeInfoFrame : public TInfoSheetFrame {
    Q_OBJECT

public:
    // What a row shows (column 0, KindRole) and its model object (ObjectRole).
    enum RowKind { PlainRow, CategoryRow, GroupRow, AttributeRow, ProductRow };
    static constexpr int KindRole = Qt::UserRole + 1;
    static constexpr int ObjectRole = Qt::UserRole + 2;
    // Column 1: the editor (TAttributeEditor), -1 for none.
    static constexpr int EditorRole = Qt::UserRole + 3;
    // Column 0 of a heading: whether it was added collapsed; whether it has
    // the top-level heading style.
    static constexpr int CollapsedRole = Qt::UserRole + 4;
    static constexpr int TopStyleRole = Qt::UserRole + 5;
    // Column 1: the value's text (a check box's too).
    static constexpr int ValueTextRole = Qt::UserRole + 6;
    // Column 0: a heading row (spanning both columns, no value).
    static constexpr int HeadingRole = Qt::UserRole + 7;
    static constexpr int WatermarkIndex = 15;
    static constexpr int CaptionPrintWidth = 360;

    explicit TAttributeInfoFrame(QWidget *parent = nullptr);
    ~TAttributeInfoFrame() override;

    // The information page's calls.
    void ShowNode(const TInfoNode &node) override;
    void PageActivated() override;
    void UpdateAppearance() override;
    void Print() override;
    bool CanPrint() override;
    void Search() override;
    bool CanSearch() override { return true; }
    void TranslateSelection() override;
    bool CanTranslate() override;
    void SetHideBlankValues(bool hide) override { m_hideBlankValues = hide; }
    bool HideBlankValues() const { return m_hideBlankValues; }

    // The three fills.
    void ShowCategory(const TInfoNode &node);
    void ShowCommonInstalls();
    void ShowSearchResults(const QString &text);
    // The selection of the vehicle category tree again (after a cancelled
    // search).
    void ShowCurrentSelection();
    // Drops the open editor without storing what was typed.
    void CancelGridEdit();

    // The translation text of the focused row.
    QString SelectionText() const;
    // Stores the value shown in the row's value cell (the grid's edit).
    void RowEdited(QStandardItem *valueItem);
    // Opens the picture of the focused image attribute.
    void OpenImageAttribute();

    TAttributeGrid *Grid() const { return m_grid; }
    // Shown when a node leaves the grid empty.
    QLabel *EmptyLabel() const { return m_emptyLabel; }
    QStandardItemModel *Rows() const { return m_rows; }
    QTreeView *PrintGrid() const { return m_printGrid; }
    TTreeReportLink *ReportLink() const { return m_reportLink.get(); }
    FlowPanel *HelpPanel() const { return m_helpPanel; }
    TProductDetailsFrame *ProductDetails() const { return m_productDetails; }
    TSearchPanel *SearchPanel() const { return m_searchPanel; }
    QString SearchText() const;
    const QStringList &CollapsedKeys() const { return m_collapsedKeys; }
    double RowHeaderRatio() const { return m_rowHeaderRatio; }
    bool CanEditValues() const;

    // The row's kind and object.
    static RowKind KindOf(const QModelIndex &index);
    static bool IsHeading(const QModelIndex &index);
    static void *ObjectOf(const QModelIndex &index);
    // The registry key of the collapsed headings.
    static QString CollapsedGroupsKey();

    void SyncCollapsedGroups();
    void LoadCollapsedGroups();
    void SaveCollapsedGroups();

private:
    void Fill(bool resetSearch, const std::function<void()> &addRows);
    void AddCategories(QStandardItem *parent, TkxAttributeCategoryList *list);
    void AddCategoryContent(QStandardItem *parent, TkxAttributeCategory *category);
    void AddGroups(QStandardItem *parent, TkxAttributeGroupList *list);
    void AddAttributes(QStandardItem *parent, TkxAttributeList *list);
    void AddProducts(QStandardItem *groupRow, int groupId);
    void AddRootContent();
    QStandardItem *AddHeading(QStandardItem *parent, const QString &caption, RowKind kind, void *object);
    QStandardItem *AddValueRow(QStandardItem *parent, const QString &caption, RowKind kind, void *object);
    void SetAttributeValueCell(QStandardItem *caption, QStandardItem *value, TkxAttribute *attribute);
    void ApplyRowLayout(const QModelIndex &parent);
    void RemoveRows(QList<QStandardItem *> rows);
    void FocusFirstRow();
    void UpdateHelp();
    void PostWatermark();
    void UpdateWatermark();
    void ApplyHeaderRatio();
    void CopyToPrintGrid();
    bool RunSearch(const QString &text);

    TSearchPanel *m_searchPanel;
    TAttributeGrid *m_grid;
    QLabel *m_emptyLabel;
    QStandardItemModel *m_rows;
    QTreeView *m_printGrid;
    QStandardItemModel *m_printRows;
    FlowPanel *m_helpPanel;
    TProductDetailsFrame *m_productDetails;
    std::unique_ptr<TTreeReportLink> m_reportLink;
    QStringList m_collapsedKeys;
    double m_rowHeaderRatio = 0.5;
    bool m_hideBlankValues = true;
    bool m_filling = false;
    bool m_watermarkPending = false;
};

} // namespace korv
