#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace korv {

class TkxMessageDispatcher;

// A vehicle was shown or selected; the object is its kxVehicle2.
inline constexpr int VehicleSelectedCode = 10;

// One view's end of the in-process broadcast. The owner sets OnMessage and
// registers the receiver with a dispatcher; freeing the receiver unregisters
// it everywhere, so a freed receiver is never called.
class TkxMessageReceiver {
public:
    // code, the object the code carries (or nullptr), the sending receiver
    // (or nullptr).
    using TMessageEvent = std::function<void(int code, void *object, TkxMessageReceiver *sender)>;

    TkxMessageReceiver();
    virtual ~TkxMessageReceiver();
    TkxMessageReceiver(const TkxMessageReceiver &) = delete;
    TkxMessageReceiver &operator=(const TkxMessageReceiver &) = delete;

    virtual void Receive(int code, void *object, TkxMessageReceiver *sender);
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
    // each, and receivers added meanwhile wait for the next dispatch.
    void Dispatch(int code, void *object, TkxMessageReceiver *sender);

    const std::vector<TkxMessageReceiver *> &Receivers() const { return m_receivers; }

private:
    std::vector<TkxMessageReceiver *> m_receivers;
    std::shared_ptr<bool> m_alive;
};

} // namespace korv
