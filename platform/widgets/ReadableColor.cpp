#include "ReadableColor.h"

#include <QAbstractButton>
#include <QCommandLinkButton>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPaintEngine>
#include <QPushButton>
#include <QPainter>
#include <QImage>
#include <QLabel>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <functional>

namespace korv {
namespace {

double Luminance(const QColor &color)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

} // namespace

double ContrastRatio(const QColor &a, const QColor &b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Mix(const QColor &a, const QColor &b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

namespace {

// Antialiased type seldom reaches its full colour: a little to spare.
constexpr double TypeSpare = 0.3;

// Whether white stands out from `ground` at least as well as black.
bool LightInkReads(const QColor &ground)
{
    return ContrastRatio(Qt::white, ground) >= ContrastRatio(Qt::black, ground);
}

// `ink`'s hue made lighter (or darker) until it stands out from `ground`
// by `ratio` on that side of it; white (or black) where none of it does.
QColor Toward(const QColor &ink, const QColor &ground, double ratio, bool lighten)
{
    const double groundLight = Luminance(ground);
    const QColor hsl = ink.toHsl();
    const float hue = hsl.hslHueF(), saturation = hsl.hslSaturationF();
    const float alpha = ink.alphaF();
    float lightness = hsl.lightnessF();
    for (int step = 0; step < 100; ++step) {
        lightness = std::clamp(lightness + (lighten ? 0.01f : -0.01f), 0.0f, 1.0f);
        const QColor candidate = QColor::fromHslF(hue, saturation, lightness, alpha).toRgb();
        if (ContrastRatio(candidate, ground) >= ratio && (Luminance(candidate) > groundLight) == lighten)
            return candidate;
    }
    return lighten ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace

QColor ReadableOn(const QColor &ink, const QColor &ground, double ratio)
{
    ratio += TypeSpare;
    if (!ink.isValid() || !ground.isValid() || ContrastRatio(ink, ground) >= ratio)
        return ink;
    // Away from the ground: towards white on a dark one, towards black on a light one.
    return Toward(ink, ground, ratio, LightInkReads(ground));
}

QColor GroundUnder(const QColor &ground, const QColor &ink, double ratio)
{
    ratio += TypeSpare;
    if (!ink.isValid() || !ground.isValid() || ContrastRatio(ink, ground) >= ratio)
        return ground;
    return Toward(ground, ink, ratio, Luminance(ground) >= Luminance(ink));
}

double LeastContrast(const QColor &ink, const GroundShades &ground)
{
    return std::min(ContrastRatio(ink, ground.light), ContrastRatio(ink, ground.dark));
}

QColor ReadableOnShades(const QColor &ink, const GroundShades &ground, double ratio)
{
    if (!ink.isValid() || !ground.isValid() || LeastContrast(ink, ground) >= ratio + TypeSpare)
        return ink;
    // Lighter than the lightest shade or darker than the darkest: the way
    // ReadableOn takes on the shade the ink stands out from least first.
    const QColor weakest =
        ContrastRatio(ink, ground.light) <= ContrastRatio(ink, ground.dark) ? ground.light : ground.dark;
    const bool lightenFirst = LightInkReads(weakest);
    QColor best;
    for (const bool lighten : {lightenFirst, !lightenFirst}) {
        const QColor candidate = Toward(ink, lighten ? ground.light : ground.dark, ratio + TypeSpare, lighten);
        if (LeastContrast(candidate, ground) >= ratio + TypeSpare)
            return candidate;
        if (!best.isValid() || LeastContrast(candidate, ground) > LeastContrast(best, ground))
            best = candidate;
    }
    return best;
}

bool KeepsItsHue(const QColor &ink, const QColor &ground)
{
    // Colourfulness, not saturation: a red all but black or all but white
    // is still fully saturated, yet no longer reads as red.
    const auto chroma = [](const QColor &c) {
        const QColor rgb = c.toRgb();
        return std::max({rgb.red(), rgb.green(), rgb.blue()}) - std::min({rgb.red(), rgb.green(), rgb.blue()});
    };
    const QColor readable = ReadableOn(ink, ground);
    return ContrastRatio(readable, ground) >= ReadableContrast && chroma(readable) * 2 >= chroma(ink);
}

namespace {

// The opaque enough pixels of a picture: what its ink is made of.
bool Inked(QRgb pixel)
{
    return qAlpha(pixel) >= 128;
}

// Whether every inked pixel of the picture is the same colour, within the
// rounding of antialiased edges.
bool OneColour(const QImage &image, QRgb *colour)
{
    bool found = false;
    QRgb first = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (!Inked(line[x]))
                continue;
            if (!found) {
                first = line[x];
                found = true;
            } else if (std::abs(qRed(line[x]) - qRed(first)) > 8 || std::abs(qGreen(line[x]) - qGreen(first)) > 8
                       || std::abs(qBlue(line[x]) - qBlue(first)) > 8) {
                return false;
            }
        }
    }
    *colour = first;
    return found;
}

// A pixel as it is drawn over the ground: a half-transparent edge shows
// partly the ground's colour.
QColor Over(QRgb pixel, const QColor &ground)
{
    const int alpha = qAlpha(pixel);
    const auto mix = [alpha](int ink, int under) { return (ink * alpha + under * (255 - alpha)) / 255; };
    return QColor(mix(qRed(pixel), ground.red()), mix(qGreen(pixel), ground.green()), mix(qBlue(pixel), ground.blue()));
}

// The contrast a pixel must pass to be ink rather than the ground's own
// colour or a shade of it (antialiased fringes, a face's gradient).
constexpr double InkThreshold = 1.25;

} // namespace

namespace {

// Whether `rect` of the image holds a colour swatch (ColourSwatch): an
// opaque white ring round a black one round a body of one colour.
bool SwatchAt(const QImage &image, const QRect &rect)
{
    if (rect.width() < 8 || rect.height() < 8 || !image.rect().contains(rect))
        return false;
    const auto ring = [&image](const QRect &r, const auto &test) {
        for (int x = r.left(); x <= r.right(); ++x)
            if (!test(image.pixel(x, r.top())) || !test(image.pixel(x, r.bottom())))
                return false;
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (!test(image.pixel(r.left(), y)) || !test(image.pixel(r.right(), y)))
                return false;
        return true;
    };
    const QRgb body = image.pixel(rect.center());
    return ring(rect, [](QRgb p) { return p == 0xffffffffu; }) && ring(rect.adjusted(1, 1, -1, -1), [](QRgb p) {
               return p == 0xff000000u;
           }) && ring(rect.adjusted(2, 2, -2, -2), [body](QRgb p) { return p == body; });
}

} // namespace

double MostInkContrast(const QImage &picture, const QColor &ground)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // A swatch's body is the colour a list offers, shown as it is: what
    // must stand out is its edge, white round black (the picture itself,
    // or one a margin of up to three pixels round it).
    for (int margin = 0; margin <= 3; ++margin)
        if (SwatchAt(image, image.rect().adjusted(margin, margin, -margin, -margin)))
            return std::max(ContrastRatio(Qt::white, ground), ContrastRatio(Qt::black, ground));
    QList<double> ink;
    double strongest = 1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double ratio = ContrastRatio(Over(line[x], ground), ground);
            strongest = std::max(strongest, ratio);
            if (ratio >= InkThreshold)
                ink.append(ratio);
        }
    }
    if (ink.isEmpty())
        return strongest;
    // The contrast that at least half of the ink reaches.
    const auto half = ink.begin() + (ink.size() - 1) / 2;
    std::nth_element(ink.begin(), half, ink.end(), std::greater<>());
    return *half;
}

