#include "uQBSchedulingServices.h"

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

} // namespace korv
