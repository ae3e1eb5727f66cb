#include "kxMessageDispatcher.h"

#include <QString>

#include <algorithm>

namespace korv {

void RefuseMessageObject(int code, const std::type_info &expected, const std::type_info &carried)
{
    throw EMessageObjectError(QStringLiteral("Message %1 carries an object of type %2, not %3.")
                                  .arg(code)
                                  .arg(QString::fromLatin1(carried.name()), QString::fromLatin1(expected.name())));
}

TkxMessageReceiver::TkxMessageReceiver() = default;

TkxMessageReceiver::~TkxMessageReceiver()
{
    const std::vector<TkxMessageDispatcher *> dispatchers = std::move(m_dispatchers);
    for (TkxMessageDispatcher *dispatcher : dispatchers)
        dispatcher->RemoveReceiver(this);
}

void TkxMessageReceiver::Receive(int code, const std::any &object, TkxMessageReceiver *sender)
{
    if (OnMessage)
        OnMessage(code, object, sender);
}

void TkxMessageReceiver::AddDispatcher(TkxMessageDispatcher *dispatcher)
{
    if (std::find(m_dispatchers.begin(), m_dispatchers.end(), dispatcher) == m_dispatchers.end())
        m_dispatchers.push_back(dispatcher);
}

TkxMessageDispatcher::TkxMessageDispatcher() : m_alive(std::make_shared<bool>(true)) {}

TkxMessageDispatcher::~TkxMessageDispatcher()
{
    *m_alive = false;
    for (TkxMessageReceiver *receiver : m_receivers)
        std::erase(receiver->m_dispatchers, this);
}

void TkxMessageDispatcher::AddReceiver(TkxMessageReceiver *receiver)
{
    if (std::find(m_receivers.begin(), m_receivers.end(), receiver) != m_receivers.end())
        return;
    m_receivers.push_back(receiver);
    receiver->AddDispatcher(this);
}

void TkxMessageDispatcher::RemoveReceiver(TkxMessageReceiver *receiver)
{
    std::erase(m_receivers, receiver);
    // Forget this dispatcher on the receiver's side too, or a receiver that
    // outlives the dispatcher would reach a freed one when it is destroyed.
    std::erase(receiver->m_dispatchers, this);
}

void TkxMessageDispatcher::Dispatch(int code, const std::any &object, TkxMessageReceiver *sender)
{
    // Walk a copy, and call each receiver only while it is still registered:
    // a handler may free or unregister others, or this dispatcher.
    const std::vector<TkxMessageReceiver *> receivers = m_receivers;
    const std::shared_ptr<bool> alive = m_alive;
    for (TkxMessageReceiver *receiver : receivers) {
        if (!*alive)
            return;
        if (receiver == sender)
            continue;
        if (std::find(m_receivers.begin(), m_receivers.end(), receiver) == m_receivers.end())
            continue;
        receiver->Receive(code, object, sender);
    }
}

} // namespace korv
