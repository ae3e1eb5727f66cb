#pragma once

// Exceptions of the remoting layer. Server faults arrive as registered
// exception classes (RORegistry.h). A subclass, generated or hand-written:
//   - derives from EROException (or a subclass) and has a static
//     `ClassInfo` whose Create makes an instance from a message text,
//   - overrides ClassType() and Raise() (throw *this, so the dynamic class is
//     what the caller catches),
//   - with fields of its own, describes them in its class (as structures do,
//     see ROTypes.h), overrides AssignFrom, ReadFrom and WriteTo with one
//     call each into the generic code below, and has a copy constructor that
//     copies deeply (exceptions are thrown by value).

#include "Exception.h"

#include <QLatin1StringView>

namespace korv {

class TROSerializer;
class EROException;
struct TROFieldInfo;

// Description of an exception class: name, parent, factory and, for classes
// with fields, its own fields in declared order and those of its chain in
// the binary order.
struct TROExceptionClass {
    const char *Name;
    const TROExceptionClass *Parent;
    EROException *(*Create)(const QString &message);
    const TROFieldInfo *Fields = nullptr;
    int FieldCount = 0;
    const TROFieldInfo *const *BinaryOrder = nullptr;
    int BinaryOrderCount = 0;

    QLatin1StringView QName() const { return QLatin1StringView(Name); }
    bool InheritsFrom(const TROExceptionClass &other) const;
};

// Base of the remoting layer's exceptions and of every server fault class.
class EROException : public Exception {
public:
    static const TROExceptionClass ClassInfo;
    explicit EROException(const QString &message) : Exception(message) {}

    virtual const TROExceptionClass &ClassType() const { return ClassInfo; }
    QLatin1StringView ClassName() const { return ClassType().QName(); }

    // Copies the message; subclasses with fields copy those too.
    virtual void AssignFrom(const EROException *source);
    // The fields that follow the message text in a fault.
    virtual void ReadFrom(TROSerializer &) {}
    virtual void WriteTo(TROSerializer &) {}
    [[noreturn]] virtual void Raise() const { throw *this; }
};

// A fault whose class name no contract registered.
class EROUnregisteredServerException : public EROException {
public:
    static const TROExceptionClass ClassInfo;
    using EROException::EROException;
    const TROExceptionClass &ClassType() const override { return ClassInfo; }
    [[noreturn]] void Raise() const override { throw *this; }
};

// The server does not know the session.
class EROSessionNotFound : public EROException {
public:
    static const TROExceptionClass ClassInfo;
    using EROException::EROException;
    const TROExceptionClass &ClassType() const override { return ClassInfo; }
    [[noreturn]] void Raise() const override { throw *this; }
};

// The server knew the session but it expired.
class EROSessionExpired : public EROSessionNotFound {
public:
    static const TROExceptionClass ClassInfo;
    using EROSessionNotFound::EROSessionNotFound;
    const TROExceptionClass &ClassType() const override { return ClassInfo; }
    [[noreturn]] void Raise() const override { throw *this; }
};

// A message that cannot be read: truncated, an unknown or unexpected class,
// an impossible length, nesting without end. Never registered, so a server
// cannot raise it by name.
class EROStreamError : public EROException {
public:
    static const TROExceptionClass ClassInfo;
    using EROException::EROException;
    const TROExceptionClass &ClassType() const override { return ClassInfo; }
    [[noreturn]] void Raise() const override { throw *this; }
};

namespace ro_detail {
// The bodies of an exception class's AssignFrom (after its parent's),
// ReadFrom and WriteTo; `cls` is the class whose override runs. Strict order
// writes the levels that have fields, each after its exception class marker.
void AssignExceptionFields(EROException &target, const EROException *source,
                           const TROExceptionClass &cls);
void ReadExceptionFields(TROSerializer &serializer, EROException &error, const TROExceptionClass &cls);
void WriteExceptionFields(TROSerializer &serializer, EROException &error, const TROExceptionClass &cls);
} // namespace ro_detail

// Assignment between incompatible objects: "Cannot assign a %s to a %s".
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A field name that a class does not have: "Property %s does not exist".
class EPropertyError : public Exception {
public:
    using Exception::Exception;
};

} // namespace korv
