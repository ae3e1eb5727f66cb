#include "InkMeasure.h"

#include "widgets/ColourSwatch.h"
#include "widgets/ReadableColor.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korv {
namespace {

// A screen of four places as the screen programs save one: the picture and
// its .regions beside it.
struct Place {
    const char *kind;
    QRect rect;
    QRgb ground;
    QRgb ink;
    const char *caption;
    bool reads;
};

const Place kPlaces[] = {
    {"text", {0, 0, 120, 24}, 0xffffff, 0x000000, "black on white", true},
    {"text", {0, 24, 120, 24}, 0x676767, 0x0000ff, "blue link on dark grey", false},
    {"picture", {0, 48, 24, 24}, 0xebebeb, 0xffffff, "white arrow on light grey", false},
    {"picture", {24, 48, 24, 24}, 0xebebeb, 0x232629, "dark glyph on light grey", true},
    {"large-text", {48, 48, 72, 24}, 0x3c3c3c, 0x888888, "grey on dark grey", true},
};

void DrawScreen(const QString &folder)
{
    QImage image(120, 72, QImage::Format_RGB32);
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(16);
    font.setBold(true);
    // Whole pixels of the ink, so that the ink measured is the one drawn.
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    QString regions;
    for (const Place &place : kPlaces) {
        painter.fillRect(place.rect, QColor(place.ground));
        painter.setPen(QColor(place.ink));
        if (QLatin1String(place.kind) == QLatin1String("picture")) {
            // A glyph: a bar and a slant.
            painter.fillRect(place.rect.adjusted(8, 6, -12, -6), QColor(place.ink));
            painter.drawLine(place.rect.topLeft() + QPoint(12, 4), place.rect.bottomRight() - QPoint(4, 4));
        } else {
            painter.drawText(place.rect, Qt::AlignCenter, QStringLiteral("Wg"));
        }
        regions += QStringLiteral("%1\t%2\t%3\t%4\t%5\tQLabel\t%6\n")
                       .arg(QLatin1String(place.kind))
                       .arg(place.rect.x())
                       .arg(place.rect.y())
                       .arg(place.rect.width())
                       .arg(place.rect.height())
                       .arg(QLatin1String(place.caption));
    }
    painter.end();
    ASSERT_TRUE(image.save(folder + QStringLiteral("/screen.png")));
    QFile file(folder + QStringLiteral("/screen.regions"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(regions.toUtf8());
}

TEST(InkMeasure, EachPlaceIsMeasuredAgainstItsOwnGroundFromThePixels)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    DrawScreen(folder.path());
    QString error;
    const QList<MeasuredPlace> places = MeasureScreen(folder.filePath(QStringLiteral("screen.regions")), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(places.size(), std::size(kPlaces));
    for (int i = 0; i < places.size(); ++i) {
        const Place &expected = kPlaces[i];
        SCOPED_TRACE(expected.caption);
        EXPECT_EQ(places[i].ink.ground, QColor(expected.ground));
        EXPECT_EQ(places[i].ink.ink, QColor(expected.ink));
        EXPECT_DOUBLE_EQ(places[i].ink.ratio, ContrastRatio(QColor(expected.ink), QColor(expected.ground)));
        EXPECT_EQ(places[i].Reads(), expected.reads);
    }
    EXPECT_EQ(Describe(QStringLiteral("screen.png"), places[1]),
              QStringLiteral("screen.png: text 1.52 : 1 (needs 4.5), #0000ff on #676767 at 0,24 120x24, "
                             "QLabel \"blue link on dark grey\""));
}

TEST(InkMeasure, APlaceWithNothingDrawnInItIsInvisibleAndAMissingPictureIsAnError)
{
    QImage blank(10, 10, QImage::Format_RGB32);
    blank.fill(QColor(0x53, 0x53, 0x53));
    const InkOnGround ink = MeasureInk(blank, QRect(0, 0, 20, 20));
    EXPECT_EQ(ink.ground, QColor(0x53, 0x53, 0x53));
    EXPECT_DOUBLE_EQ(ink.ratio, 1.0);

    QTemporaryDir folder;
    QFile regions(folder.filePath(QStringLiteral("lost.regions")));
    ASSERT_TRUE(regions.open(QIODevice::WriteOnly));
    regions.write("text\t0\t0\t5\t5\tQLabel\tx\n");
    regions.close();
    QString error;
    EXPECT_TRUE(MeasureScreen(regions.fileName(), &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("lost.png"))) << error.toStdString();
}

// Text on a shaded ground (a selected row: a line of its own colour for
// each row of pixels, edged above and below by a darker line) is measured
// on the shades under it, not on the edges, which no glyph crosses.
TEST(InkMeasure, TextOnAShadedGroundIsMeasuredOnTheShadesUnderIt)
{
    QImage row(60, 14, QImage::Format_RGB32);
    QPainter painter(&row);
    for (int y = 1; y < 13; ++y)
        painter.fillRect(0, y, 60, 1, QColor(0x5c - y / 3, 0x8e - y / 2, 0xbd - y));
    painter.fillRect(0, 0, 60, 1, QColor(0x52, 0x7e, 0xa6));
    painter.fillRect(0, 13, 60, 1, QColor(0x50, 0x7b, 0xa3));
    // A glyph's stems across every shade.
    const QColor ink(0x0b, 0x11, 0x16);
    for (int x = 10; x < 60; x += 20)
        painter.fillRect(x, 1, 1, 12, ink);
    painter.end();
    const InkOnGround measured = MeasureInk(row, row.rect());
    EXPECT_EQ(measured.ink, ink);
    EXPECT_GE(measured.ground.blue(), 0xbd - 12) << measured.ground.name().toStdString() << ", not an edge";
    EXPECT_GE(measured.ratio, 4.5);
    EXPECT_LT(ContrastRatio(ink, QColor(0x50, 0x7b, 0xa3)), 4.5) << "the edges alone would not pass";
}

// A picture is judged by most of its ink: a faint disc in a strong ring
// (Port Length's port) does not read for its ring, while a colour swatch,
// whose body is the colour it offers, reads by its edge.
TEST(InkMeasure, APictureIsJudgedByMostOfItsInk)
{
    const QColor ground(0x53, 0x53, 0x53);
    QImage disc(28, 28, QImage::Format_RGB32);
    disc.fill(ground);
    {
        QPainter painter(&disc);
        painter.setPen(QPen(QColor(0xd0, 0xd0, 0xd0), 1));
        painter.setBrush(QColor(0x8a, 0x8a, 0x8a));
        painter.drawEllipse(QRect(3, 3, 21, 21));
    }
    const InkOnGround faint = MeasureInk(disc, disc.rect(), true);
    EXPECT_EQ(faint.ground, ground);
    EXPECT_LT(faint.ratio, 3.0);
    EXPECT_EQ(faint.ink, QColor(0x8a, 0x8a, 0x8a)) << faint.ink.name().toStdString();
    EXPECT_GE(MeasureInk(disc, disc.rect()).ratio, 3.0) << "its strongest pixel alone would pass";

    // A black swatch on a dark face, as a combo box draws one with a margin.
    QImage swatch(22, 18, QImage::Format_RGB32);
    swatch.fill(QColor(0x3c, 0x3c, 0x3c));
    QPainter(&swatch).drawPixmap(2, 2, ColourSwatch(Qt::black, QSize(18, 14)).pixmap(18, 14));
    EXPECT_GE(MeasureInk(swatch, swatch.rect(), true).ratio, 3.0);
}

// On a shaded ground (a header's gradient) the shades are ground, not ink:
// a dark mark on it reads, a faint one does not.
TEST(InkMeasure, APictureOnAShadedGroundIsJudgedAgainstItsShades)
{
    const auto onGradient = [](const QColor &ink) {
        QImage place(24, 24, QImage::Format_RGB32);
        QPainter painter(&place);
        QLinearGradient gradient(0, 0, 0, 24);
        gradient.setColorAt(0, QColor(0xf8, 0xfa, 0xfc));
        gradient.setColorAt(1, QColor(0xcf, 0xdc, 0xeb));
        painter.fillRect(place.rect(), gradient);
        painter.setPen(QPen(ink, 2));
        painter.drawPolyline(QPolygon({QPoint(6, 14), QPoint(12, 8), QPoint(18, 14)}));
        return place;
    };
    const QImage dark = onGradient(QColor(0x1a, 0x1a, 0x1a));
    EXPECT_GE(MeasureInk(dark, dark.rect(), true).ratio, 3.0);
    const QImage faint = onGradient(QColor(0xb0, 0xbc, 0xc8));
    EXPECT_LT(MeasureInk(faint, faint.rect(), true).ratio, 3.0);
}

// A check box or a radio button reads by its edge against the ground round
// it and, ticked or chosen, by its mark against its fill: a white box on an
// orange selection reads by a dark outline; a pale one, or a mark in a
// shade of the fill, does not.
TEST(InkMeasure, ACheckBoxOrRadioButtonIsReadByItsEdgeAndItsMark)
{
    const QColor orange(0xff, 0xbd, 0x69), white(Qt::white), dark(0x2b, 0x2b, 0x2b);
    const struct {
        const char *what;
        bool round;
        QColor ground, edge, fill, mark;
        bool marked, reads;
    } controls[] = {
        {"box: dark edge, black tick", false, orange, QColor(0x3e, 0x65, 0x9f), white, Qt::black, true, true},
        {"box: dark edge, unticked", false, orange, QColor(0x3e, 0x65, 0x9f), white, white, false, true},
        {"box: pale edge", false, orange, QColor(0x6a, 0x8e, 0xc5), white, Qt::black, true, false},
        {"box: tick a shade of the box", false, orange, QColor(0x38, 0x38, 0x38), dark, QColor(0x1a, 0x1a, 0x1a),
         true, false},
        {"radio: dark ring, black dot", true, orange, QColor(0x3e, 0x65, 0x9f), white, Qt::black, true, true},
        {"radio: pale ring", true, orange, QColor(0x6a, 0x8e, 0xc5), white, white, false, false},
        {"radio: dot a shade of the circle", true, orange, QColor(0x38, 0x38, 0x38), dark, QColor(0x1a, 0x1a, 0x1a),
         true, false},
    };
    for (const auto &control : controls) {
        QImage place(18, 18, QImage::Format_RGB32);
        place.fill(control.ground);
        QPainter painter(&place);
        painter.setRenderHint(QPainter::Antialiasing, control.round);
        if (control.round) {
            painter.setPen(QPen(control.edge, 2));
            painter.setBrush(control.fill);
            painter.drawEllipse(QPointF(9, 9), 6.5, 6.5);
            if (control.marked) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(control.mark);
                painter.drawEllipse(QPointF(9, 9), 3, 3);
            }
        } else {
            painter.fillRect(QRect(2, 2, 14, 14), control.edge);
            painter.fillRect(QRect(3, 3, 12, 12), control.fill);
            if (control.marked) {
                painter.setPen(QPen(control.mark, 2));
                painter.drawPolyline(QPolygon({QPoint(5, 9), QPoint(8, 12), QPoint(13, 5)}));
            }
        }
        painter.end();
        const double ratio = MeasureCheckMark(place, place.rect(), control.marked, control.round).ratio;
        EXPECT_EQ(ratio >= 3.0, control.reads) << control.what << ": " << ratio;
    }
}

} // namespace
} // namespace korv
