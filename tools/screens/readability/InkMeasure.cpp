#include "InkMeasure.h"

#include "widgets/ReadableColor.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace korv {

namespace {

// How most of a picture's ink stands out from a ground that may be shaded
// (a header's gradient): every colour of the place's outermost ring is the
// ground, wherever it shows inside, and the ink must stand out from the
// ground's lightest and its darkest shade. A picture that touches the
// ring (a swatch's edge) is read as well with the ring's commonest colour
// alone for its ground; it reads when either reading does.
double PictureContrast(const QImage &pixels, const QHash<QRgb, int> &ring)
{
    // Two colours may be equally common (a gradient's top and bottom rows):
    // the reading on the one it reads on least, the same on every run.
    int commonest = 0;
    for (const int count : ring)
        commonest = std::max(commonest, count);
    double flat = 21;
    for (auto it = ring.keyValueBegin(); it != ring.keyValueEnd(); ++it)
        if ((*it).second == commonest)
            flat = std::min(flat, MostInkContrast(pixels, QColor::fromRgb((*it).first)));
    QImage ink = pixels.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < ink.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(ink.scanLine(y));
        for (int x = 0; x < ink.width(); ++x)
            if (ring.contains(line[x] | 0xff000000u))
                line[x] = 0;
    }
    const GroundShades shades = ShadesOf(ring);
    return std::max(flat, std::min(MostInkContrast(ink, shades.light), MostInkContrast(ink, shades.dark)));
}

// The most frequent of counted colours, the lower of a tie: the same on every run.
QRgb Commonest(const QHash<QRgb, int> &counts)
{
    return std::max_element(counts.keyValueBegin(), counts.keyValueEnd(), [](auto a, auto b) {
               return a.second != b.second ? a.second < b.second : a.first > b.first;
           })->first;
}

// Colours closer than this are shades of one ground (a gradient's lines).
constexpr double SameShade = 1.1;

// Text's ground: of the colours most of the place is of, give or take a
// shade, the most frequent. A selected row's gradient has a colour for each
// line of pixels, edged by a darker line above and below the text: the most
// frequent colour alone would be one of those edges, which the fewest glyph
// pixels cross.
QRgb TextGround(const QHash<QRgb, int> &counts)
{
    QList<std::pair<QRgb, double>> colours; // with their luminance + 0.05
    for (auto it = counts.keyBegin(); it != counts.keyEnd(); ++it)
        colours.append({*it, ContrastRatio(QColor::fromRgb(*it), Qt::black) * 0.05});
    const auto shades = [](double a, double b) { return std::max(a, b) / std::min(a, b) < SameShade; };
    // More pixels first, then the lower colour: the same answer on every run.
    const auto before = [](std::pair<int, QRgb> a, std::pair<int, QRgb> b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    };
    std::pair<int, QRgb> centre{-1, 0};
    double centreLight = 0;
    for (const auto &[colour, light] : colours) {
        int weight = 0;
        for (const auto &[other, otherLight] : colours)
            if (shades(light, otherLight))
                weight += counts.value(other);
        if (before({weight, colour}, centre)) {
            centre = {weight, colour};
            centreLight = light;
        }
    }
    std::pair<int, QRgb> ground{-1, 0};
    for (const auto &[colour, light] : colours)
        if (shades(light, centreLight) && before({counts.value(colour), colour}, ground))
            ground = {counts.value(colour), colour};
    return ground.second;
}

} // namespace

InkOnGround MeasureInk(const QImage &image, const QRect &rect, bool groundAtEdge)
{
    const QRect inside = rect & image.rect();
    InkOnGround result;
    if (inside.isEmpty())
        return result;
    const QImage pixels = image.copy(inside).convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts, edge;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            ++counts[line[x] | 0xff000000u];
            if (x == 0 || y == 0 || x == pixels.width() - 1 || y == pixels.height() - 1)
                ++edge[line[x] | 0xff000000u];
        }
    }
    if (groundAtEdge) {
        // For the report: the ring's commonest colour.
        result.ground = QColor::fromRgb(Commonest(edge));
        result.ink = result.ground;
        result.ratio = PictureContrast(pixels, edge);
        // The ink's colour nearest what most of it reaches, for the report.
        double nearest = 1e9;
        for (auto it = counts.keyBegin(); it != counts.keyEnd(); ++it) {
            const double off = std::abs(ContrastRatio(result.ground, QColor::fromRgb(*it)) - result.ratio);
            if (off < nearest) {
                nearest = off;
                result.ink = QColor::fromRgb(*it);
            }
        }
        return result;
    }
    result.ground = QColor::fromRgb(TextGround(counts));
    result.ink = result.ground;
    for (auto it = counts.keyBegin(); it != counts.keyEnd(); ++it) {
        const double ratio = ContrastRatio(result.ground, QColor::fromRgb(*it));
        if (ratio > result.ratio) {
            result.ratio = ratio;
            result.ink = QColor::fromRgb(*it);
        }
    }
    return result;
}

