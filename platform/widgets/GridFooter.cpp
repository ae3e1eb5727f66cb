/*
 * Paints one boxed text per column in a strip beneath a table view, reading positions from the
 * view's horizontal header at paint time instead of keeping a layout. Header and scroll bar
 * signals only schedule a repaint, as changed texts do. The next paint then asks CellRect for each
 * column and skips those without a text or a visible section.
 */
#include "GridFooter.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace korv {

GridFooter::GridFooter(QTableView *view, QWidget *parent) : QWidget(parent), m_view(view)
{
    setObjectName(QStringLiteral("GridFooter"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QHeaderView *header = view->horizontalHeader();
    const auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(header, &QHeaderView::sectionCountChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

void GridFooter::SetCellText(int column, const QString &text)
{
    // value() gives an empty string for a missing column as well, so contains() tells one never
    // set from one set to empty.
    if (m_texts.value(column) == text && m_texts.contains(column))
        return;
    m_texts.insert(column, text);
    update();
}

void GridFooter::ClearTexts()
{
    m_texts.clear();
    update();
}

QRect GridFooter::CellRect(int column) const
{
    const QHeaderView *header = m_view->horizontalHeader();
    if (column < 0 || column >= header->count() || header->isSectionHidden(column))
        return QRect();
    // The footer starts where the view does; the cells start where its viewport does.
    const int offset = m_view->viewport()->mapTo(m_view, QPoint(0, 0)).x() + m_view->x() - x();
    return QRect(offset + header->sectionViewportPosition(column), 0, header->sectionSize(column), height());
}

QSize GridFooter::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 8);
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect().topLeft(), rect().topRight());
    const QHeaderView *header = m_view->horizontalHeader();
    const int left = m_view->viewport()->mapTo(m_view, QPoint(0, 0)).x() + m_view->x() - x();
    const int right = left + m_view->viewport()->width();
    // Without the clip, a cell scrolled partly out of the viewport would be painted over the strip
    // beside the vertical header.
    painter.setClipRect(QRect(left, 0, right - left, height()));
    for (int column = 0; column < header->count(); ++column) {
        const QString text = m_texts.value(column);
        const QRect cell = CellRect(column);
        if (text.isEmpty() || cell.isEmpty())
            continue;
        // drawRect's outline reaches one pixel past the rectangle, hence the larger inset on the
        // right. A cell 100 wide gives a box of 95 and 89 for the text.
        const QRect box = cell.adjusted(2, 2, -3, -2);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(box);
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(box.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignRight,
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, box.width() - 6));
    }
}

} // namespace korv
