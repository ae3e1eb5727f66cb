#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVariant>

#include <memory>
#include <vector>

namespace korv {

// How a row of a vertical grid shows its value.
enum class VerticalRowKind { Text, Memo, CheckBox, Hyperlink, Currency };

// The rows of a vertical grid: category rows at the top level, each holding
// its data rows; column 0 is the heading, column 1 the value. Rows are
// found by their name (the component name of the row).
class VerticalGridModel : public QAbstractItemModel {
    Q_OBJECT

public:
    // The row's kind, its name and whether it is a category row.
    static constexpr int KindRole = Qt::UserRole + 1;
    static constexpr int NameRole = Qt::UserRole + 2;
    static constexpr int CategoryRole = Qt::UserRole + 3;

    explicit VerticalGridModel(QObject *parent = nullptr);
    ~VerticalGridModel() override;

    // A category row at the end; data rows go below the last category
    // added, or at the top level while there is none.
    void AddCategory(const QString &name, const QString &caption);
    void AddRow(const QString &name, const QString &caption, VerticalRowKind kind);

    // The row of that name; an invalid index (column 0) when there is none.
    QModelIndex RowIndex(const QString &name) const;
    bool HasRow(const QString &name) const { return RowIndex(name).isValid(); }
    VerticalRowKind Kind(const QString &name) const;
    QString Caption(const QString &name) const;
    // Values: text for text, memo and hyperlink rows, a bool for check
    // boxes, an amount (double) for currency rows. Setting a row that does
    // not exist does nothing.
    void SetValue(const QString &name, const QVariant &value);
    QVariant Value(const QString &name) const;
    // The value as the grid shows it.
    QString DisplayText(const QString &name) const;
    // Empties every value.
    void ClearValues();

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Row {
        QString Name;
        QString Caption;
        VerticalRowKind Kind = VerticalRowKind::Text;
        bool Category = false;
        QVariant Value;
        Row *Parent = nullptr;
        std::vector<std::unique_ptr<Row>> Children;
    };
    Row *RowOf(const QModelIndex &index) const;
    QModelIndex IndexOf(const Row *row, int column) const;
    static QString FormatValue(const Row &row);

    Row m_root;
    QHash<QString, Row *> m_byName;
};

// Draws the value cells by their row's kind; a row may be given a delegate
// of its own (an editor, say), which then paints and edits that row's value.
class VerticalGridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit VerticalGridDelegate(QObject *parent = nullptr);

    void SetRowDelegate(const QString &rowName, QAbstractItemDelegate *delegate);
    QAbstractItemDelegate *RowDelegate(const QString &rowName) const;
    void SetLinkColor(const QColor &color) { m_linkColor = color; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    QAbstractItemDelegate *DelegateOf(const QModelIndex &index) const;

    QHash<QString, QPointer<QAbstractItemDelegate>> m_rowDelegates;
    QColor m_linkColor;
};

// A vertical property grid: one record shown as heading and value rows,
// grouped under category rows, over a VerticalGridModel it owns. A click on
// a hyperlink value emits LinkClicked with the row's name and text.
class VerticalGrid : public QTreeView {
    Q_OBJECT

public:
    explicit VerticalGrid(QWidget *parent = nullptr);

    VerticalGridModel *Rows() const { return m_rows; }
    VerticalGridDelegate *Delegate() const { return m_delegate; }
    // Rows are added through the model; the categories open as they come.
    void AddCategory(const QString &name, const QString &caption);
    void AddRow(const QString &name, const QString &caption, VerticalRowKind kind);
    void SetValue(const QString &name, const QVariant &value) { m_rows->SetValue(name, value); }
    QVariant Value(const QString &name) const { return m_rows->Value(name); }

    // The width of the heading column, never below the minimum.
    void SetHeaderWidth(int width);
    void SetHeaderMinWidth(int width);
    int HeaderWidth() const { return columnWidth(0); }

    // Where a row's value cell lies in the viewport.
    QRect ValueRect(const QString &name) const;

signals:
    void LinkClicked(const QString &rowName, const QString &text);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void KeepValueColumnWide();

    VerticalGridModel *m_rows;
    VerticalGridDelegate *m_delegate;
    int m_headerMinWidth = 0;
};

} // namespace korv
