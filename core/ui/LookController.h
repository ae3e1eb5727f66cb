#pragma once

#include "uSkins.h"

#include <QImage>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace korv {

// The largest glyph the program draws; a picture larger than this on either
// side is a photograph or an illustration, which the look shows as it is.
inline constexpr int LargestGlyph = 64;

// The name a skin loaded from a skin file is registered under.
inline constexpr char16_t UserSkinName[] = u"UserSkin";

// The program-wide look: either a registered skin (a style sheet, with a
// palette for the built-in ones) or one of the plain looks of a
// look-and-feel kind. Every window follows it through the application's
// style, palette and style sheet.
class TLookController {
public:
    static TLookController &Instance();

    // Registered skins in registration order: the built-in ones, then
    // "UserSkin" once a skin file was loaded. Names match without regard to case.
    QStringList SkinNames() const;
    bool HasSkin(const QString &name) const;
    // A second registration under a name replaces the first.
    void RegisterSkin(const QString &name, const QString &styleSheet, const std::optional<QPalette> &palette);
    void UnregisterSkin(const QString &name);
    // Registers the style sheet in a skin file as "UserSkin". Raises
    // Exception when the file cannot be read or holds no style sheet text.
    void LoadUserSkin(const QString &fileName);

    // The skin in use, empty while a plain look is.
    QString SkinName() const { return m_skinName; }
    TLookAndFeelKind Kind() const { return m_kind; }
    // Makes a registered skin the look; an unknown name changes nothing
    // and answers false.
    bool SetSkinName(const QString &name);
    // Makes the plain look of a kind the look, with no skin.
    void SetKind(TLookAndFeelKind kind);
    // The style sheet of what is in use.
    QString StyleSheet() const;

    // Puts the program's style (Fusion with the disabled-image rule below)
    // in place; the query tells whether the main window shows its ribbon.
    void InstallStyle(std::function<bool()> ribbonShown);
    bool RibbonShown() const { return m_ribbonShown && m_ribbonShown(); }

private:
    TLookController();
    struct Skin {
        QString name;
        QString styleSheet;
        std::optional<QPalette> palette;
    };
    const Skin *Find(const QString &name) const;
    void Apply();

    std::vector<Skin> m_skins;
    QString m_skinName;
    TLookAndFeelKind m_kind = TLookAndFeelKind::lfStandard;
    std::function<bool()> m_ribbonShown;
};

// A disabled image: its opacity blended to 180 of 255 when asked, then
// turned to greyscale.
QImage DisabledImage(const QImage &image, bool blend);

} // namespace korv
