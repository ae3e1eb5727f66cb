#pragma once

// The base of every look of korv and of parlochat's: Fusion, with the edges
// of controls and the marks they draw made to read on what is painted round
// and under them.

#include "ReadableColor.h"

#include <QProxyStyle>

class QStyleOptionComboBox;
class QStyleOptionSpinBox;

namespace korv {

// Fusion (or `base`), with fields, combo boxes, spin boxes and group boxes
// told from the ground round them at 3 : 1 by their outline or their fill,
// a spin box's and a combo box's arrows solid on the face under them, and
// the cells of views the user edits told apart by the lines between them.
class ReadableControlsStyle : public QProxyStyle {
public:
    explicit ReadableControlsStyle(QStyle *base = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

    // A control's outline (a check box's, a field's): half way between the
    // window's text and the window colour, made to stand out by `ratio`
    // from the shades painted round it, where they can be read.
    static QColor OutlineOn(const QPalette &palette, const GroundShades &round, double ratio);

    // The lines between the cells of a view the user edits, which show
    // where one cell ends: `line` as it stands out by 3 : 1 from the
    // field's colour and the alternate rows'.
    static QColor CellLineOn(const QColor &line, const QPalette &palette);

private:
    void DrawGroupBoxFrame(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;
    void DrawSpinBox(const QStyleOptionSpinBox &option, QPainter *painter, const QWidget *widget) const;
    void DrawComboBox(const QStyleOptionComboBox &option, QPainter *painter, const QWidget *widget) const;
};

} // namespace korv
