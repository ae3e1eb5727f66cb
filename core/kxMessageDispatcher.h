#pragma once

#include "Exception.h"

#include <any>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace korv {

class TkxMessageDispatcher;

// A vehicle was shown or selected; the object is its kxVehicle2.
inline constexpr int VehicleSelectedCode = 10;

// A message whose object is not of the type its code carries: sender and
// receiver disagree about the code, and the receiver refuses the object
// rather than read it as something it is not.
class EMessageObjectError : public Exception {
public:
    using Exception::Exception;
};

// Raises EMessageObjectError for the code, naming the expected and the
// carried type.
[[noreturn]] void RefuseMessageObject(int code, const std::type_info &expected, const std::type_info &carried);

// The object of a message as the type its code carries, a pointer the
// sender dispatched; nullptr when the message carries none. A receiver
// asking for `const T` also takes a sender's `T *`. Any other type is
// refused with EMessageObjectError.
template <class T>
T *MessageObject(int code, const std::any &object)
{
    using Plain = std::remove_const_t<T>;
    if (!object.has_value() || object.type() == typeid(std::nullptr_t))
        return nullptr;
    if (Plain *const *plain = std::any_cast<Plain *>(&object))
        return *plain;
    if constexpr (std::is_const_v<T>) {
        if (const Plain *const *constant = std::any_cast<const Plain *>(&object))
            return *constant;
    }
    RefuseMessageObject(code, typeid(T *), object.type());
}

// One view's end of the in-process broadcast. The owner sets OnMessage and
// registers the receiver with a dispatcher; freeing the receiver unregisters
// it everywhere, so a freed receiver is never called.
class TkxMessageReceiver {
public:
    // code, the object the code carries (a typed pointer, empty or nullptr
    // for none; read it with MessageObject), the sending receiver (or
    // nullptr).
    using TMessageEvent = std::function<void(int code, const std::any &object, TkxMessageReceiver *sender)>;

    TkxMessageReceiver();
    virtual ~TkxMessageReceiver();
    TkxMessageReceiver(const TkxMessageReceiver &) = delete;
    TkxMessageReceiver &operator=(const TkxMessageReceiver &) = delete;

    virtual void Receive(int code, const std::any &object, TkxMessageReceiver *sender);
    void AddDispatcher(TkxMessageDispatcher *dispatcher);

    TMessageEvent OnMessage;

private:
    friend class TkxMessageDispatcher;
    std::vector<TkxMessageDispatcher *> m_dispatchers;
};

// Broadcasts a code and an object to every registered receiver but the
// sender, synchronously and in registration order.
class TkxMessageDispatcher {
public:
    TkxMessageDispatcher();
    virtual ~TkxMessageDispatcher();
    TkxMessageDispatcher(const TkxMessageDispatcher &) = delete;
    TkxMessageDispatcher &operator=(const TkxMessageDispatcher &) = delete;

    void AddReceiver(TkxMessageReceiver *receiver);
    void RemoveReceiver(TkxMessageReceiver *receiver);
    // A handler may add, remove or free receivers (or free the dispatcher):
    // receivers removed meanwhile are not called, the others are called once
    // each, and receivers added meanwhile wait for the next dispatch. The
    // object is a pointer of the type the code carries, kept typed so that a
    // receiver expecting another type refuses it.
    void Dispatch(int code, const std::any &object, TkxMessageReceiver *sender);

    const std::vector<TkxMessageReceiver *> &Receivers() const { return m_receivers; }

private:
    std::vector<TkxMessageReceiver *> m_receivers;
    std::shared_ptr<bool> m_alive;
};

} // namespace korv