namespace {

QImage Unpremultiplied(const QPixmap &picture)
{
    return picture.toImage().convertToFormat(QImage::Format_ARGB32);
}

QPixmap FromImage(const QImage &image, const QPixmap &like)
{
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(like.devicePixelRatio());
    return result;
}

QImage Recoloured(QImage image, const QColor &ink)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgba(ink.red(), ink.green(), ink.blue(), qAlpha(line[x]));
    }
    return image;
}

// Every pixel's lightness moved by `shift` (HSL), hues and alpha kept.
QImage Lightened(const QImage &image, float shift)
{
    QImage result = image;
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QColor hsl = QColor::fromRgba(line[x]).toHsl();
            const float lightness = std::clamp(hsl.lightnessF() + shift, 0.0f, 1.0f);
            line[x] = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness, hsl.alphaF()).rgba();
        }
    }
    return result;
}

// The picture with every partly see-through pixel twice as solid (what is
// wholly clear stays clear).
QImage Firmer(const QImage &image)
{
    QImage result = image;
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), std::min(255, qAlpha(line[x]) * 2));
    }
    return result;
}

// A little above the least, for the antialiased edges of small glyphs.
constexpr double PictureAim = ReadablePictureContrast + 0.2;

// A picture as it will show over `under`, the ground painted under its
// place (centred on it); alone where there is none.
QImage InPlace(const QImage &picture, const QImage &under)
{
    if (under.isNull())
        return picture;
    QImage place = under.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    place.setDevicePixelRatio(1);
    QImage drawn = picture;
    drawn.setDevicePixelRatio(1);
    QPainter painter(&place);
    painter.drawImage(QPoint((place.width() - drawn.width()) / 2, (place.height() - drawn.height()) / 2), drawn);
    painter.end();
    return place;
}

