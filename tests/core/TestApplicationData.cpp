/*
 * Hands out the real TApplicationData behind its interface; the downcasts are not checked at run
 * time, so the object must really be one.
 */
#include "TestApplicationData.h"

#include "dmApplication.h"

namespace korv::test {

std::unique_ptr<IApplicationServices> MakeApplicationData()
{
    return std::make_unique<TApplicationData>();
}

bool TryLogin(IApplicationServices &data)
{
    return static_cast<TApplicationData &>(data).TryLogin();
}

bool StartupAborted(const IApplicationServices &data)
{
    return static_cast<const TApplicationData &>(data).StartupAborted();
}

} // namespace korv::test
