#include "LookController.h"

#include "Exception.h"
#include "UserFile.h"
#include "widgets/IconTheme.h"
#include "widgets/ReadableColor.h"
#include "widgets/ReadableControlsStyle.h"
#include "qelMiscFuncs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLinkButton>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStringDecoder>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace korv {

namespace {

// The colours a look is made of; everything else is derived from them.
struct LookColors {
    const char16_t *name;
    QRgb window;      // frame, tab row, navigation and status bars
    QRgb windowText;
    QRgb base;        // lists, grids and editors
    QRgb text;
    QRgb highlight;   // selection and hot items
    QRgb ribbon;      // the ribbon's group area
};

// The built-in skins in registration order.
constexpr LookColors BuiltInSkins[] = {
    {u"Office2010Blue", 0xcfddee, 0x1e395b, 0xffffff, 0x000000, 0x4d82c4, 0xdfe9f5},
    {u"Office2010Black", 0x5f5f5f, 0xffffff, 0xf2f2f2, 0x000000, 0xe8a33c, 0xc9c9c9},
    {u"Office2010Silver", 0xe3e7ec, 0x3b3b3b, 0xffffff, 0x000000, 0x8da3c1, 0xf4f6f8},
    {u"Office2007Blue", 0xbfdbff, 0x15428b, 0xffffff, 0x000000, 0xffbd69, 0xdbe7f7},
    {u"Office2007Black", 0x535353, 0xffffff, 0xebebeb, 0x000000, 0xffbd69, 0xc8c8c8},
    {u"Office2007Silver", 0xd0d4dd, 0x4c535c, 0xffffff, 0x000000, 0xffbd69, 0xe8ebef},
    {u"Office2007Green", 0xc8dcb9, 0x2f4f1f, 0xffffff, 0x000000, 0xffbd69, 0xe2edd8},
    {u"Office2007Pink", 0xf2cde0, 0x6b1f45, 0xffffff, 0x000000, 0xffbd69, 0xf9e6ef},
    {u"Xmas2008Blue", 0x9fc3e8, 0x0b2e59, 0xf7fbff, 0x000000, 0xc8102e, 0xd8e8f8},
    {u"GlassOceans", 0xa9d4e6, 0x0c3c4f, 0xffffff, 0x000000, 0x2f8fb5, 0xd2ecf5},
    {u"LiquidSky", 0xb7d8f5, 0x10416b, 0xffffff, 0x000000, 0x4aa0e0, 0xdceefc},
    {u"LondonLiquidSky", 0xc3ced9, 0x23384d, 0xffffff, 0x000000, 0x5a8ab8, 0xe1e8ef},
    {u"McSkin", 0xe4e4e4, 0x333333, 0xffffff, 0x000000, 0x8f8f8f, 0xf0f0f0},
    {u"MoneyTwins", 0xc4d6ea, 0x1f3a5c, 0xffffff, 0x000000, 0x6d96c5, 0xe0ebf6},
    {u"Summer2008", 0xf9e08a, 0x5a3d00, 0xfffdf2, 0x000000, 0xf08c1a, 0xfdf0c4},
    {u"DarkSide", 0x3c3c3c, 0xe6e6e6, 0x2b2b2b, 0xe6e6e6, 0x6b8fbf, 0x4a4a4a},
    {u"Valentine", 0xf4c2cf, 0x7a1030, 0xfff7f9, 0x000000, 0xd62d5a, 0xfbe1e8},
    {u"Pumpkin", 0xf0a04b, 0x3b1d00, 0xfff4e6, 0x000000, 0x2b2b2b, 0xf7c58f},
    {u"Springtime", 0xcfe8b0, 0x2d4a12, 0xfbfff5, 0x000000, 0x7cb342, 0xe6f4d4},
};

// How far a disabled picture stands out from its ground at the least:
// faded, yet seen.
constexpr double DisabledPictureContrast = 1.5;

// A photograph shows as it was taken: lightening it would alter the user's
// picture, and judging its every pixel at each paint takes seconds for one
// the size of a page.
bool IsPhotograph(const QPixmap &pixmap)
{
    const QSize size = pixmap.deviceIndependentSize().toSize();
    return size.width() > LargestGlyph || size.height() > LargestGlyph;
}

// The plain looks of the ultra flat (Office XP) and Office 2003 kinds; the
// standard kind is the style's own palette.
constexpr LookColors UltraFlatLook = {u"", 0xf5f4f0, 0x000000, 0xffffff, 0x000000, 0xb6bdd2, 0xfcfcf9};
constexpr LookColors Office2003Look = {u"", 0xc3daf9, 0x000000, 0xffffff, 0x000000, 0xffc47a, 0xe3efff};

// One style sheet for every look made of colours.
constexpr char16_t StyleSheetTemplate[] = uR"(QWidget#CentralPanel { background-color: @window; }
QWidget#RibbonBody { background-color: @ribbon; }
QWidget#RibbonBody QWidget { color: @ribbonText; }
QWidget#RibbonBody QWidget:disabled { color: @ribbonDisabledText; }
QStatusBar { background-color: @ribbon; color: @ribbonText; border-top: 1px solid @border; }
QSplitter::handle { background-color: @window; }
QMenu::item:selected { background-color: @highlight; color: @highlightText; }
QToolTip { background-color: @base; color: @text; border: 1px solid @border; }
)";

