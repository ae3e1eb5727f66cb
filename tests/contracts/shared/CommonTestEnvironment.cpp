#include "kxCommon_Intf.h"

#include <gtest/gtest.h>

namespace {

// The shared unit is registered for every test, as in a program after start.
class CommonEnvironment : public ::testing::Environment {
public:
    void SetUp() override { korv::kxCommon_Intf_Initialize(); }
    void TearDown() override { korv::kxCommon_Intf_Finalize(); }
};

const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new CommonEnvironment);

} // namespace
