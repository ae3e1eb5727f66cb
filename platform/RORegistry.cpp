/*
 * Keeps the tables that turn names into class, exception, enum and proxy descriptions. Each table
 * is a function-local static built on first use, so registration works even while other statics
 * are being initialized. The hash tables are keyed through RegistryKey, while exceptions sit in a
 * list that is searched in order. Classes, exceptions and enum types are stored as pointers to the
 * caller's descriptions, which must outlive their registration.
 */
#include "RORegistry.h"

#include <QHash>
#include <QList>
#include <QSet>

namespace korv {
namespace {

// Both insertion and lookup have to pass through here, or names that differ in case would miss
// each other: "TOrder" and "torder" both give "torder".
QString RegistryKey(QAnyStringView name)
{
    return name.toString().toCaseFolded();
}

// byName lists the classes of a name in registration order, and held has the same pointers for
// quick membership tests. Change both together, otherwise a class could count as registered and
// yet not be found.
struct ClassRegistry {
    QHash<QString, QList<const TROClassInfo *>> byName;
    QSet<const TROClassInfo *> held;
};

ClassRegistry &Classes()
{
    static ClassRegistry registry;
    return registry;
}

struct ExceptionRegistry {
    QList<const TROExceptionClass *> classes;
    ExceptionRegistry()
    {
        // These come first in the list and lookup stops at the first match, so a class registered
        // later under one of these names does not replace them.
        classes = {&EROException::ClassInfo, &EROUnregisteredServerException::ClassInfo,
                   &EROSessionNotFound::ClassInfo, &EROSessionExpired::ClassInfo};
    }
};

ExceptionRegistry &Exceptions()
{
    static ExceptionRegistry registry;
    return registry;
}

struct EnumMapping {
    QString identifier;
    QString wireName;
    bool operator==(const EnumMapping &) const = default;
};

struct EnumRegistry {
    QHash<QString, const TROEnumInfo *> types;
    QHash<QString, QList<EnumMapping>> mappings;
};

EnumRegistry &Enums()
{
    static EnumRegistry registry;
    return registry;
}

QHash<QString, TROProxyFactory> &Proxies()
{
    static QHash<QString, TROProxyFactory> registry;
    return registry;
}

} // namespace

void RegisterROClass(const TROClassInfo &cls)
{
    ClassRegistry &r = Classes();
    if (r.held.contains(&cls))
        return;
    r.held.insert(&cls);
    r.byName[RegistryKey(cls.QName())].append(&cls);
}

void UnregisterROClass(const TROClassInfo &cls)
{
    ClassRegistry &r = Classes();
    if (!r.held.remove(&cls))
        return;
    const QString key = RegistryKey(cls.QName());
    auto it = r.byName.find(key);
    if (it != r.byName.end()) {
        // When the first class of a name goes, the next one registered under it takes over.
        it->removeAll(&cls);
        if (it->isEmpty())
            r.byName.erase(it);
    }
}

const TROClassInfo *FindROClass(QAnyStringView name)
{
    const ClassRegistry &r = Classes();
    const auto it = r.byName.constFind(RegistryKey(name));
    return it == r.byName.cend() || it->isEmpty() ? nullptr : it->first();
}

bool IsROClassRegistered(const TROClassInfo &cls)
{
    return Classes().held.contains(&cls);
}

void RegisterExceptionClass(const TROExceptionClass &cls)
{
    // Duplicates are kept: a class registered twice has to be unregistered twice, as removeOne
    // takes out a single entry.
    Exceptions().classes.append(&cls);
}

void UnregisterExceptionClass(const TROExceptionClass &cls)
{
    Exceptions().classes.removeOne(&cls);
}

const TROExceptionClass *FindExceptionClass(QAnyStringView name)
{
    for (const TROExceptionClass *cls : std::as_const(Exceptions().classes)) {
        if (QAnyStringView::compare(cls->QName(), name, Qt::CaseInsensitive) == 0)
            return cls;
    }
    return nullptr;
}

void RegisterEnumType(const TROEnumInfo &type)
{
    const QString key = RegistryKey(type.QName());
    if (!Enums().types.contains(key))
        Enums().types.insert(key, &type);
}

void UnregisterEnumType(const TROEnumInfo &type)
{
    auto &types = Enums().types;
    const auto it = types.find(RegistryKey(type.QName()));
    // The pointer is compared because a type that lost its name to an earlier one was not stored,
    // and unregistering it must not remove the winner.
    if (it != types.end() && it.value() == &type)
        types.erase(it);
}

const TROEnumInfo *FindEnumType(QAnyStringView name)
{
    return Enums().types.value(RegistryKey(name), nullptr);
}

void RegisterEnumMapping(QAnyStringView typeName, QAnyStringView identifier, QAnyStringView wireName)
{
    auto &list = Enums().mappings[RegistryKey(typeName)];
    const EnumMapping mapping{identifier.toString(), wireName.toString()};
    if (!list.contains(mapping))
        list.append(mapping);
}

void RemoveEnumMappings(QAnyStringView typeName)
{
    Enums().mappings.remove(RegistryKey(typeName));
}

QString EnumWireName(QAnyStringView typeName, QAnyStringView identifier)
{
    // If an identifier has several mappings, the first one added wins. value() gives an empty list
    // for an unknown type without adding an entry.
    for (const EnumMapping &m : Enums().mappings.value(RegistryKey(typeName))) {
        if (QAnyStringView::compare(m.identifier, identifier, Qt::CaseInsensitive) == 0)
            return m.wireName;
    }
    return identifier.toString();
}

QString EnumIdentifierOfWireName(QAnyStringView typeName, QAnyStringView wireName)
{
    for (const EnumMapping &m : Enums().mappings.value(RegistryKey(typeName))) {
        if (QAnyStringView::compare(m.wireName, wireName, Qt::CaseInsensitive) == 0)
            return m.identifier;
    }
    return QString();
}

int EnumMappingCount(QAnyStringView typeName)
{
    return static_cast<int>(Enums().mappings.value(RegistryKey(typeName)).size());
}

void RegisterProxyClass(const QString &interfaceId, TROProxyFactory factory)
{
    const QString key = RegistryKey(interfaceId);
    if (!Proxies().contains(key))
        Proxies().insert(key, factory);
}

void UnregisterProxyClass(const QString &interfaceId)
{
    Proxies().remove(RegistryKey(interfaceId));
}

TROProxyFactory FindProxyClass(const QString &interfaceId)
{
    return Proxies().value(RegistryKey(interfaceId), nullptr);
}

} // namespace korv
