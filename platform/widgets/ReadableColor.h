#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QPalette>
#include <QPixmap>

class QAbstractButton;
class QLabel;
class QWidget;
class QPainter;
class QRect;

namespace korv {

// The contrast of two colours as the accessibility guidelines count it:
// 1 for the same colour, 21 for black on white.
double ContrastRatio(const QColor &a, const QColor &b);

// The colour half way between two.
QColor Mix(const QColor &a, const QColor &b);

// The least text contrast the guidelines ask for.
inline constexpr double ReadableContrast = 4.5;

// A colour a page chose for its own text or marks (a red warning, a blue
// local value) as it reads on the ground the look paints under it: the
// same colour where it stands out enough, else its hue made lighter on a
// dark ground or darker on a light one until it does.
QColor ReadableOn(const QColor &ink, const QColor &ground, double ratio = ReadableContrast);

// The other way round: a ground colour (a bar's shade) as text in `ink`
// reads on it: the same where it does, else its hue moved away from the
// ink until it does.
QColor GroundUnder(const QColor &ground, const QColor &ink, double ratio = ReadableContrast);

// The least contrast a picture's ink needs against its ground.
inline constexpr double ReadablePictureContrast = 3.0;

// How a picture stands out from `ground` by most of its ink, not by its
// strongest pixel (a ring round a faint disc): the contrast that at least
// half of its inked pixels reach, each as drawn over the ground (its alpha
// blending it in). Pixels all but the ground's colour are no ink; a picture
// with no other is as strong as its strongest pixel.
double MostInkContrast(const QImage &picture, const QColor &ground);

// Whether `ink` made readable on `ground` (ReadableOn) is still plainly of
// its colour: at least half as colourful as it was (not near black or
// white).
bool KeepsItsHue(const QColor &ink, const QColor &ground);

// A one-colour picture (the icon themes' are) that would all but vanish on
// `ground`, drawn in `ink` instead; any other picture as it is.
QPixmap ReadablePicture(const QPixmap &picture, const QColor &ground, const QColor &ink);

// Any picture as it reads on `ground`: as it is where most of its ink
// stands out (MostInkContrast), else a one-colour picture in its colour made lighter or
// darker until it does (ReadableOn), and a coloured one with all its
// colours made lighter or darker together, so that it keeps its hues and
// shapes.
QPixmap ReadableOnGround(const QPixmap &picture, const QColor &ground);

// The colour a painter has painted most under `rect` so far (the ground
// that text or a picture drawn there will stand on), read from the image
// it paints into; invalid where it paints into no image (a printer). With
// `edge`, the most of the rectangle's outermost ring of pixels: the ground
// round a picture whose own colours may fill most of its place.
QColor PaintedGround(QPainter *painter, const QRect &rect, bool edge = false);

// The lightest and the darkest of the colours under a place: the two ends
// of a shaded face, the same colour on a flat one.
struct GroundShades {
    QColor light;
    QColor dark;
    bool isValid() const { return light.isValid() && dark.isValid(); }
};

// The shades a painter has painted under `rect` so far, leaving out the
// few most extreme pixels (a mark, an antialiased edge); invalid where it
// paints into no image. With `edge`, those of the rectangle's outermost
// ring (round a picture).
GroundShades PaintedShades(QPainter *painter, const QRect &rect, bool edge = false);

// The shades of counted pixel colours (a place's, or the ring round a
// picture), as PaintedShades finds them.
GroundShades ShadesOf(const QHash<QRgb, int> &counts);

// What a painter has painted under `rect` so far, as a picture of its size
// (the ground a picture drawn there will show over, shading and all); what
// lies past where the painter may paint is left clear. Null where it paints
// into no image.
QImage PaintedUnder(QPainter *painter, const QRect &rect);

// The contrast of `ink` against the shade of `ground` it stands out from least.
double LeastContrast(const QColor &ink, const GroundShades &ground);

// ReadableOn for a shaded ground: `ink` as it is where it reads on every
// shade, else its hue made lighter than the lightest or darker than the
// darkest, whichever reads (the way ReadableOn would go first); black or
// white, whichever stands out more, where neither does.
QColor ReadableOnShades(const QColor &ink, const GroundShades &ground, double ratio = ReadableContrast);

// ReadableOnGround for a shaded ground: most of the picture's ink stands
// out from every shade. With `under`, the ground painted under the
// picture's place (PaintedUnder, the picture centred on it), the picture is
// judged as it will show there: over the ground's own shading, which
// counts as ink where it differs from a shade as much as ink does.
QPixmap ReadableOnShades(const QPixmap &picture, const GroundShades &ground, const QImage &under = QImage());

// Keeps a label's text in `ink` as far as it reads on the label's `ground`
// colour, through every change of look.
void KeepReadable(QLabel *label, const QColor &ink, QPalette::ColorRole ground = QPalette::Window);

// Keeps the text and links of a label that draws them through its text
// control (rich text, links, selectable text), which the look's drawing of
// item text never sees, readable on the ground painted under the label:
// each colour the page or the look chose is kept where it reads there, else
// moved toward readable keeping its hue (ReadableOn), through every change
// of look or of the page's colours.
void KeepTextControlReadable(QLabel *label);

// Keeps a field's text (an editor's) in `ink`, or in the look's colour of
// `role` (its hint's, its text's own), as far as it reads on the field's
// ground, through every change of look.
void KeepTextReadable(QWidget *field, const QColor &ink);
void KeepTextReadable(QWidget *field, QPalette::ColorRole role);

// Keeps the picture a button paints itself (a command link's, which the
// look's drawing of pictures never sees) readable on the ground painted
// under the button, or on the face drawn while the pointer is over it or it
// is pressed: most of its ink stands out (ReadableOnShades), through every
// change of look, of that state or of the picture the page gives it.
void KeepPictureReadable(QAbstractButton *button);

// Keeps the text of a field shown but not to be changed (disabled) readable
// on the field's own disabled ground, through every change of look.
void KeepDisabledTextReadable(QWidget *field);

// Keeps the caption of a button greyed to show a choice made (a panel
// chosen once, not to be chosen again) readable on the window's ground:
// still greyed, yet the user's only sign of the choice.
void KeepGreyedCaptionReadable(QAbstractButton *button);

} // namespace korv
