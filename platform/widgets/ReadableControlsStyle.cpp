#include "ReadableControlsStyle.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QGroupBox>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace korv {
namespace {

// What is painted round a control at `rect` before it draws itself:
// the ring just outside it where the painter may read it, else what is
// under the control itself (its parent's ground, not yet painted over).
GroundShades GroundRound(QPainter *painter, const QRect &rect)
{
    return PaintedShades(painter, rect.adjusted(-1, -1, 1, 1), true);
}

// A rounded outline at `frame`, as Fusion draws a control's, in `colour`.
void DrawOutline(QPainter *painter, const QRect &frame, const QColor &colour)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->translate(0.5, 0.5);
    painter->setPen(colour);
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(frame.adjusted(0, 0, -1, -1), 2, 2);
    painter->restore();
}

// Whether Fusion outlines the control in the focus colour while it has the
// focus: a field does, a combo box drawn as a button does not.
enum class FocusOutline { Shown, None };

// A control is told from the ground round it by its fill or by its
// outline. Where neither stands out by 3 : 1 the outline is drawn
// again, over Fusion's own (a rounded rectangle at `frame`), in a
// colour that does: the focus colour's hue kept while it shows the focus.
void DrawReadableEdge(const QStyleOption *option, const QColor &fill, const QRect &frame, const GroundShades &round,
                      QPainter *painter, FocusOutline focus = FocusOutline::Shown)
{
    if (!round.isValid())
        return;
    const double needed = ReadablePictureContrast;
    const QPalette &palette = option->palette;
    const bool focused = focus == FocusOutline::Shown && (option->state & QStyle::State_HasFocus);
    // Fusion's own outline; its focus colour goes no lighter than 160.
    QColor outline = palette.color(QPalette::Window).darker(140);
    if (focused) {
        outline = palette.color(QPalette::Highlight).darker(125);
        if (outline.value() > 160)
            outline.setHsl(outline.hslHue(), outline.hslSaturation(), 160);
    }
    if (LeastContrast(fill, round) >= needed || LeastContrast(outline, round) >= needed)
        return;
    DrawOutline(painter, frame,
                focused ? ReadableOnShades(outline, round, needed + 0.3)
                        : ReadableControlsStyle::OutlineOn(palette, round, needed + 0.3));
}

// A solid arrow in `rect` (Fusion's size: eight pixels wide, half as high,
// or less in a small button).
void DrawArrow(QPainter *painter, const QRect &rect, bool pointsUp, const QColor &colour)
{
    const int width = std::min({8, rect.width() - 2, rect.height() * 2}) / 2 * 2;
    if (width < 4)
        return;
    const int height = width / 2;
    const QPoint centre = rect.center() + QPoint(1, pointsUp ? 1 : 0);
    const int left = centre.x() - width / 2, top = centre.y() - height / 2;
    QPolygon triangle;
    if (pointsUp)
        triangle << QPoint(left, top + height) << QPoint(left + width, top + height) << QPoint(left + width / 2, top);
    else
        triangle << QPoint(left, top) << QPoint(left + width, top) << QPoint(left + width / 2, top + height);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawPolygon(triangle);
    painter->restore();
}

} // namespace

ReadableControlsStyle::ReadableControlsStyle(QStyle *base)
    : QProxyStyle(base ? base : QStyleFactory::create(QStringLiteral("Fusion")))
{
}

QColor ReadableControlsStyle::OutlineOn(const QPalette &palette, const GroundShades &round, double ratio)
{
    const QColor outline = Mix(palette.color(QPalette::WindowText), palette.color(QPalette::Window));
    return round.isValid() ? ReadableOnShades(outline, round, ratio) : outline;
}

void ReadableControlsStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                          const QWidget *widget) const
{
    // Fusion frames a group box with a light, half-transparent picture
    // that a light look all but hides: the frame is drawn in a colour
    // that stands out from what is painted round it.
    if (element == PE_FrameGroupBox && (option->state & State_Enabled)) {
        DrawGroupBoxFrame(option, painter, widget);
        return;
    }
    // A field is drawn in the field colour with an outline a shade
    // darker than the window: in a dark look or on a panel of the field
    // colour neither is seen, and an empty field vanishes.
    if (element == PE_PanelLineEdit && (option->state & State_Enabled)) {
        const GroundShades round = GroundRound(painter, option->rect);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
        if (frame && frame->lineWidth > 0)
            DrawReadableEdge(option, option->palette.color(QPalette::Base), option->rect, round, painter);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ReadableControlsStyle::DrawGroupBoxFrame(const QStyleOption *option, QPainter *painter,
                                              const QWidget *widget) const
{
    // Where Fusion puts it: below the title, or a little down without one.
    const auto *box = qobject_cast<const QGroupBox *>(widget);
    const int top = box && !box->isCheckable() && box->title().isEmpty()
                        ? 3
                        : std::max(pixelMetric(PM_ExclusiveIndicatorHeight, option, widget),
                                   option->fontMetrics.height()) + 3;
    const QRect frame = option->rect.adjusted(0, top, 0, 0);
    const GroundShades round = PaintedShades(painter, frame, true);
    if (!round.isValid()) {
        QProxyStyle::drawPrimitive(PE_FrameGroupBox, option, painter, widget);
        return;
    }
    DrawOutline(painter, frame, OutlineOn(option->palette, round, ReadablePictureContrast + 0.3));
}

void ReadableControlsStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                               QPainter *painter, const QWidget *widget) const
{
    if (!(option->state & State_Enabled)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    if (const auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option); spin && control == CC_SpinBox) {
        DrawSpinBox(*spin, painter, widget);
        return;
    }
    if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option); combo && control == CC_ComboBox) {
        DrawComboBox(*combo, painter, widget);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

// Fusion draws a combo box's arrow in the button text's colour, part
// transparent, which on a middle grey face or a light shaded one does not
// read: the box is drawn without its arrow, and a solid arrow over it in
// the button text's colour as it reads on every shade of the face.
void ReadableControlsStyle::DrawComboBox(const QStyleOptionComboBox &option, QPainter *painter,
                                         const QWidget *widget) const
{
    const GroundShades round = GroundRound(painter, option.rect);
    QStyleOptionComboBox bare(option);
    bare.subControls &= ~SC_ComboBoxArrow;
    QProxyStyle::drawComplexControl(CC_ComboBox, &bare, painter, widget);
    if (option.frame) {
        const QColor fill = option.palette.color(option.editable ? QPalette::Base : QPalette::Button);
        DrawReadableEdge(&option, fill, option.rect, round, painter,
                         option.editable ? FocusOutline::Shown : FocusOutline::None);
    }
    if (!(option.subControls & SC_ComboBoxArrow))
        return;
    const QRect arrow = subControlRect(CC_ComboBox, &option, SC_ComboBoxArrow, widget) & option.rect;
    const GroundShades face = PaintedShades(painter, arrow.adjusted(2, 3, -2, -3));
    const QColor ink = option.palette.color(QPalette::ButtonText);
    DrawArrow(painter, arrow, false, face.isValid() ? ReadableOnShades(ink, face) : ink);
}

int ReadableControlsStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                     QStyleHintReturn *returnData) const
{
    const int answer = QProxyStyle::styleHint(hint, option, widget, returnData);
    // A list's lines may stay faint; a grid the user edits shows where each
    // cell ends.
    const auto *view = qobject_cast<const QAbstractItemView *>(widget);
    if (hint == SH_Table_GridLineColor && option && view && view->editTriggers() != QAbstractItemView::NoEditTriggers)
        return int(CellLineOn(QColor::fromRgba(QRgb(answer)), option->palette).rgba());
    return answer;
}

QColor ReadableControlsStyle::CellLineOn(const QColor &line, const QPalette &palette)
{
    QColor light = palette.color(QPalette::Base), dark = palette.color(QPalette::AlternateBase);
    if (ContrastRatio(light, Qt::black) < ContrastRatio(dark, Qt::black))
        std::swap(light, dark);
    return ReadableOnShades(line, GroundShades{light, dark}, ReadablePictureContrast + 0.3);
}

// Fusion draws a spin box's arrows in the window's text colour at
// two thirds, over the buttons' shaded face, where a look's light
// text on a middle grey face cannot read in any colour so faded. The
// face is drawn with all but no arrows, and the arrows solid on it in
// the text colour as it reads on every shade of the face; an arrow
// that cannot step stays faded, half way to the face.
void ReadableControlsStyle::DrawSpinBox(const QStyleOptionSpinBox &option, QPainter *painter,
                                        const QWidget *widget) const
{
    const GroundShades round = GroundRound(painter, option.rect);
    const QColor ink = option.palette.color(QPalette::WindowText);
    QStyleOptionSpinBox faint(option);
    if (option.buttonSymbols == QAbstractSpinBox::UpDownArrows)
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            faint.palette.setColor(group, QPalette::WindowText, option.palette.color(group, QPalette::Button));
    QProxyStyle::drawComplexControl(CC_SpinBox, &faint, painter, widget);
    if (option.frame)
        DrawReadableEdge(&option, option.palette.color(QPalette::Base), option.rect.adjusted(0, 1, 0, -1), round,
                         painter);
    if (option.buttonSymbols != QAbstractSpinBox::UpDownArrows)
        return;
    const QRect up = subControlRect(CC_SpinBox, &option, SC_SpinBoxUp, widget);
    const QRect down = subControlRect(CC_SpinBox, &option, SC_SpinBoxDown, widget);
    const GroundShades face = PaintedShades(painter, up.united(down));
    const QColor solid = face.isValid() ? ReadableOnShades(ink, face) : ink;
    const QColor faded =
        Mix(solid, face.isValid() ? Mix(face.light, face.dark) : option.palette.color(QPalette::Button));
    const auto arrow = [&](const QRect &rect, bool pointsUp, bool enabled) {
        DrawArrow(painter, rect, pointsUp, enabled ? solid : faded);
    };
    arrow(up, true, option.stepEnabled & QAbstractSpinBox::StepUpEnabled);
    arrow(down, false, option.stepEnabled & QAbstractSpinBox::StepDownEnabled);
}

} // namespace korv