// Black or white, whichever stands out more.
QColor TextOn(const QColor &ground)
{
    return ContrastRatio(Qt::white, ground) > ContrastRatio(Qt::black, ground) ? QColor(Qt::white) : QColor(Qt::black);
}

QColor HighlightedTextFor(const QColor &highlight)
{
    return TextOn(highlight);
}

// The text on the ribbon's group area: the window's text where it reads
// there, else black or white (a dark frame can hold a light ribbon).
QColor RibbonTextFor(const LookColors &colors)
{
    const QColor ribbon(colors.ribbon);
    const QColor windowText(colors.windowText);
    if (ContrastRatio(windowText, ribbon) >= ReadableContrast)
        return windowText;
    return TextOn(ribbon);
}

QPalette MakePalette(const LookColors &colors)
{
    const QColor window(colors.window);
    const QColor windowText(colors.windowText);
    const QColor base(colors.base);
    const QColor text(colors.text);
    const QColor highlight(colors.highlight);
    QPalette palette(window.lighter(104), window);
    const auto set = [&palette](QPalette::ColorRole role, const QColor &color, const QColor &disabled) {
        palette.setColor(QPalette::Active, role, color);
        palette.setColor(QPalette::Inactive, role, color);
        palette.setColor(QPalette::Disabled, role, disabled);
    };
    set(QPalette::WindowText, windowText, Mix(windowText, window));
    set(QPalette::ButtonText, windowText, Mix(windowText, window));
    set(QPalette::Text, text, Mix(text, base));
    set(QPalette::Base, base, window);
    set(QPalette::AlternateBase, base.darker(104), window);
    set(QPalette::Highlight, highlight, Mix(highlight, window));
    set(QPalette::HighlightedText, HighlightedTextFor(highlight), Mix(text, base));
    set(QPalette::ToolTipBase, base, base);
    set(QPalette::ToolTipText, text, text);
    // A hint in an empty field is read as much as its text.
    const QColor placeholder = ReadableOn(Mix(text, base), base);
    set(QPalette::PlaceholderText, placeholder, placeholder);
    // Links in the painter's blue, lightened where it would not read on a dark base.
    const QColor link = base.lightness() < 128 ? QColor(0x8a, 0xb4, 0xf8) : QColor(0x00, 0x00, 0xff);
    set(QPalette::Link, link, Mix(link, base));
    set(QPalette::LinkVisited, link, Mix(link, base));
    return palette;
}

