#pragma once

// Measures what a saved screen shows: how each place of text or picture
// that the screen programs wrote beside it stands out from its ground.

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

namespace korv {

// The colours of one place: its ground (the most frequent colour) and its
// ink: for text the colour of the highest contrast against the ground, for
// a picture the colour that most of its ink reaches (MostInkContrast), so
// that a strong ring round a faint disc does not carry it.
struct InkOnGround {
    QColor ground;
    QColor ink;
    double ratio = 1;
};
// A picture's own colours can cover most of its place: with
// `groundAtEdge` the ground is the most frequent colour of the place's
// outermost ring of pixels (the screen programs leave a margin round
// pictures), and the ink is judged as a picture's.
InkOnGround MeasureInk(const QImage &image, const QRect &rect, bool groundAtEdge = false);

// How a check box or a radio button (`round`) at `rect`, with two pixels
// of its ground round it, stands out: its edge, where each line of pixels
// across it first leaves the ground (its outline, or its fill where that
// stands out more), from every shade of the ground, along most of it; and,
// ticked or chosen (`marked`), most of its tick or dot from its fill as
// well. A white box on a light selection reads by a dark outline.
InkOnGround MeasureCheckMark(const QImage &image, const QRect &rect, bool marked, bool round);

// A control's edge at `rect` with two pixels of its ground round it, as a
// check box's is read (MeasureCheckMark), each line across it read no
// further than `depth` pixels in (half way across with none): a frame
// round other controls must show at its own place, not by what it holds.
InkOnGround MeasureEdge(const QImage &image, const QRect &rect, int depth = 0);
// How far in a group box's frame is looked for: its ring, its line and a pixel.
inline constexpr int GroupBoxEdgeDepth = 3;

// An editable cell at `rect` with three pixels of the rows above and below
// it: the lines a grid draws between its rows, read against those rows,
// along most of the cell's width.
InkOnGround MeasureCellLines(const QImage &image, const QRect &rect);

// A frame drawn on the outermost pixels of `rect` (today's frame in a
// calendar): its commonest colour against the ground just inside it.
InkOnGround MeasureFrame(const QImage &image, const QRect &rect);

// One line of a .regions file, with what it was measured at.
struct MeasuredPlace {
    QString kind; // "text", "large-text", "picture", "check-box", "ticked-box", "radio", "chosen-radio",
                  // "edge" (a control's outline or fill, MeasureEdge), "group-box" (its frame, MeasureEdge to
                  // GroupBoxEdgeDepth), "cell" (MeasureCellLines), "frame" (MeasureFrame) or "mark" (as a picture)
    QRect rect;
    QString widget;
    QString caption;
    InkOnGround ink;
    double needed = 0;
    bool Reads() const { return ink.ratio >= needed; }
};

// The least contrast a kind of place needs: 4.5 for text, 3 for large
// text, pictures, check boxes, radio buttons, edges, frames, cells and marks.
double NeededContrast(const QString &kind);

// Measures every place a .regions file lists on its picture (the same
// name with .png); `error` says why nothing could be measured.
QList<MeasuredPlace> MeasureScreen(const QString &regionsPath, QString *error);

// A line of the report for a place that does not read.
QString Describe(const QString &picture, const MeasuredPlace &place);

} // namespace korv
