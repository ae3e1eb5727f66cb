/*
 * Keeps one process-wide pointer to the registered scheduling data object. The object is not owned
 * here, so it must be unregistered before it is destroyed.
 */
#include "uQBSchedulingServices.h"

#include "Exception.h"

#include <utility>

namespace korv {
namespace {

IQBSchedulingData *&Current()
{
    static IQBSchedulingData *data = nullptr;
    return data;
}

} // namespace

IQBSchedulingData *SetQBSchedulingData(IQBSchedulingData *data)
{
    return std::exchange(Current(), data);
}

IQBSchedulingData *QBSchedulingData()
{
    return Current();
}

IQBSchedulingData &RequireQBSchedulingData()
{
    if (!Current())
        throw Exception(QStringLiteral("QuickBooks integration is not available."));
    return *Current();
}

} // namespace korv
