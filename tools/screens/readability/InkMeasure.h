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

// How a check box at `rect` (with two pixels of its ground round it)
// stands out: most of its edge, the box's outermost line of pixels, from
// every shade of the ground round it; ticked, most of its tick from the
// box's fill as well. The fill itself need not stand out (a white box on
// a light selection): the edge shows where the box is.
InkOnGround MeasureCheckBox(const QImage &image, const QRect &rect, bool ticked);

// One line of a .regions file, with what it was measured at.
struct MeasuredPlace {
    QString kind; // "text", "large-text", "picture", "check-box" or "ticked-box"
    QRect rect;
    QString widget;
    QString caption;
    InkOnGround ink;
    double needed = 0;
    bool Reads() const { return ink.ratio >= needed; }
};

// The least contrast a kind of place needs: 4.5 for text, 3 for large
// text, pictures and check boxes.
double NeededContrast(const QString &kind);

// Measures every place a .regions file lists on its picture (the same
// name with .png); `error` says why nothing could be measured.
QList<MeasuredPlace> MeasureScreen(const QString &regionsPath, QString *error);

// A line of the report for a place that does not read.
QString Describe(const QString &picture, const MeasuredPlace &place);

} // namespace korv
