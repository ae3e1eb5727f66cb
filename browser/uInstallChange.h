#pragma once

#include <QString>

namespace korv {

// Dispatcher codes of the custom-install frames (sender: the frame's own
// receiver; object: a TInstallChange owned by the sender for the call).
inline constexpr int InstallProjectCreatedCode = 120;
inline constexpr int InstallProjectDeletedCode = 130;
inline constexpr int InstallProjectRenamedCode = 140;
inline constexpr int InstallProjectDescribedCode = 150;
inline constexpr int InstallPictureAddedCode = 160;
inline constexpr int InstallPictureRemovedCode = 170;

// A project folder (Path, with a trailing "/") and what changed; receivers
// copy what they keep.
struct TInstallChange {
    QString Path;
    QString Name;
    QString Description;
};

} // namespace korv
