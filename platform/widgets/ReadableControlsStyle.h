#pragma once

// The base of every look of korv and of parlochat's: Fusion, with the edges
// of controls and the marks they draw made to read on what is painted round
// and under them.

#include "ReadableColor.h"

#include <QProxyStyle>

class QStyleOptionSpinBox;

namespace korv {

// Fusion (or `base`), with fields, combo boxes, spin boxes and group boxes
// told from the ground round them at 3 : 1 by their outline or their fill,
// and a spin box's arrows solid on the face under them.
class ReadableControlsStyle : public QProxyStyle {
public:
    explicit ReadableControlsStyle(QStyle *base = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override;

    // A control's outline (a check box's, a field's): half way between the
    // window's text and the window colour, made to stand out by `ratio`
    // from the shades painted round it, where they can be read.
    static QColor OutlineOn(const QPalette &palette, const GroundShades &round, double ratio);

private:
    void DrawGroupBoxFrame(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;
    void DrawSpinBox(const QStyleOptionSpinBox &option, QPainter *painter, const QWidget *widget) const;
};

} // namespace korv
