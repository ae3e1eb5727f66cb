#pragma once

// What the screen programs share: where the pictures go, and how they are
// saved with the places readability.sh measures (ScreenRegions.h).

#include "ScreenRegions.h"

#include <QDir>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace korv {

// The folder that receives the pictures: KORV_SCREENSHOT_DIR, which
// take-screens.sh sets, else the current folder.
inline QString ScreenFolder()
{
    const QString folder = qEnvironmentVariable("KORV_SCREENSHOT_DIR");
    return folder.isEmpty() ? QDir::currentPath() : folder;
}

// Whether `root` is, or holds, a shown widget of the form class `Form`.
template <class Form>
bool IsShown(const QWidget *root)
{
    const char *form = Form::staticMetaObject.className();
    if (root->isVisible() && root->inherits(form))
        return true;
    const QList<QWidget *> children = root->findChildren<QWidget *>();
    return std::any_of(children.cbegin(), children.cend(),
                       [form](const QWidget *child) { return child->inherits(form) && child->isVisible(); });
}

// Fails the case unless `root` is, or holds, a shown widget of each form
// class named. These names are what ScreenCoverageTest looks for: every
// form of korv is on some screen.
template <class... Forms>
void ExpectShown(const QWidget *root)
{
    const std::pair<bool, const char *> shown[] = {{IsShown<Forms>(root), Forms::staticMetaObject.className()}...};
    for (const auto &[on, form] : shown)
        EXPECT_TRUE(on) << form << " is not on this screen";
}

} // namespace korv
