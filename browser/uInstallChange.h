#pragma once

#include <QString>

namespace korv {

// Dispatcher codes of the custom-install frames (sender: the frame's own
// receiver; object: a TInstallChange owned by the sender for the call).
inline constexpr int InstallProjectCreatedCode = 120;
inline constexpr int InstallProjectDeletedCode = 130;
// A project got a new name or description.
inline constexpr int InstallProjectRenamedCode = 140;
inline constexpr int InstallPictureAddedCode = 150;
inline constexpr int InstallPictureRemovedCode = 160;
// A picture got a new title or description.
inline constexpr int InstallPictureChangedCode = 170;

constexpr bool IsInstallChangeCode(int code)
{
    return code >= InstallProjectCreatedCode && code <= InstallPictureChangedCode && code % 10 == 0;
}

// What changed: for the project codes the project folder (Path, with a
// trailing "/"; for a rename the folder under its old name), for the
// picture codes the picture's file (for a new title, under its new name);
// receivers copy what they keep.
struct TInstallChange {
    QString Path;
    QString Name;
    QString Description;
};

} // namespace korv
