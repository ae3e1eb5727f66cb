#pragma once

// What the screen programs write beside a picture for readability.sh: the
// places of the text and pictures the picture shows, as the widgets drawn
// in it lay them out.

#include <QList>
#include <QRect>
#include <QString>

#include <functional>

class QWidget;

namespace korv {

// One place of text or of a picture in a saved screen, in the picture's pixels.
struct ScreenRegion {
    // Large text (18 pt, or 14 pt bold) needs less contrast than text. A
    // check box's or a radio button's place has two pixels of its ground
    // round the box or circle; so has a control's edge (a field, a combo
    // box, a spin box: its outline or fill against the ground round it).
    // A mark is what a control draws on itself (a spin box's or a combo
    // box's arrow), judged as a picture on what is drawn under it. A group
    // box's place is its frame with two pixels round it; an editable cell's
    // is the cell with three pixels of the rows above and below, read by the
    // lines between the rows; a frame's (today's in a calendar) is the frame
    // itself, read against what is just inside it.
    enum Kind {
        Text,
        LargeText,
        Picture,
        CheckBox,
        TickedBox,
        RadioButton,
        ChosenRadioButton,
        Edge,
        Mark,
        GroupBox,
        Cell,
        Frame
    };
    Kind kind = Text;
    QRect rect;
    QString widget;  // class and object name, for the report
    QString caption; // the text shown, or what the picture is for
    const QWidget *source = nullptr;
};

// The enabled, visible text and pictures of `root` and the widgets in it,
// in `root`'s coordinates, each clipped to the widgets around it: labels,
// buttons, check boxes and radio buttons, editors, combo boxes, item views' cells and
// their check boxes, headers and tree branches, the program's image
// controls, the edges of fields, combo boxes and spin boxes with a spin
// box's and a combo box's arrows, group boxes' frames, editable cells and
// the calendar's selection and today's frame. Disabled widgets are left
// out: their faded text is meant not to stand out. So is a place that
// another widget lies over.
QList<ScreenRegion> WidgetRegions(QWidget *root);

// The same for the whole screen: every visible window, in screen
// coordinates less `area`'s corner, a window's places left out where a
// window above it covers them.
QList<ScreenRegion> ScreenRegions(const QRect &area);

// Writes `<picture without .png>.regions` (one place a line: kind, x, y,
// width, height, widget, caption; tab-separated).
bool WriteRegions(const QString &picturePath, const QList<ScreenRegion> &regions);

// Grabs a widget or the screen into a PNG at `path` and writes its regions
// beside it.
bool SaveGrab(QWidget *widget, const QString &path);
inline bool SaveGrab(QWidget &widget, const QString &path)
{
    return SaveGrab(&widget, path);
}
template <class Owner>
    requires requires(const Owner &owner) { owner.get(); }
bool SaveGrab(const Owner &owner, const QString &path)
{
    return SaveGrab(owner.get(), path);
}
bool SaveScreenGrab(const QString &path, const QRect &area = QRect());

// The skin the screens are taken in (KORV_SCREEN_SKIN, which readability.sh
// sets); empty for the look the programs set up themselves.
QString ScreenSkin();

// While it lives, the widgets a case makes are made under another look than
// the screen skin (Dark Side, or a light look for Dark Side's own screens),
// as after a change of look or a restart in another skin: the case's
// screens, taken in the screen skin, show what that change leaves. The
// screen skin comes back through `applySkin` where the case has one (the
// main window's, which tells its pages), else as SaveGrab puts it back.
// Does nothing without a screen skin.
class MadeUnderAnotherLook {
public:
    explicit MadeUnderAnotherLook(std::function<void(const QString &skin)> applySkin = {});
    ~MadeUnderAnotherLook();
    MadeUnderAnotherLook(const MadeUnderAnotherLook &) = delete;
    MadeUnderAnotherLook &operator=(const MadeUnderAnotherLook &) = delete;

private:
    std::function<void(const QString &skin)> m_applySkin;
};

} // namespace korv
