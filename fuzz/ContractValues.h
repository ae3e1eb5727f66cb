#pragma once

// The contract types the message fuzz targets read a body's "Value" as.

#include "tstRemoting_Intf.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace korv::fuzz {

// Registers the contract types, once per process.
inline void RegisterTypes()
{
    static const bool registered = [] {
        tstRemoting_Intf_Initialize();
        return true;
    }();
    (void)registered;
}

// Called with each structure read, which must write again.
using WriteBack = std::function<void(TROComplexType *value, const TROClassInfo &type)>;

template <class T>
void ReadStruct(TROSerializer &reader, const WriteBack &writeBack)
{
    std::unique_ptr<T> value;
    reader.ReadStructAs(u"Value", T::ClassInfo, value);
    if (value)
        writeBack(value.get(), T::ClassInfo);
}

template <class T>
void ReadArray(TROSerializer &reader)
{
    std::unique_ptr<T> value;
    reader.ReadArrayAs(u"Value", T::ClassInfo, value);
}

// Reads "Value" as the type the selector picks.
inline void ReadValue(TROSerializer &reader, uint8_t selector, const WriteBack &writeBack)
{
    switch (selector % 8) {
    case 0: ReadStruct<kxVehicle>(reader, writeBack); break;
    case 1: ReadStruct<tstAllKinds>(reader, writeBack); break;
    case 2: ReadStruct<tstNode>(reader, writeBack); break;
    case 3: ReadArray<kxVehicle2Array>(reader); break;
    case 4: ReadArray<kxStringArray>(reader); break;
    case 5: ReadStruct<tstLoginInfo5>(reader, writeBack); break;
    case 6: ReadArray<tstNodeArray>(reader); break;
    default: ReadStruct<tstLoginFlat>(reader, writeBack); break;
    }
}

} // namespace korv::fuzz