// How most of a picture's ink, as it will show (over `under`, else alone),
// stands out from the shade of its ground it stands out from least.
double LeastInk(const QImage &image, const GroundShades &ground, const QImage &under)
{
    const QImage shown = InPlace(image, under);
    return std::min(MostInkContrast(shown, ground.light), MostInkContrast(shown, ground.dark));
}

bool InkReadsOn(const QImage &image, const GroundShades &ground, double ratio, const QImage &under)
{
    return LeastInk(image, ground, under) >= ratio;
}

// A one-colour picture in its colour made readable on every shade
// (ReadableOnShades), aimed higher where its strokes are too thin to show
// their full colour.
QImage RecolouredToRead(const QImage &image, const QColor &colour, const GroundShades &ground, const QImage &under)
{
    QImage recoloured;
    for (double aim = PictureAim; aim <= 21; aim += 0.25) {
        const QColor ink = ReadableOnShades(colour, ground, aim - TypeSpare);
        recoloured = Recoloured(image, ink);
        if (InkReadsOn(recoloured, ground, PictureAim, under) || ink == QColor(Qt::white) || ink == QColor(Qt::black))
            break;
    }
    // A see-through body in a solid ring (a faint disc) reads in no colour
    // of its own: it is made more solid until it does.
    for (int firmer = 0; firmer < 8 && !InkReadsOn(recoloured, ground, PictureAim, under); ++firmer)
        recoloured = Firmer(recoloured);
    return recoloured;
}

} // namespace

QPixmap ReadablePicture(const QPixmap &picture, const QColor &ground, const QColor &ink)
{
    const QImage image = Unpremultiplied(picture);
    QRgb colour = 0;
    if (!OneColour(image, &colour) || ContrastRatio(QColor::fromRgb(colour), ground) >= ReadablePictureContrast)
        return picture;
    return FromImage(Recoloured(image, ink), picture);
}

QPixmap ReadableOnGround(const QPixmap &picture, const QColor &ground)
{
    if (picture.isNull() || !ground.isValid())
        return picture;
    if (MostInkContrast(Unpremultiplied(picture), ground) >= ReadablePictureContrast)
        return picture;
    return ReadableOnShades(picture, GroundShades{ground, ground});
}

namespace {

// The image a painter paints into, `rect` in its pixels (`place`) and the
// part of it the painter may paint (`area`); null where it paints into no
// image.
const QImage *PaintedImage(QPainter *painter, const QRect &rect, QRect *place, QRect *area)
{
    QPaintEngine *engine = painter ? painter->paintEngine() : nullptr;
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
        || engine->paintDevice()->devType() != QInternal::Image)
        return nullptr;
    const auto *image = static_cast<const QImage *>(engine->paintDevice());
    *place = painter->deviceTransform().mapRect(QRectF(rect)).toAlignedRect();
    // Only what this painter may paint: a place reaching past a widget's
    // edge (a cell scrolled half away) lies over its neighbours' pixels.
    *area = *place & image->rect();
    if (const QRegion system = engine->systemClip(); !system.isEmpty())
        *area &= system.boundingRect();
    if (painter->hasClipping())
        *area &= painter->deviceTransform().mapRect(painter->clipBoundingRect()).toAlignedRect();
    return image;
}

