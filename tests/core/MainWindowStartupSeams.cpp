// The main-window tests run without a server: the internet check passes and
// the login counts as done. The login itself is tested in test_core_login.
#include "StartupChecks.h"
#include "dmApplication.h"

#include <gtest/gtest.h>

namespace {

class StartupSeams : public ::testing::Environment {
public:
    void SetUp() override
    {
        korv::ApplicationDataSeams().CheckInternetConnection = [] { return true; };
        korv::ApplicationDataSeams().TryLogin = [] { return true; };
        // Nor is there an update service to ask after the first activation.
        korv::StartupCheckSeams().CheckForUpdates = [] {};
    }
};

[[maybe_unused]] ::testing::Environment *const g_startupSeams =
    ::testing::AddGlobalTestEnvironment(new StartupSeams);

} // namespace
