#pragma once

#include <QString>

#include <functional>

namespace korv {

// Windows Installer has no counterpart here: by default every product
// answers "not installed" and every component has no folder. Tests put
// installed components in place through the seam.
struct TMsiSeam {
    std::function<int(const QString &productCode)> QueryProductState;
    // The component's key path and its state.
    std::function<int(const QString &productCode, const QString &componentId, QString &path)> GetComponentPath;
};
TMsiSeam &MsiSeam();

int MsiQueryProductState(const QString &productCode);
// The folder of the component's key path, with a trailing "/", when it is
// installed locally; else "".
QString GetMsiComponentFolder(const QString &productCode, const QString &componentId);

} // namespace korv
