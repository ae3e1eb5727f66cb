#include "ReadableColor.h"

#include <QEvent>
#include <QImage>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace korv {
namespace {

// Recolours its label whenever the label's palette changes.
class ReadableKeeper : public QObject {
public:
    ReadableKeeper(QLabel *label, const QColor &ink, QPalette::ColorRole ground)
        : QObject(label), m_label(label), m_ink(ink), m_ground(ground)
    {
        label->installEventFilter(this);
        Apply();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_label && event->type() == QEvent::PaletteChange)
            Apply();
        return false;
    }

private:
    void Apply()
    {
        QPalette palette = m_label->palette();
        const QColor color = ReadableOn(m_ink, palette.color(m_ground));
        // Setting the palette sends a change of its own; the same colour ends it.
        if (palette.color(QPalette::WindowText) == color && palette.isBrushSet(QPalette::Active, QPalette::WindowText))
            return;
        palette.setColor(QPalette::WindowText, color);
        m_label->setPalette(palette);
    }

    QLabel *m_label;
    QColor m_ink;
    QPalette::ColorRole m_ground;
};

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

QColor ReadableOn(const QColor &ink, const QColor &ground, double ratio)
{
    // Antialiased type seldom reaches its full colour: a little to spare.
    ratio += 0.3;
    if (!ink.isValid() || !ground.isValid() || ContrastRatio(ink, ground) >= ratio)
        return ink;
    // Away from the ground: towards white on a dark one, towards black on a light one.
    const bool lighten = ContrastRatio(Qt::white, ground) >= ContrastRatio(Qt::black, ground);
    const QColor hsl = ink.toHsl();
    const float hue = hsl.hslHueF(), saturation = hsl.hslSaturationF();
    const float alpha = ink.alphaF();
    float lightness = hsl.lightnessF();
    for (int step = 0; step < 100; ++step) {
        lightness = std::clamp(lightness + (lighten ? 0.01f : -0.01f), 0.0f, 1.0f);
        const QColor candidate = QColor::fromHslF(hue, saturation, lightness, alpha).toRgb();
        if (ContrastRatio(candidate, ground) >= ratio)
            return candidate;
    }
    return lighten ? QColor(Qt::white) : QColor(Qt::black);
}

QPixmap ReadablePicture(const QPixmap &picture, const QColor &ground, const QColor &ink)
{
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    double red = 0, green = 0, blue = 0, weight = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double alpha = qAlpha(line[x]) / 255.0;
            red += qRed(line[x]) * alpha;
            green += qGreen(line[x]) * alpha;
            blue += qBlue(line[x]) * alpha;
            weight += alpha;
        }
    }
    if (weight == 0 || ContrastRatio(QColor(int(red / weight), int(green / weight), int(blue / weight)), ground) >= 3)
        return picture;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgba(ink.red(), ink.green(), ink.blue(), qAlpha(line[x]));
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(picture.devicePixelRatio());
    return result;
}

void KeepReadable(QLabel *label, const QColor &ink, QPalette::ColorRole ground)
{
    const QObjectList children = label->children();
    for (QObject *child : children)
        if (auto *keeper = dynamic_cast<ReadableKeeper *>(child))
            delete keeper;
    new ReadableKeeper(label, ink, ground);
}

} // namespace korv
