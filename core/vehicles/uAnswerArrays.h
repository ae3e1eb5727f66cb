#pragma once

// Reading the arrays of a service's answer into the client-side models: an
// array the answer left out counts as empty, and an item the answer left
// empty is refused rather than read.

#include "Exception.h"
#include "ROArray.h"

#include <QString>

namespace korv {

inline int ArrayCount(const TROArray *array)
{
    return array ? array->Count() : 0;
}

template <class Array>
auto &ArrayItem(Array *array, int index)
{
    auto *item = array->GetItems(index);
    if (!item)
        throw Exception(QStringLiteral("The service answered an empty item (%1)").arg(index));
    return *item;
}

} // namespace korv
