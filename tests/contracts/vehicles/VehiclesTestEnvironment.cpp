#include "kxDocuments_Intf.h"
#include "kxVehicles_Intf.h"

#include <gtest/gtest.h>

namespace {

// Both contracts are registered for every test, as in korv after start.
class VehiclesEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        korv::kxVehicles_Intf_Initialize();
        korv::kxDocuments_Intf_Initialize();
    }
    void TearDown() override
    {
        korv::kxDocuments_Intf_Finalize();
        korv::kxVehicles_Intf_Finalize();
    }
};

const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new VehiclesEnvironment);

} // namespace
