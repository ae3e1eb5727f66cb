#pragma once

// The update check that the weekly start-up check and the update wizard
// share: asks the update service whether a newer version of the program
// exists.

#include <QString>

#include <functional>
#include <optional>

namespace korv {

class TkxSessionManager;
class TqelSettings;
class kxUpdatesRequest;

// What the update service offers.
struct TAvailableUpdate {
    QString Version; // "major.minor.release"
    QString DownloadUrl;
    QString WhatsNew;
};

// The request of the running program: its application id and the major,
// minor and release numbers of its file's version (the build is not sent).
void FillUpdatesRequest(kxUpdatesRequest &request);

// Stands in for the program file's version numbers (tests); answers the
// previous one.
using TUpdateVersionSource = std::function<bool(int &major, int &minor, int &release, int &build)>;
TUpdateVersionSource SetUpdateVersionSource(TUpdateVersionSource source);

// Calls CheckForUpdates of the update service with the session (which may
// log in first) and sets "LastUpdateCheck" to now; answers the update when
// there is one. `beforeCall` runs once the session is there, just before
// the request goes out. An error passes to the caller and leaves
// "LastUpdateCheck" unchanged, as does an update announced without its
// description.
std::optional<TAvailableUpdate> RunUpdateCheck(TkxSessionManager &session, TqelSettings &settings,
                                               const std::function<void()> &beforeCall = {});

} // namespace korv
