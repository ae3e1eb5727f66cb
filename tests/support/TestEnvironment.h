#pragma once

#include <QString>

namespace korv::test {

// Folders private to this test process; see PrepareTestEnvironment.
struct TestFolders {
    QString root;      // the temporary folder holding all the others
    QString home;      // $HOME
    QString registry;  // $KORV_REGISTRY_DIR (both hives)
    QString data;      // $XDG_DATA_HOME (the data folder lies below it)
    QString config;    // $XDG_CONFIG_HOME
};

// Creates a fresh temporary home, registry and data folder and points the
// environment at them. Called by the test main before the QApplication
// exists, so no test sees another's or the user's files.
void PrepareTestEnvironment();

const TestFolders &Folders();

} // namespace korv::test
