/*
 * Asks the update service for a newer version and turns its answer into a plain struct.
 * RunUpdateCheck() fills the request, opens the call on the session, runs the caller's hook and
 * sends. The version numbers come from the program file, or from a replacement function held for
 * the whole process.
 */
#include "uUpdateCheck.h"

#include "DateTime.h"
#include "Exception.h"
#include "MachineSettings.h"
#include "kxServiceCall.h"
#include "kxUpdates_Intf.h"
#include "qelMiscFuncs.h"
#include "uSettingKeys.h"

#include <utility>

namespace korv {

namespace {

TUpdateVersionSource &VersionSource()
{
    // A function's static is built on first use, so the source can be set at any time during
    // start-up.
    static TUpdateVersionSource source;
    return source;
}

} // namespace

TUpdateVersionSource SetUpdateVersionSource(TUpdateVersionSource source)
{
    // Passing the returned source back in restores the earlier state; an empty one means the
    // program file's version again.
    return std::exchange(VersionSource(), std::move(source));
}

void FillUpdatesRequest(kxUpdatesRequest &request)
{
    // Every check builds its request here first: the answer's classes must
    // be known before it arrives.
    kxUpdates_Intf_Initialize();
    request.ApplicationId = GetApplicationId();
    // A replacement source that leaves a number alone sends it as 0.
    int major = 0, minor = 0, release = 0, build = 0;
    if (const TUpdateVersionSource &source = VersionSource())
        source(major, minor, release, build);
    else
        GetFileVersionNumbers(GetAppFileName(), major, minor, release, build);
    kxVersion *version = request.GetVersion();
    version->Major = major;
    version->Minor = minor;
    version->Release = release;
}

std::optional<TAvailableUpdate> RunUpdateCheck(TkxSessionManager &session, TqelSettings &settings,
                                               const std::function<void()> &beforeCall)
{
    kxUpdatesRequest request;
    FillUpdatesRequest(request);
    const TkxServiceCall<CokxUpdateServices> call(session);
    if (beforeCall)
        beforeCall();
    std::unique_ptr<kxUpdatesResponse> response;
    std::optional<TAvailableUpdate> update;
    // A false answer means no update, and the result stays empty.
    if (call->CheckForUpdates(call.SessionId(), &request, response)) {
        if (!response)
            throw Exception(QStringLiteral("The update server announced an update but did not describe it"));
        const kxVersion *version = response->GetVersion();
        update = TAvailableUpdate{
            QStringLiteral("%1.%2.%3").arg(version->Major).arg(version->Minor).arg(version->Release),
            response->DownloadUrl, response->WhatsNew};
    }
    // Reached with or without an update, but not after an exception, so a failed check does not
    // count as done.
    LastUpdateCheckSetting.Set(settings, Now());
    return update;
}

} // namespace korv
