#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>

class QAbstractScrollArea;
class QPainter;
class QPalette;
class QRect;

namespace korv {

// One piece of a cell text drawn with a search text highlighted.
struct THighlightPiece {
    QString Text;
    bool Highlighted = false;

    bool operator==(const THighlightPiece &) const = default;
};

// The cell text cut into the parts before, between and after the matches of
// the search text (compared without regard to case); the matches keep the
// cell's own letter case. Empty parts are left out; an empty search text
// matches nothing.
QList<THighlightPiece> SplitHighlightedText(const QString &cellText, const QString &searchText);

// The colours of a highlighted cell text: the text colour, or the
// highlighted-text colour on a selected cell; matches
// in blue, in yellow on a selected cell of the focused grid, and in the
// tooltip background colour on a selected cell of a grid without focus.
struct THighlightColors {
    QColor Normal;
    QColor Highlight;
};
THighlightColors HighlightColorsFor(const QPalette &palette, bool selected, bool focused);

// Draws the pieces from the rectangle's left edge to the right, each in its
// colour, moving on by each piece's width.
void PaintHighlightedText(QPainter &painter, const QRect &rect, const QList<THighlightPiece> &pieces,
                          const THighlightColors &colors);

// Fills the bitmap with the window colour and draws the picture at its own
// size with its bottom-right corner the margins away from the bitmap's. A
// null picture draws nothing.
void PaintWatermark(const QPixmap &picture, QPixmap &bitmap, int bottomMargin, int rightMargin);

// Keeps a watermark picture in the bottom-right corner of a scroll area's
// viewport, redrawn whenever the viewport changes size. Owned by the viewport.
class TGridWatermark : public QObject {
    Q_OBJECT

public:
    TGridWatermark(QAbstractScrollArea *area, const QPixmap &picture);

    QPixmap Picture() const { return m_picture; }
    void Update();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractScrollArea *m_area;
    QPixmap m_picture;
    bool m_updating = false;
};

} // namespace korv