// How many of the pixels a painter has painted under `rect` (or its
// outermost ring) are of each colour; none where it paints into no image.
QHash<QRgb, int> PaintedColours(QPainter *painter, const QRect &rect, bool edge)
{
    QRect place, area;
    const QImage *image = PaintedImage(painter, rect, &place, &area);
    if (!image || area.isEmpty())
        return {};
    // Every pixel of a place of text; a few thousand of a wide one.
    const int step = std::max(1, int(std::sqrt(double(area.width()) * area.height() / 20000.0)));
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); y += step)
        for (int x = area.left(); x <= area.right(); x += step)
            if (!edge || x == place.left() || x == place.right() || y == place.top() || y == place.bottom())
                ++counts[image->pixel(x, y) | 0xff000000u];
    // A ring cut away by the clip: the place itself, not yet drawn on, is the ground.
    if (counts.isEmpty() && edge)
        return PaintedColours(painter, rect, false);
    return counts;
}

} // namespace

QImage PaintedUnder(QPainter *painter, const QRect &rect)
{
    QRect place, area;
    const QImage *image = PaintedImage(painter, rect, &place, &area);
    if (!image)
        return QImage();
    QImage under(place.size(), QImage::Format_ARGB32_Premultiplied);
    under.fill(Qt::transparent);
    if (!area.isEmpty()) {
        QImage painted = image->copy(area);
        painted.setDevicePixelRatio(1);
        QPainter copy(&under);
        copy.drawImage(area.topLeft() - place.topLeft(), painted);
    }
    return under;
}

GroundShades PaintedShades(QPainter *painter, const QRect &rect, bool edge)
{
    return ShadesOf(PaintedColours(painter, rect, edge));
}

GroundShades ShadesOf(const QHash<QRgb, int> &counts)
{
    QList<std::pair<double, QRgb>> byLuminance;
    int total = 0;
    for (auto it = counts.keyValueBegin(); it != counts.keyValueEnd(); ++it) {
        byLuminance.append({ContrastRatio(QColor::fromRgb((*it).first), Qt::black), (*it).first});
        total += (*it).second;
    }
    if (byLuminance.isEmpty())
        return {};
    std::sort(byLuminance.begin(), byLuminance.end());
    // Up to one pixel in twenty at either end is a mark, not the ground.
    const auto shade = [&](auto first, auto last) {
        int skipped = 0;
        for (auto it = first; it != last; ++it) {
            skipped += counts.value(it->second);
            if (skipped * 20 > total)
                return QColor::fromRgb(it->second);
        }
        return QColor::fromRgb((last - 1)->second);
    };
    return {shade(byLuminance.rbegin(), byLuminance.rend()), shade(byLuminance.begin(), byLuminance.end())};
}

QPixmap ReadableOnShades(const QPixmap &picture, const GroundShades &ground, const QImage &under)
{
    if (picture.isNull() || !ground.isValid())
        return picture;
    const QImage image = Unpremultiplied(picture);
    // Left as it is with a little to spare: a shaded ground is a shade
    // lighter or darker a row further on.
    if (InkReadsOn(image, ground, ReadablePictureContrast + 0.1, under))
        return picture;
    QRgb colour = 0;
    QImage best = image;
    if (OneColour(image, &colour)) {
        best = RecolouredToRead(image, QColor::fromRgb(colour), ground, under);
        if (InkReadsOn(best, ground, PictureAim, under))
            return FromImage(best, picture);
    } else {
        // A coloured one lighter or darker as a whole, by the least that
        // reads; where none does on every shade, the one that stands out most.
        double bestContrast = LeastInk(image, ground, under);
        for (int step = 1; step <= 100; ++step)
            for (const float shift : {0.01f * step, -0.01f * step}) {
                const QImage shifted = Lightened(image, shift);
                const double contrast = LeastInk(shifted, ground, under);
                if (contrast >= PictureAim)
                    return FromImage(shifted, picture);
                if (contrast > bestContrast) {
                    best = shifted;
                    bestContrast = contrast;
                }
            }
    }
    // Where the ground's own shading round the picture leaves none reading
    // as it will show (a button's frame line round its picture, all but the
    // face inside it ink against the line), it is judged alone on each shade.
    if (!under.isNull())
        return ReadableOnShades(picture, ground);
    return FromImage(best, picture);
}

QColor PaintedGround(QPainter *painter, const QRect &rect, bool edge)
{
    const QHash<QRgb, int> counts = PaintedColours(painter, rect, edge);
    if (counts.isEmpty())
        return QColor();
    const auto most = std::max_element(counts.keyValueBegin(), counts.keyValueEnd(),
                                       [](auto a, auto b) { return a.second < b.second; });
    return QColor::fromRgb((*most).first);
}

