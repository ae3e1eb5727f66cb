#include "tstRemoting_Intf.h"

#include <gtest/gtest.h>

namespace {

// Every test of this executable runs with the test contract (and through it
// the shared one) registered, as a program has its units registered at start.
class ContractsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { korv::tstRemoting_Intf_Initialize(); }
    void TearDown() override { korv::tstRemoting_Intf_Finalize(); }
};

const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new ContractsEnvironment);

} // namespace
