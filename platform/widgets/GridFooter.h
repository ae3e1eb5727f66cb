#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

class QTableView;

namespace korv {

// The footer row under a table view: one cell per visible column, lined up
// with the header's sections (also while columns are resized, moved or
// scrolled), showing the text its owner gives for that column.
class GridFooter : public QWidget {
    Q_OBJECT

public:
    explicit GridFooter(QTableView *view, QWidget *parent = nullptr);

    void SetCellText(int column, const QString &text);
    QString CellText(int column) const { return m_texts.value(column); }
    void ClearTexts();
    // The cell's rectangle in footer coordinates (empty for hidden columns).
    QRect CellRect(int column) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTableView *m_view;
    QHash<int, QString> m_texts;
};

} // namespace korv
