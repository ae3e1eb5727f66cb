#pragma once

// The process-wide registries of the remoting layer: structure and array
// classes, exception classes, enum types with their name mappings, and proxy
// classes by interface id. Names are looked up without regard to case.
// Contract units fill them at start (generated <unit>_Initialize) and empty
// them at end; registration happens on one thread before any message is read,
// so lookups take no lock.
// The exception registry starts out holding the platform's classes that a
// server may name: EROException, EROUnregisteredServerException,
// EROSessionNotFound and EROSessionExpired.

#include "ROExceptions.h"
#include "ROTypes.h"

#include <QAnyStringView>
#include <QString>
#include <QStringList>

#include <memory>

namespace korv {

// Classes. Registering a class already held changes nothing; lookup answers
// the first class registered under the name.
void RegisterROClass(const TROClassInfo &cls);
void UnregisterROClass(const TROClassInfo &cls);
const TROClassInfo *FindROClass(QAnyStringView name);
bool IsROClassRegistered(const TROClassInfo &cls);

// Exception classes. Lookup answers the first class registered under the
// name, or nullptr (callers then use EROUnregisteredServerException).
void RegisterExceptionClass(const TROExceptionClass &cls);
void UnregisterExceptionClass(const TROExceptionClass &cls);
const TROExceptionClass *FindExceptionClass(QAnyStringView name);

// Enum types: an ordinal type with identifiers, and name mappings (type
// name, identifier, wire name). A mapping equal to one held is not added again.
void RegisterEnumType(const TROEnumInfo &type);
void UnregisterEnumType(const TROEnumInfo &type);
const TROEnumInfo *FindEnumType(QAnyStringView name);
void RegisterEnumMapping(QAnyStringView typeName, QAnyStringView identifier, QAnyStringView wireName);
void RemoveEnumMappings(QAnyStringView typeName);
// The wire name of an identifier (the identifier itself when unmapped), and
// back (an empty string when nothing maps).
QString EnumWireName(QAnyStringView typeName, QAnyStringView identifier);
QString EnumIdentifierOfWireName(QAnyStringView typeName, QAnyStringView wireName);
int EnumMappingCount(QAnyStringView typeName);

// Proxy classes by interface id ("{...}" text, compared without regard to
// case). The first registration under an id wins.
class TROProxy;
class TROMessage;
class TROTransportChannel;
using TROProxyFactory = std::unique_ptr<TROProxy> (*)(TROMessage &, TROTransportChannel &);
void RegisterProxyClass(const QString &interfaceId, TROProxyFactory factory);
void UnregisterProxyClass(const QString &interfaceId);
TROProxyFactory FindProxyClass(const QString &interfaceId);

} // namespace korv