namespace {

// Keeps one colour of a widget's palette readable on another of its
// colours whenever the palette changes (a new look reaches every widget so).
class InkKeeper : public QObject {
public:
    struct Rule {
        QPalette::ColorGroup group;  // QPalette::All: every group, read as the widget's current one
        QPalette::ColorRole inkRole;
        QPalette::ColorRole groundRole;
        QColor ink;                  // else the look's own colour of `lookRole`, not one set here under another look
        QPalette::ColorRole lookRole;
    };

    InkKeeper(QWidget *widget, const Rule &rule) : QObject(widget), m_widget(widget), m_rule(rule)
    {
        widget->installEventFilter(this);
        Apply();
    }

    bool Keeps(const Rule &rule) const { return m_rule.group == rule.group && m_rule.inkRole == rule.inkRole; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::PaletteChange)
            Apply();
        return false;
    }

private:
    void Apply()
    {
        QPalette palette = m_widget->palette();
        const bool every = m_rule.group == QPalette::All;
        const QPalette::ColorGroup read = every ? palette.currentColorGroup() : m_rule.group;
        const QColor ink = m_rule.ink.isValid() ? m_rule.ink
                                                : QApplication::palette(m_widget).color(read, m_rule.lookRole);
        const QColor color = ReadableOn(ink, palette.color(read, m_rule.groundRole));
        // Setting the palette sends a change of its own; the same colour ends it.
        if (palette.color(read, m_rule.inkRole) == color
            && palette.isBrushSet(every ? QPalette::Active : m_rule.group, m_rule.inkRole))
            return;
        palette.setColor(m_rule.group, m_rule.inkRole, color);
        m_widget->setPalette(palette);
    }

    QWidget *m_widget;
    Rule m_rule;
};

// One keeper per colour kept: a new rule for it replaces the one before.
void Keep(QWidget *widget, const InkKeeper::Rule &rule)
{
    const QObjectList children = widget->children();
    for (QObject *child : children)
        if (auto *keeper = dynamic_cast<InkKeeper *>(child); keeper && keeper->Keeps(rule))
            delete keeper;
    new InkKeeper(widget, rule);
}

} // namespace

void KeepTextReadable(QWidget *field, const QColor &ink)
{
    Keep(field, {QPalette::All, QPalette::Text, QPalette::Base, ink, QPalette::Text});
}

void KeepTextReadable(QWidget *field, QPalette::ColorRole role)
{
    Keep(field, {QPalette::All, QPalette::Text, QPalette::Base, QColor(), role});
}

namespace {

// Whether a label draws its text through a text control of its own (rich
// text, or text that can be selected) rather than through the style.
bool DrawsThroughTextControl(const QLabel *label)
{
    if (label->text().isEmpty())
        return false;
    if (label->textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard))
        return true;
    return label->textFormat() == Qt::RichText || label->textFormat() == Qt::MarkdownText
           || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

// Moves a label's text and link colours toward readable on the ground
// painted under it, just before the label paints; remembers the colours the
// page or the look chose, so that each change of look starts from them.
class TextControlKeeper : public QObject {
public:
    explicit TextControlKeeper(QLabel *label) : QObject(label), m_label(label)
    {
        label->installEventFilter(this);
        Capture();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_label)
            return false;
        if (event->type() == QEvent::PaletteChange && !m_applying)
            Capture();
        else if (event->type() == QEvent::Paint && m_label->isEnabled() && DrawsThroughTextControl(m_label))
            Apply();
        return false;
    }

private:
    struct Ink {
        QPalette::ColorRole role;
        QColor chosen;
        QColor applied;         // what this keeper set, invalid when nothing
        bool inherited = true;  // the page set no colour of its own
    };

    QColor Inherited(QPalette::ColorRole role) const
    {
        const QWidget *parent = m_label->parentWidget();
        return parent ? parent->palette().color(QPalette::Active, role)
                      : QApplication::palette(m_label).color(QPalette::Active, role);
    }

    void Capture()
    {
        const QPalette palette = m_label->palette();
        m_inks[0].role = m_label->foregroundRole();
        for (Ink &ink : m_inks) {
            const QColor now = palette.color(QPalette::Active, ink.role);
            if (ink.applied.isValid() && now == ink.applied) {
                // Still this keeper's colour: a new look reaches it only through the parent.
                if (ink.inherited)
                    ink.chosen = Inherited(ink.role);
                continue;
            }
            ink.chosen = now;
            ink.inherited = !palette.isBrushSet(QPalette::Active, ink.role);
            ink.applied = QColor();
        }
    }

