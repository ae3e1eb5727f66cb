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

// The machine-wide settings that the test main writes into each test
// process's own machine hive (HKEY_LOCAL_MACHINE "Software\Quellton, Inc.\KORV\").
inline constexpr char16_t TestCipherKey[] = u"TestCipherKey-0123456789abcdefgh";   // 32 characters
inline constexpr char16_t TestEnvelopePassword[] = u"test-envelope-password";
inline constexpr char16_t TestApplicationId[] = u"{6F1C2B7A-3D4E-4F50-9A61-B2C3D4E5F607}";
inline constexpr char16_t TestContentHost[] = u"127.0.0.1:8377";

// Writes the values above; called by the test main after
// PrepareTestEnvironment. Tests that remove one may call it again.
void WriteTestMachineSettings();

} // namespace korv::test