QString MakeStyleSheet(const LookColors &colors)
{
    const QColor window(colors.window);
    const QColor highlight(colors.highlight);
    const struct {
        const char16_t *key;
        QColor color;
    } values[] = {
        {u"@windowText", QColor(colors.windowText)},
        {u"@window", window},
        {u"@base", QColor(colors.base)},
        {u"@text", QColor(colors.text)},
        {u"@highlightText", HighlightedTextFor(highlight)},
        {u"@highlight", highlight},
        {u"@ribbonText", RibbonTextFor(colors)},
        {u"@ribbonDisabledText", Mix(RibbonTextFor(colors), QColor(colors.ribbon))},
        {u"@ribbon", QColor(colors.ribbon)},
        {u"@border", window.darker(125)},
    };
    QString sheet = QString::fromUtf16(StyleSheetTemplate);
    // Longer keys first where one is the start of another ("@window" of "@windowText").
    for (const auto &value : values)
        sheet.replace(QString::fromUtf16(value.key), value.color.name());
    return sheet;
}

// Fusion with readable controls, and the disabled images of the program's
// own image lists.
class LookStyle : public ReadableControlsStyle {
public:
    LookStyle() = default;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // Qt asks for an upward arrow on a column sorted in descending order;
        // the arrow points the way the values run, as users know it: up for
        // ascending, down for descending (newest first).
        if (const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option);
            header && element == PE_IndicatorHeaderArrow && header->sortIndicator != QStyleOptionHeader::None) {
            QStyleOptionHeader flipped(*header);
            flipped.sortIndicator = header->sortIndicator == QStyleOptionHeader::SortUp ? QStyleOptionHeader::SortDown
                                                                                         : QStyleOptionHeader::SortUp;
            QProxyStyle::drawPrimitive(element, &flipped, painter, widget);
            return;
        }
        // Fusion draws a tree's expand arrows half transparent in the
        // window's text colour, which a look with a dark frame and light
        // lists (or a strong selection colour) makes vanish: they are drawn
        // solid, in the colour of the row's text as it reads there.
        if (element == PE_IndicatorBranch && (option->state & State_Children)) {
            const bool selected = option->state & State_Selected;
            const QColor text = option->palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
            const QColor ground = selected ? option->palette.color(QPalette::Highlight)
                                           : PaintedGround(painter, option->rect);
            const int size = std::min({option->rect.width(), option->rect.height(), 9}) / 2 * 2 + 1;
            const QPointF centre = QRectF(option->rect).center();
            const qreal half = size / 2.0;
            QPolygonF arrow;
            if (option->state & State_Open)
                arrow << centre + QPointF(-half, -half / 2) << centre + QPointF(half, -half / 2)
                      << centre + QPointF(0, half / 2 + 0.5);
            else
                arrow << centre + QPointF(-half / 2, -half) << centre + QPointF(-half / 2, half)
                      << centre + QPointF(half / 2 + 0.5, 0);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->setPen(Qt::NoPen);
            painter->setBrush(ground.isValid() ? ReadableOn(text, ground) : text);
            painter->drawPolygon(arrow);
            painter->restore();
            return;
        }
        // A shaded ground that text is drawn on can come out a middle grey
        // or a colour that neither light nor dark text reads on all over: a
        // button's face shaded toward the highlight or lighter at its top,
        // a tab page, a selected row. It is drawn again, moved away from
        // the text's colour, until the text reads on every shade of it.
        if (option->state & State_Enabled) {
            const QPalette &palette = option->palette;
            switch (element) {
            case PE_PanelButtonCommand:
                DrawGroundUnder(palette.color(QPalette::ButtonText), option->rect.adjusted(3, 3, -3, -3), element,
                                option, painter, widget);
                return;
            case PE_FrameTabWidget:
                DrawGroundUnder(palette.color(QPalette::WindowText), option->rect.adjusted(3, 3, -3, -3), element,
                                option, painter, widget);
                return;
            case PE_PanelItemViewItem:
                if (option->state & State_Selected) {
                    const QPalette::ColorGroup group = option->state & State_Active ? QPalette::Active : QPalette::Inactive;
                    DrawGroundUnder(palette.color(group, QPalette::HighlightedText), option->rect, element, option,
                                    painter, widget);
                    return;
                }
                break;
            default:
                break;
            }
        }
        if (const auto *box = qstyleoption_cast<const QStyleOptionButton *>(option);
            box && element == PE_IndicatorCheckBox) {
            DrawCheckBox(*box, painter, widget);
            return;
        }
        if (element == PE_IndicatorRadioButton) {
            DrawRadioButton(option, painter, widget);
            return;
        }
        ReadableControlsStyle::drawPrimitive(element, option, painter, widget);
    }

    // Fusion's radio dot is a half-transparent shade of the text colour, a
    // few pixels wide, that a dark look all but swallows, and its ring a
    // shade of the window colour that vanishes on it: the ring reads on
    // what is painted round it, and the dot is the full text colour.
    void DrawRadioButton(const QStyleOption *option, QPainter *painter, const QWidget *widget) const
    {
        const GroundShades round = PaintedShades(painter, option->rect.adjusted(-1, -1, 1, 1), true);
        QProxyStyle::drawPrimitive(PE_IndicatorRadioButton, option, painter, widget);
        const QPalette &palette = option->palette;
        // Fusion's own circle.
        const QRect box = option->rect;
        const QPointF centre = QPointF(box.center()) + QPointF(1, 1);
        const qreal outline = (box.width() + (box.width() + 1) % 2) / 2.0 - 1;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        // Antialiased, most of a thin ring's pixels are blends of it and the
        // ground: its colour stands out further so that they read.
        painter->setPen(OutlineOn(palette, round, ReadableContrast));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(centre, outline, outline);
        if (option->state & State_On) {
            const qreal radius = std::max(outline / 2.0, 1.5);
            painter->setPen(Qt::NoPen);
            painter->setBrush(ReadableOn(palette.color(QPalette::Text), palette.color(QPalette::Base)));
            painter->drawEllipse(centre, radius, radius);
        }
        painter->restore();
    }

    // Fusion outlines a check box in a shade of the window colour, which
    // all but vanishes on a menu, a dark look or a selected row (an
    // unticked box is then not seen at all), and ticks it in the text
    // colour, which a selected row has made readable on the selection,
    // not on the box. The box gets an outline that reads on what is
    // painted round it, and a tick that reads on the box.
    void DrawCheckBox(const QStyleOptionButton &option, QPainter *painter, const QWidget *widget) const
    {
        const GroundShades round = PaintedShades(painter, option.rect.adjusted(-1, -1, 1, 1), true);
        QStyleOptionButton box(option);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QColor fill = box.palette.color(group, QPalette::Base);
            QColor tick = box.palette.color(group, QPalette::Text);
            // The widget's own text colour, where a selected row has changed the one it was given.
            if (widget && ContrastRatio(widget->palette().color(group, QPalette::Text), fill) > ContrastRatio(tick, fill))
                tick = widget->palette().color(group, QPalette::Text);
            box.palette.setColor(group, QPalette::Text, ReadableOn(tick, fill));
        }
        QProxyStyle::drawPrimitive(PE_IndicatorCheckBox, &box, painter, widget);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(OutlineOn(option.palette, round, ReadablePictureContrast + 0.2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }

    // Draws `element` and, where `ink` would not read on every shade of
    // what it painted at `place`, again with the colours it is made of
    // moved away from the ink (darker under light text, lighter under
    // dark), until it does.
    void DrawGroundUnder(const QColor &ink, const QRect &place, PrimitiveElement element, const QStyleOption *option,
                         QPainter *painter, const QWidget *widget) const
    {
        const bool darker = ContrastRatio(ink, Qt::black) > ContrastRatio(ink, Qt::white);
        QPalette palette = option->palette;
        for (int attempt = 0;; ++attempt) {
            DrawWithPalette(element, option, palette, painter, widget);
            const GroundShades shades = PaintedShades(painter, place);
            if (attempt == 8 || !shades.isValid() || LeastContrast(ink, shades) >= ReadableContrast + 0.3)
                return;
            for (QPalette::ColorRole role : {QPalette::Button, QPalette::Highlight, QPalette::Window})
                for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
                    const QColor colour = palette.color(group, role);
                    palette.setColor(group, role, darker ? colour.darker(112) : colour.lighter(112));
                }
        }
    }

    // The base style's drawing of `element` with another palette, the
    // option copied whole (a copy of its base part alone would leave the
    // base style reading past it).
    void DrawWithPalette(PrimitiveElement element, const QStyleOption *option, const QPalette &palette,
                         QPainter *painter, const QWidget *widget) const
    {
        const auto draw = [&](auto copy) {
            copy.palette = palette;
            QProxyStyle::drawPrimitive(element, &copy, painter, widget);
        };
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option))
            draw(*button);
        else if (const auto *tool = qstyleoption_cast<const QStyleOptionToolButton *>(option))
            draw(*tool);
        else if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option))
            draw(*combo);
        else if (const auto *frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame *>(option))
            draw(*frame);
        else if (const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option))
            draw(*item);
        else
            draw(*option);
    }

    // Text and pictures read on the ground actually painted under them,
    // whatever colour a look or a page gave them: a colour that would not
    // stand out is moved toward readable, keeping its hue. Disabled text
    // and pictures keep their faded look.
    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
                      const QString &text, QPalette::ColorRole textRole) const override
    {
        const QColor ink = textRole == QPalette::NoRole ? painter->pen().color() : palette.color(textRole);
        const GroundShades ground = enabled && !text.isEmpty() ? PaintedShades(painter, rect) : GroundShades();
        const QColor readable = ReadableOnShades(ink, ground);
        if (readable == ink) {
            QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
            return;
        }
        painter->save();
        painter->setPen(QPen(readable, painter->pen().widthF()));
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, QPalette::NoRole);
        painter->restore();
    }

    // A disabled picture is faded, not gone: one made for another look (a
    // dark glyph greyed, on a dark window) that all but vanishes on the
    // ground under it is made readable there and then faded to half.
    static QPixmap SeenDisabled(const QPixmap &pixmap, const GroundShades &ground)
    {
        if (!ground.isValid())
            return pixmap;
        const QImage image = pixmap.toImage();
        if (std::min(MostInkContrast(image, ground.light), MostInkContrast(image, ground.dark))
            >= DisabledPictureContrast)
            return pixmap;
        QImage faded = ReadableOnShades(pixmap, ground).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < faded.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(faded.scanLine(y));
            for (int x = 0; x < faded.width(); ++x)
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), qAlpha(line[x]) / 2);
        }
        QPixmap result = QPixmap::fromImage(faded);
        result.setDevicePixelRatio(pixmap.devicePixelRatio());
        return result;
    }

    void drawItemPixmap(QPainter *painter, const QRect &rect, int alignment, const QPixmap &pixmap) const override
    {
        const auto *widget = dynamic_cast<const QWidget *>(painter->device());
        if (pixmap.isNull() || IsPhotograph(pixmap)) {
            QProxyStyle::drawItemPixmap(painter, rect, alignment, pixmap);
            return;
        }
        const QRect at = alignedRect(QGuiApplication::layoutDirection(), QFlag(alignment),
                                     pixmap.deviceIndependentSize().toSize(), rect);
        if (widget && !widget->isEnabled()) {
            QProxyStyle::drawItemPixmap(painter, rect, alignment,
                                        SeenDisabled(pixmap, PaintedShades(painter, at.adjusted(-2, -2, 2, 2), true)));
            return;
        }
        // Judged over the ground painted there, shading and all: a picture
        // made pale enough to pass for one end of a shaded ground is faint
        // ink on the other.
        const QRect place = at.adjusted(-2, -2, 2, 2);
        QProxyStyle::drawItemPixmap(
            painter, rect, alignment,
            ReadableOnShades(pixmap, PaintedShades(painter, place, true), PaintedUnder(painter, place)));
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        // An item view's cell: its text and icon against the cell's own ground.
        const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
        if (element != CE_ItemViewItem || !item || !(item->state & State_Enabled)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionViewItem readable(*item);
        const QPalette::ColorGroup group = item->state & State_Active ? QPalette::Active : QPalette::Inactive;
        QColor ground;
        if (item->state & State_Selected)
            ground = item->palette.color(group, QPalette::Highlight);
        else if (item->backgroundBrush.style() != Qt::NoBrush)
            ground = item->backgroundBrush.color();
        else
            ground = PaintedGround(painter, item->rect);
        if (ground.isValid())
            for (QPalette::ColorRole role : {QPalette::Text, QPalette::HighlightedText})
                readable.palette.setColor(group, role, ReadableOn(item->palette.color(group, role), ground));
        if (item->icon.isNull()) {
            QProxyStyle::drawControl(element, &readable, painter, widget);
            return;
        }
        // The picture goes on last, on the ground the row actually got (a
        // selection drawn again until its text reads, a hot row), which the
        // palette's colours do not tell.
        readable.icon = QIcon();
        QProxyStyle::drawControl(element, &readable, painter, widget);
        const QIcon::Mode mode = item->state & State_Selected ? QIcon::Selected : QIcon::Normal;
        const QIcon::State state = item->state & State_Open ? QIcon::On : QIcon::Off;
        const QRect place = subElementRect(SE_ItemViewItemDecoration, item, widget);
        const QPixmap pixmap = item->icon.pixmap(item->decorationSize, painter->device()->devicePixelRatio(), mode, state);
        const QRect at =
            alignedRect(item->direction, item->decorationAlignment, pixmap.deviceIndependentSize().toSize(), place);
        painter->save();
        painter->setClipRect(item->rect, Qt::IntersectClip);
        painter->drawPixmap(at, IsPhotograph(pixmap)
                                    ? pixmap
                                    : ReadableOnShades(pixmap, PaintedShades(painter, at.adjusted(-2, -2, 2, 2), true)));
        painter->restore();
    }

    using QProxyStyle::polish;
    void polish(QWidget *widget) override
    {
        QProxyStyle::polish(widget);
        // A label's rich or selectable text is drawn by its text control,
        // which drawItemText never sees: it is kept readable on its ground
        // as it paints.
        if (auto *label = qobject_cast<QLabel *>(widget))
            KeepTextControlReadable(label);
        // A command link paints its picture itself, past drawItemPixmap, and
        // so does a line edit's button (a drop-down arrow, a clear button).
        if (auto *link = qobject_cast<QCommandLinkButton *>(widget))
            KeepPictureReadable(link);
        else if (widget->inherits("QLineEditIconButton"))
            KeepPictureReadable(static_cast<QAbstractButton *>(widget));
    }

    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap &pixmap, const QStyleOption *option) const override
    {
        // Only the disabled look has a rule of its own; the active and
        // selected looks keep the image as it is (the base style's own).
        const bool ribbonShown = TLookController::Instance().RibbonShown();
        if (mode != QIcon::Disabled || (ribbonShown && IsWinVistaOrLater()))
            return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
        QPixmap result = QPixmap::fromImage(DisabledImage(pixmap.toImage(), !ribbonShown));
        result.setDevicePixelRatio(pixmap.devicePixelRatio());
        return result;
    }
};

} // namespace