namespace {

// The counted colours of the rings of pixels of `pixels` from `from` to
// `to` rings in from its edge.
QHash<QRgb, int> RingColours(const QImage &pixels, int from, int to)
{
    const int right = pixels.width() - 1, bottom = pixels.height() - 1;
    QHash<QRgb, int> ring;
    for (int y = 0; y <= bottom; ++y)
        for (int x = 0; x <= right; ++x)
            if (const int in = std::min({x, y, right - x, bottom - y}); in >= from && in <= to)
                ++ring[pixels.pixel(x, y)];
    return ring;
}

// Where lines of pixels across a control leave the ground round it.
class EdgeScan {
public:
    EdgeScan(const QImage &pixels, const QHash<QRgb, int> &ground)
        : m_pixels(pixels), m_ring(ground), m_ground(ShadesOf(ground))
    {
    }

    // From `at` on by `step`, `length` pixels at most: where the line first
    // leaves the ground, the strongest of that pixel and the two after it
    // (an antialiased edge's blend, its line, the fill inside), or nothing
    // if it never does.
    void Scan(QPoint at, QPoint step, int length)
    {
        for (int i = 0; i < length; ++i, at += step)
            if (!IsGround(m_pixels.pixel(at))) {
                std::pair<double, QRgb> strongest{0, 0};
                for (int in = 0; in < 3; ++in) {
                    const QPoint next = at + in * step;
                    if (m_pixels.rect().contains(next))
                        strongest = std::max(strongest, {Standing(m_pixels.pixel(next)), m_pixels.pixel(next)});
                }
                m_edge.append(strongest);
                return;
            }
        m_edge.append({1.0, m_pixels.pixel(at - step)});
    }

    // The contrast most of the lines reach, with the ground's commonest colour.
    InkOnGround Reading()
    {
        InkOnGround result;
        if (m_edge.isEmpty())
            return result;
        const auto half = m_edge.begin() + (m_edge.size() - 1) / 2;
        std::nth_element(m_edge.begin(), half, m_edge.end(), std::greater<>());
        result.ratio = half->first;
        result.ink = QColor::fromRgb(half->second);
        result.ground = QColor::fromRgb(Commonest(m_ring));
        return result;
    }

private:
    double Standing(QRgb pixel) const { return LeastContrast(QColor::fromRgb(pixel), m_ground); }
    bool IsGround(QRgb pixel) const { return m_ring.contains(pixel) || Standing(pixel) < SameShade; }

    const QImage &m_pixels;
    QHash<QRgb, int> m_ring;
    GroundShades m_ground;
    QList<std::pair<double, QRgb>> m_edge;
};

// A control's edge at `rect`, two pixels of its ground round it: each line
// across it from each end, for `depth` pixels (half way across with none).
InkOnGround EdgeReading(const QImage &pixels, int depth)
{
    const int right = pixels.width() - 1, bottom = pixels.height() - 1;
    EdgeScan edge(pixels, RingColours(pixels, 0, 0));
    const int across = depth > 0 ? depth : (right - 3) / 2, down = depth > 0 ? depth : (bottom - 3) / 2;
    for (int y = 2; y <= bottom - 2; ++y) {
        edge.Scan(QPoint(2, y), QPoint(1, 0), across);
        edge.Scan(QPoint(right - 2, y), QPoint(-1, 0), across);
    }
    for (int x = 2; x <= right - 2; ++x) {
        edge.Scan(QPoint(x, 2), QPoint(0, 1), down);
        edge.Scan(QPoint(x, bottom - 2), QPoint(0, -1), down);
    }
    return edge.Reading();
}

} // namespace

InkOnGround MeasureEdge(const QImage &image, const QRect &rect, int depth)
{
    if (!image.rect().contains(rect) || rect.width() < 10 || rect.height() < 10)
        return {};
    return EdgeReading(image.copy(rect).convertToFormat(QImage::Format_RGB32), depth);
}

InkOnGround MeasureCellLines(const QImage &image, const QRect &rect)
{
    if (!image.rect().contains(rect) || rect.width() < 4 || rect.height() < 10)
        return {};
    const QImage pixels = image.copy(rect).convertToFormat(QImage::Format_RGB32);
    const int bottom = pixels.height() - 1;
    // The ground is the rows above and below, not the cell's own sides,
    // which the lines cross.
    QHash<QRgb, int> rows;
    for (int x = 0; x < pixels.width(); ++x)
        for (const int y : {0, 1, bottom - 1, bottom})
            ++rows[pixels.pixel(x, y)];
    EdgeScan edge(pixels, rows);
    for (int x = 1; x < pixels.width() - 1; ++x) {
        edge.Scan(QPoint(x, 2), QPoint(0, 1), 3);
        edge.Scan(QPoint(x, bottom - 2), QPoint(0, -1), 3);
    }
    return edge.Reading();
}