    void Apply()
    {
        QColor ground;
        {
            QPainter painter(m_label);
            ground = PaintedGround(&painter, m_label->contentsRect());
        }
        if (!ground.isValid())
            return;
        QPalette palette = m_label->palette();
        bool changed = false;
        for (Ink &ink : m_inks) {
            const QColor readable = ReadableOn(ink.chosen, ground);
            if (palette.color(QPalette::Active, ink.role) == readable)
                continue;
            palette.setColor(QPalette::Active, ink.role, readable);
            palette.setColor(QPalette::Inactive, ink.role, readable);
            ink.applied = readable;
            changed = true;
        }
        if (changed) {
            // The label paints with it at once; the next paint finds it readable and changes nothing.
            m_applying = true;
            m_label->setPalette(palette);
            m_applying = false;
        }
        ColourLinks(ReadableOn(m_inks[1].chosen, ground));
    }

    // Rich text's links take the application's link colour of the moment
    // the text is read, never the label's: they are given theirs here.
    void ColourLinks(const QColor &colour)
    {
        // The text is read into the label's document when it is measured.
        m_label->sizeHint();
        auto *document = m_label->findChild<QTextDocument *>();
        if (!document)
            return;
        QList<std::pair<int, int>> links;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const QTextCharFormat format = fragment.charFormat();
                if (format.isAnchor() && !format.anchorHref().isEmpty() && format.foreground().color() != colour)
                    links.append({fragment.position(), fragment.length()});
            }
        QTextCharFormat linkColour;
        linkColour.setForeground(colour);
        for (const auto &[position, length] : links) {
            QTextCursor cursor(document);
            cursor.setPosition(position);
            cursor.setPosition(position + length, QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(linkColour);
        }
    }

    QLabel *m_label;
    Ink m_inks[2] = {{QPalette::WindowText, {}, {}, true}, {QPalette::Link, {}, {}, true}};
    bool m_applying = false;
};

} // namespace

void KeepTextControlReadable(QLabel *label)
{
    const QObjectList children = label->children();
    for (QObject *child : children)
        if (dynamic_cast<TextControlKeeper *>(child))
            return;
    new TextControlKeeper(label);
}

namespace {

// Gives a button its picture as it reads on the ground it is painted on
// now, just before the button paints; remembers the picture the page chose, so
// that each change of look starts from it.
class PictureKeeper : public QObject {
public:
    explicit PictureKeeper(QAbstractButton *button) : QObject(button), m_button(button)
    {
        button->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_button && event->type() == QEvent::Paint && !m_applying)
            Apply();
        return false;
    }

private:
    // The ground the picture stands on now: its shades round the picture's
    // place and what is painted under it, the ground round the button or,
    // under the pointer or pressed, the face the style draws there.
    struct Ground {
        GroundShades shades;
        QImage under;
    };

