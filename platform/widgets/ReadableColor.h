#pragma once

#include <QColor>
#include <QPalette>
#include <QPixmap>

class QLabel;

namespace korv {

// The contrast of two colours as the accessibility guidelines count it:
// 1 for the same colour, 21 for black on white.
double ContrastRatio(const QColor &a, const QColor &b);

// The least text contrast the guidelines ask for.
inline constexpr double ReadableContrast = 4.5;

// A colour a page chose for its own text or marks (a red warning, a blue
// local value) as it reads on the ground the look paints under it: the
// same colour where it stands out enough, else its hue made lighter on a
// dark ground or darker on a light one until it does.
QColor ReadableOn(const QColor &ink, const QColor &ground, double ratio = ReadableContrast);

// A monochrome picture (the icon themes' are) that would all but vanish on
// `ground`, drawn in `ink` instead; any other picture as it is.
QPixmap ReadablePicture(const QPixmap &picture, const QColor &ground, const QColor &ink);

// Keeps a label's text in `ink` as far as it reads on the label's `ground`
// colour, through every change of look.
void KeepReadable(QLabel *label, const QColor &ink, QPalette::ColorRole ground = QPalette::Window);

} // namespace korv
