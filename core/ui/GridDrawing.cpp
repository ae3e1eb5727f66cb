#include "GridDrawing.h"

#include "widgets/ReadableColor.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QPalette>
#include <QRect>
#include <QTimer>

namespace korv {
namespace {

constexpr int WatermarkMargin = 4;

} // namespace

QList<THighlightPiece> SplitHighlightedText(const QString &cellText, const QString &searchText)
{
    QList<THighlightPiece> pieces;
    const auto add = [&pieces](const QString &text, bool highlighted) {
        if (!text.isEmpty())
            pieces.append({text, highlighted});
    };
    qsizetype from = 0;
    // An empty search text would match everywhere without moving on.
    if (!searchText.isEmpty()) {
        for (;;) {
            const qsizetype match = cellText.indexOf(searchText, from, Qt::CaseInsensitive);
            if (match < 0)
                break;
            add(cellText.mid(from, match - from), false);
            add(cellText.mid(match, searchText.size()), true);
            from = match + searchText.size();
        }
    }
    add(cellText.mid(from), false);
    return pieces;
}

THighlightColors HighlightColorsFor(const QPalette &palette, bool selected, bool focused)
{
    THighlightColors colors;
    // The selection keeps its colour when the grid loses the focus, so its
    // text keeps the colour that reads on it.
    colors.Normal = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
    if (!selected)
        colors.Highlight = QColor(0x00, 0x00, 0xFF);
    else if (focused)
        colors.Highlight = QColor(0xFF, 0xFF, 0x00);
    else
        colors.Highlight = palette.color(QPalette::ToolTipBase);
    return colors;
}

void PaintHighlightedText(QPainter &painter, const QRect &rect, const QList<THighlightPiece> &pieces,
                          const THighlightColors &colors)
{
    painter.save();
    // The matches' colours were picked for light rows: each is kept where it
    // reads on the row painted under it, else moved toward readable in its hue.
    const QColor ground = pieces.isEmpty() ? QColor() : PaintedGround(&painter, rect);
    const QColor normal = ReadableOn(colors.Normal, ground);
    const QColor highlight = ReadableOn(colors.Highlight, ground);
    QRect remaining = rect;
    const QFontMetrics metrics = painter.fontMetrics();
    for (const THighlightPiece &piece : pieces) {
        if (remaining.width() <= 0)
            break;
        painter.setPen(piece.Highlighted ? highlight : normal);
        const int width = metrics.horizontalAdvance(piece.Text);
        // A text too long for the cell ends in an ellipsis, not mid-letter.
        const QString shown = width > remaining.width()
                                  ? metrics.elidedText(piece.Text, Qt::ElideRight, remaining.width())
                                  : piece.Text;
        painter.drawText(remaining, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        remaining.setLeft(remaining.left() + width);
    }
    painter.restore();
}

void PaintWatermark(const QPixmap &picture, QPixmap &bitmap, int bottomMargin, int rightMargin)
{
    bitmap.fill(QApplication::palette().color(QPalette::Base));
    if (picture.isNull())
        return;
    QPainter painter(&bitmap);
    const QSize size = picture.deviceIndependentSize().toSize();
    const QRect target(bitmap.width() - rightMargin - size.width(), bitmap.height() - bottomMargin - size.height(),
                       size.width(), size.height());
    painter.drawPixmap(target, picture);
}

TGridWatermark::TGridWatermark(QAbstractScrollArea *area, const QPixmap &picture)
    : QObject(area->viewport()), m_area(area), m_picture(picture)
{
    area->viewport()->installEventFilter(this);
    // A scroll moves the rows by copying pixels, and the picture with them:
    // the picture stays in its corner only when the whole viewport is drawn
    // again after every step.
    for (QScrollBar *bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] { m_area->viewport()->update(); });
    Update();
}

void TGridWatermark::Update()
{
    QWidget *viewport = m_area->viewport();
    if (viewport->width() <= 0 || viewport->height() <= 0)
        return;
    // The scroll bars lie outside the viewport, so the plain margin keeps
    // the picture clear of them.
    QPixmap bitmap(viewport->size());
    PaintWatermark(m_picture, bitmap, WatermarkMargin, WatermarkMargin);
    QPalette palette = viewport->palette();
    palette.setBrush(QPalette::Base, QBrush(bitmap));
    m_updating = true;
    viewport->setPalette(palette);
    m_updating = false;
}

bool TGridWatermark::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_area->viewport())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        Update();
        break;
    // A change of look gives the viewport the look's plain ground: the
    // picture goes back, on the new ground, once the look is applied.
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::StyleChange:
        if (!m_updating)
            QTimer::singleShot(0, this, &TGridWatermark::Update);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korv