TLookController &TLookController::Instance()
{
    static TLookController controller;
    return controller;
}

TLookController::TLookController()
{
    for (const LookColors &colors : BuiltInSkins)
        m_skins.push_back({QString::fromUtf16(colors.name), MakeStyleSheet(colors), MakePalette(colors)});
}

QStringList TLookController::SkinNames() const
{
    QStringList names;
    for (const Skin &skin : m_skins)
        names << skin.name;
    return names;
}

const TLookController::Skin *TLookController::Find(const QString &name) const
{
    const auto it = std::find_if(m_skins.cbegin(), m_skins.cend(), [&name](const Skin &skin) {
        return skin.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    return it == m_skins.cend() ? nullptr : &*it;
}

bool TLookController::HasSkin(const QString &name) const
{
    return !name.isEmpty() && Find(name);
}

void TLookController::RegisterSkin(const QString &name, const QString &styleSheet,
                                   const std::optional<QPalette> &palette)
{
    UnregisterSkin(name);
    m_skins.push_back({name, styleSheet, palette});
    if (m_skinName.compare(name, Qt::CaseInsensitive) == 0)
        Apply();
}

void TLookController::UnregisterSkin(const QString &name)
{
    std::erase_if(m_skins, [&name](const Skin &skin) { return skin.name.compare(name, Qt::CaseInsensitive) == 0; });
}

void TLookController::LoadUserSkin(const QString &fileName)
{
    QByteArray bytes;
    QString reason;
    if (ReadUserFile(fileName, &bytes, &reason) != UserFileRead::Read)
        throw Exception(QStringLiteral("The skin file %1 cannot be read: %2").arg(fileName, reason));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    // A binary skin of another program is no style sheet.
    if (decoder.hasError() || bytes.contains('\0'))
        throw Exception(QStringLiteral("The skin file %1 is not a style sheet").arg(fileName));
    RegisterSkin(QString::fromUtf16(UserSkinName), text, std::nullopt);
}

bool TLookController::SetSkinName(const QString &name)
{
    const Skin *skin = Find(name);
    if (!skin)
        return false;
    m_skinName = skin->name;
    Apply();
    return true;
}

void TLookController::SetKind(TLookAndFeelKind kind)
{
    m_kind = kind;
    m_skinName.clear();
    Apply();
}

QString TLookController::StyleSheet() const
{
    if (const Skin *skin = m_skinName.isEmpty() ? nullptr : Find(m_skinName))
        return skin->styleSheet;
    switch (m_kind) {
    case TLookAndFeelKind::lfUltraFlat:
        return MakeStyleSheet(UltraFlatLook);
    case TLookAndFeelKind::lfOffice11:
        return MakeStyleSheet(Office2003Look);
    case TLookAndFeelKind::lfStandard:
        break;
    }
    return QString();
}

void TLookController::Apply()
{
    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!application)
        return;
    QPalette palette = QApplication::style()->standardPalette();
    if (const Skin *skin = m_skinName.isEmpty() ? nullptr : Find(m_skinName)) {
        if (skin->palette)
            palette = *skin->palette;
    } else if (m_kind == TLookAndFeelKind::lfUltraFlat) {
        palette = MakePalette(UltraFlatLook);
    } else if (m_kind == TLookAndFeelKind::lfOffice11) {
        palette = MakePalette(Office2003Look);
    }
    // The icon theme first: widgets that draw an icon into a picture of
    // their own do it when the palette change reaches them.
    FollowPaletteWithIconTheme(palette);
    QApplication::setPalette(palette);
    const QString sheet = StyleSheet();
    if (application->styleSheet() != sheet)
        application->setStyleSheet(sheet);
}

void TLookController::InstallStyle(std::function<bool()> ribbonShown)
{
    m_ribbonShown = std::move(ribbonShown);
    if (!dynamic_cast<LookStyle *>(QApplication::style()))
        QApplication::setStyle(new LookStyle);
}

QImage DisabledImage(const QImage &image, bool blend)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = blend ? qAlpha(pixel) * 180 / 255 : qAlpha(pixel);
            const int grey = qGray(pixel);
            line[x] = qRgba(grey, grey, grey, alpha);
        }
    }
    return result;
}

} // namespace korv
