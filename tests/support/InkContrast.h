#pragma once

#include <QColor>
#include <QHash>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace korv::test {

// The contrast ratio of two colours as the accessibility guidelines count
// it: 1 for the same colour, 21 for black on white; 3 is the least for
// icons and large text.
inline double ContrastRatio(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How well whatever is drawn in a picture of a caption or an icon stands
// out: the background is the picture's most frequent colour, the ink the
// pixel of the highest contrast against it.
struct DrawnInk {
    QColor ground;
    QColor ink;
    double ratio() const { return ground.isValid() ? ContrastRatio(ground, ink) : 1; }
};
DrawnInk InkOnGround(const QImage &picture);

inline double InkContrast(const QImage &picture)
{
    return InkOnGround(picture).ratio();
}

// The picture's most frequent colour (the ground) and its pixel of the
// highest contrast against it (the ink).
inline DrawnInk InkOnGround(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    if (counts.isEmpty())
        return {};
    const QColor background(std::max_element(counts.keyValueBegin(), counts.keyValueEnd(), [](auto a, auto b) {
                                return a.second < b.second;
                            })->first);
    QColor ink = background;
    for (auto it = counts.keyBegin(); it != counts.keyEnd(); ++it)
        if (ContrastRatio(background, QColor(*it)) > ContrastRatio(background, ink))
            ink = QColor(*it);
    return {background, ink};
}

// How the least readable part of a place stands out: against each colour
// that grounds a fair share of it (every band of a shaded face), the
// strongest ink there; the weakest of those. With `groundAtEdge` the
// grounds are those of the place's outermost ring (round a picture).
inline DrawnInk WeakestInk(const QImage &picture, bool groundAtEdge = false)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts, grounds;
    int total = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
            if (!groundAtEdge || x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1) {
                ++grounds[image.pixel(x, y)];
                ++total;
            }
        }
    DrawnInk weakest;
    double least = 100;
    for (auto ground = grounds.keyValueBegin(); ground != grounds.keyValueEnd(); ++ground) {
        if ((*ground).second * 20 < total)
            continue;
        DrawnInk drawn{QColor((*ground).first), QColor((*ground).first)};
        for (auto it = counts.keyBegin(); it != counts.keyEnd(); ++it)
            if (ContrastRatio(drawn.ground, QColor(*it)) > drawn.ratio())
                drawn.ink = QColor(*it);
        if (drawn.ratio() < least) {
            least = drawn.ratio();
            weakest = drawn;
        }
    }
    return weakest;
}

// A colour a page meant (a search's red, a local value's blue) as a look
// shows it: the same hue, at a contrast of at least 4.5 to its ground.
inline bool ReadsAs(const QColor &shown, const QColor &meant, const QColor &ground)
{
    return shown.hsvHue() == meant.hsvHue() && ContrastRatio(shown, ground) >= 4.5;
}

} // namespace korv::test
