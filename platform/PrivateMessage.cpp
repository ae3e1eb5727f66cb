/*
 * Wraps numbered messages in one custom Qt event type and queues them for a given object or for
 * the main window, which is remembered in a single guarded pointer.
 */
#include "PrivateMessage.h"

#include <QCoreApplication>
#include <QPointer>

namespace korv {
namespace {

QPointer<QObject> g_mainWindow;

} // namespace

PrivateMessageEvent::PrivateMessageEvent(int message, qintptr wParam, qintptr lParam)
    : QEvent(EventType()), m_message(message), m_wParam(wParam), m_lParam(lParam)
{
}

PrivateMessageEvent::PrivateMessageEvent(int message, QObject *object)
    : QEvent(EventType()), m_message(message), m_wParam(0), m_lParam(0), m_object(object)
{
}

QEvent::Type PrivateMessageEvent::EventType()
{
    // Registered once, on the first call; registering per event would give each a different type,
    // and receivers comparing with EventType() would miss them.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostPrivateMessage(QObject *target, int message, qintptr wParam, qintptr lParam)
{
    // postEvent takes ownership of the event, so it must come from the heap.
    if (target)
        QCoreApplication::postEvent(target, new PrivateMessageEvent(message, wParam, lParam));
}

void PostPrivateObjectMessage(QObject *target, int message, QObject *object)
{
    if (target)
        QCoreApplication::postEvent(target, new PrivateMessageEvent(message, object));
}

void SetMainWindowTarget(QObject *target)
{
    g_mainWindow = target;
}

QObject *MainWindowTarget()
{
    return g_mainWindow.data();
}

bool PostMainWindowMessage(int message, qintptr wParam, qintptr lParam)
{
    QObject *target = g_mainWindow.data();
    if (!target)
        return false;
    PostPrivateMessage(target, message, wParam, lParam);
    // True means queued, not yet handled.
    return true;
}

} // namespace korv
