#pragma once

#include "widgets/ReadableColor.h"

#include <QHash>
#include <QImage>

#include <algorithm>

namespace korv::test {

// How most of a picture's ink stands out from the ground round it (the
// commonest colour of the place's outermost ring of pixels).
inline double PictureInk(const QImage &place)
{
    const QImage image = place.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> ring;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1)
                ++ring[image.pixel(x, y)];
    const auto most = std::max_element(ring.keyValueBegin(), ring.keyValueEnd(),
                                       [](auto a, auto b) { return a.second < b.second; });
    return MostInkContrast(image, QColor::fromRgb((*most).first));
}

} // namespace korv::test
