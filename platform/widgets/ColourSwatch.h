#pragma once

#include <QIcon>
#include <QSize>

class QColor;

namespace korv {

// A swatch of a colour that is what a list offers (a resistor band, an
// appointment's label or state): the colour as it is, edged in black inside
// white, so that it stands out on any face or list and no look has cause to
// lighten or darken it.
QIcon ColourSwatch(const QColor &colour, const QSize &size);

} // namespace korv