InkOnGround MeasureFrame(const QImage &image, const QRect &rect)
{
    InkOnGround result;
    if (!image.rect().contains(rect) || rect.width() < 6 || rect.height() < 6)
        return result;
    const QImage pixels = image.copy(rect).convertToFormat(QImage::Format_RGB32);
    const QHash<QRgb, int> inside = RingColours(pixels, 1, 2);
    result.ink = QColor::fromRgb(Commonest(RingColours(pixels, 0, 0)));
    result.ground = QColor::fromRgb(Commonest(inside));
    result.ratio = LeastContrast(result.ink, ShadesOf(inside));
    return result;
}

InkOnGround MeasureCheckMark(const QImage &image, const QRect &rect, bool marked, bool round)
{
    InkOnGround result;
    if (!image.rect().contains(rect) || rect.width() < 10 || rect.height() < 10)
        return result;
    const QImage pixels = image.copy(rect).convertToFormat(QImage::Format_RGB32);
    const int right = pixels.width() - 1, bottom = pixels.height() - 1;
    result = EdgeReading(pixels, 0);
    if (marked) {
        // Well inside the box or the circle: its fill, and the tick or dot on it.
        const int in = round ? 5 : 3;
        const QImage inside = pixels.copy(in, in, right + 1 - 2 * in, bottom + 1 - 2 * in);
        QHash<QRgb, int> counts;
        for (int y = 0; y < inside.height(); ++y)
            for (int x = 0; x < inside.width(); ++x)
                ++counts[inside.pixel(x, y)];
        const QColor fill = QColor::fromRgb(Commonest(counts));
        const double mark = MostInkContrast(inside, fill);
        if (mark < result.ratio) {
            result.ratio = mark;
            result.ground = fill;
        }
    }
    return result;
}

double NeededContrast(const QString &kind)
{
    return kind == QLatin1String("text") ? ReadableContrast : 3.0;
}

QList<MeasuredPlace> MeasureScreen(const QString &regionsPath, QString *error)
{
    QFile file(regionsPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("%1 cannot be read: %2").arg(regionsPath, file.errorString());
        return {};
    }
    QString picturePath = regionsPath;
    picturePath.chop(QStringLiteral(".regions").size());
    picturePath += QStringLiteral(".png");
    const QImage image(picturePath);
    if (image.isNull()) {
        *error = QStringLiteral("%1 is no picture that can be read").arg(picturePath);
        return {};
    }
    QList<MeasuredPlace> places;
    for (const QByteArray &bytes : file.readAll().split('\n')) {
        const QStringList fields = QString::fromUtf8(bytes).split(u'\t');
        if (fields.size() < 7)
            continue;
        MeasuredPlace place;
        place.kind = fields[0];
        place.rect = QRect(fields[1].toInt(), fields[2].toInt(), fields[3].toInt(), fields[4].toInt());
        place.widget = fields[5];
        place.caption = fields[6];
        if (place.kind == QLatin1String("edge"))
            place.ink = MeasureEdge(image, place.rect);
        else if (place.kind == QLatin1String("group-box"))
            place.ink = MeasureEdge(image, place.rect, GroupBoxEdgeDepth);
        else if (place.kind == QLatin1String("cell"))
            place.ink = MeasureCellLines(image, place.rect);
        else if (place.kind == QLatin1String("frame"))
            place.ink = MeasureFrame(image, place.rect);
        else if (place.kind == QLatin1String("check-box") || place.kind == QLatin1String("ticked-box"))
            place.ink = MeasureCheckMark(image, place.rect, place.kind == QLatin1String("ticked-box"), false);
        else if (place.kind == QLatin1String("radio") || place.kind == QLatin1String("chosen-radio"))
            place.ink = MeasureCheckMark(image, place.rect, place.kind == QLatin1String("chosen-radio"), true);
        else
            place.ink = MeasureInk(image, place.rect,
                                   place.kind == QLatin1String("picture") || place.kind == QLatin1String("mark"));
        place.needed = NeededContrast(place.kind);
        places << place;
    }
    return places;
}

QString Describe(const QString &picture, const MeasuredPlace &place)
{
    return QStringLiteral("%1: %2 %3 : 1 (needs %4), %5 on %6 at %7,%8 %9x%10, %11 \"%12\"")
        .arg(picture, place.kind, QString::number(place.ink.ratio, 'f', 2), QString::number(place.needed, 'g', 2),
             place.ink.ink.name(), place.ink.ground.name())
        .arg(place.rect.x())
        .arg(place.rect.y())
        .arg(place.rect.width())
        .arg(place.rect.height())
        .arg(place.widget, place.caption);
}

} // namespace korv