    // Where the button draws its picture, with a ring of three pixels of
    // the ground round it, as it is seen: a command link 7 pixels in, 10
    // down (moved as a pressed button's contents are), any other (a line
    // edit's) in its middle.
    QRect PicturePlace() const
    {
        if (!qobject_cast<QCommandLinkButton *>(m_button))
            return QStyle::alignedRect(m_button->layoutDirection(), Qt::AlignCenter,
                                       m_button->icon().actualSize(m_button->iconSize()), m_button->rect())
                       .adjusted(-3, -3, 3, 3)
                   & m_button->rect();
        QStyleOptionButton option;
        option.initFrom(m_button);
        QStyle *style = m_button->style();
        const QPoint shift = m_button->isDown()
                                 ? QPoint(style->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, m_button),
                                          style->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, m_button))
                                 : QPoint();
        return QRect(QPoint(7, 10) + shift, m_button->icon().actualSize(m_button->iconSize())).adjusted(-3, -3, 3, 3);
    }

    Ground Grounds()
    {
        const QRect place = PicturePlace();
        Ground ground;
        {
            QPainter painter(m_button);
            ground = {PaintedShades(&painter, m_button->rect(), true), PaintedUnder(&painter, place)};
        }
        // Only a command link draws a face of its own under the pointer.
        if (!ground.shades.isValid() || !(m_button->underMouse() || m_button->isDown())
            || !qobject_cast<QCommandLinkButton *>(m_button))
            return ground;
        QImage scratch(m_button->size(), QImage::Format_ARGB32_Premultiplied);
        scratch.fill(ground.shades.light);
        QPainter painter(&scratch);
        // The option the button paints its face with (a push button's own).
        struct OptionOf : QPushButton {
            using QPushButton::initStyleOption;
        };
        QStyleOptionButton option;
        if (auto *push = qobject_cast<QPushButton *>(m_button))
            static_cast<OptionOf *>(push)->initStyleOption(&option);
        else
            option.initFrom(m_button);
        option.features |= QStyleOptionButton::CommandLinkButton;
        m_button->style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, m_button);
        // The face's shading runs on under the picture: it is judged over
        // the face there, against the face's shades round it.
        const GroundShades face = PaintedShades(&painter, place, true);
        if (face.isValid())
            ground = {face, PaintedUnder(&painter, place)};
        return ground;
    }

    // Whether the chosen icon says it is of the button's size: a theme's
    // picture kept only at a smaller size says so, though it is drawn
    // larger, and a command link places its text by what it says.
    bool ChosenFits() const { return m_chosen.actualSize(m_button->iconSize()) == m_button->iconSize(); }

    // The chosen picture at the button's size: an icon theme keeps some
    // pictures only at a smaller size, which the button would draw as it
    // is, smaller than a recoloured one and with its text moved along.
    QPixmap FullSize(QPixmap picture) const
    {
        const QSize size = m_button->iconSize();
        if (picture.isNull() || picture.deviceIndependentSize().toSize() == size)
            return picture;
        const qreal ratio = picture.devicePixelRatio();
        picture = picture.scaled(size * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        picture.setDevicePixelRatio(ratio);
        return picture;
    }

    void Apply()
    {
        const QIcon now = m_button->icon();
        if (now.isNull())
            return;
        const bool chosenAgain = now.cacheKey() != m_applied;
        if (chosenAgain)
            m_chosen = now;
        // A disabled button keeps its faded look, at the size it has enabled.
        if (!m_button->isEnabled()) {
            if (chosenAgain) {
                const QPixmap picture = m_chosen.pixmap(m_button->iconSize());
                const QPixmap full = FullSize(picture);
                SetPicture(full, full.cacheKey() != picture.cacheKey() || !ChosenFits());
                // Enabled again, it is made readable on its ground afresh.
                m_ground = {};
            }
            return;
        }
        const Ground ground = Grounds();
        if (!ground.shades.isValid()
            || (!chosenAgain && ground.shades.light == m_ground.light && ground.shades.dark == m_ground.dark))
            return;
        m_ground = ground.shades;
        const QPixmap picture = m_chosen.pixmap(m_button->iconSize());
        const QPixmap readable = ReadableOnShades(FullSize(picture), ground.shades, ground.under);
        SetPicture(readable, readable.cacheKey() != picture.cacheKey() || !ChosenFits());
    }

    // The chosen icon itself where `picture` is it at its own size, else
    // `picture`.
    void SetPicture(const QPixmap &picture, bool changed)
    {
        m_applying = true;
        m_button->setIcon(changed ? QIcon(picture) : m_chosen);
        m_applying = false;
        m_applied = m_button->icon().cacheKey();
    }

    QAbstractButton *m_button;
    QIcon m_chosen;
    qint64 m_applied = 0;
    GroundShades m_ground;
    bool m_applying = false;
};

} // namespace

void KeepPictureReadable(QAbstractButton *button)
{
    const QObjectList children = button->children();
    for (QObject *child : children)
        if (dynamic_cast<PictureKeeper *>(child))
            return;
    new PictureKeeper(button);
}

void KeepDisabledTextReadable(QWidget *field)
{
    Keep(field, {QPalette::Disabled, QPalette::Text, QPalette::Base, QColor(), QPalette::Text});
}

void KeepGreyedCaptionReadable(QAbstractButton *button)
{
    Keep(button, {QPalette::Disabled, QPalette::ButtonText, QPalette::Window, QColor(), QPalette::ButtonText});
}

void KeepReadable(QLabel *label, const QColor &ink, QPalette::ColorRole ground)
{
    Keep(label, {QPalette::All, QPalette::WindowText, ground, ink, QPalette::WindowText});
}

} // namespace korv
