#pragma once

// Exceptions of the remoting layer. Server faults arrive as registered
// exception classes (RORegistry.h). A subclass, generated or hand-written:
//   - derives from EROException (or a subclass) and has a static
//     `ClassInfo` whose Create makes an instance from a message text,
//   - overrides ClassType() and Raise() (throw *this, so the dynamic class is
//     what the caller catches),
//   - with fields of its own, also overrides AssignFrom, ReadFrom and WriteTo
//     and has a copy constructor that copies deeply (exceptions are thrown
//     by value).

#include "Exception.h"

#include <QLatin1StringView>

namespace korv {

class TROSerializer;
class EROException;

// Description of an exception class: name, parent and factory.
struct TROExceptionClass {
    const char *Name;
    const TROExceptionClass *Parent;
    EROException *(*Create)(const QString &message);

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
