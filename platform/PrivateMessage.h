#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QtGlobal>

namespace korv {

// A private window message (the numbers from 0x800 on) travelling as a custom
// event. The numbers stay the program's own, so a handler reads like the
// message table: switch on Message(), take the two parameters.
class PrivateMessageEvent : public QEvent {
public:
    explicit PrivateMessageEvent(int message, qintptr wParam = 0, qintptr lParam = 0);
    // A message about one object, which travels guarded: a receiver finds
    // nullptr when the object was freed before the message arrived.
    PrivateMessageEvent(int message, QObject *object);

    // The one event type that carries every private message.
    static QEvent::Type EventType();

    int Message() const { return m_message; }
    qintptr WParam() const { return m_wParam; }
    qintptr LParam() const { return m_lParam; }
    QObject *Object() const { return m_object.data(); }

private:
    int m_message;
    qintptr m_wParam;
    qintptr m_lParam;
    QPointer<QObject> m_object;
};

// Posts (never sends) the message: it is handled from the event loop after
// the caller has returned.
void PostPrivateMessage(QObject *target, int message, qintptr wParam = 0, qintptr lParam = 0);
// Posts a message about one object (read it with Object()).
void PostPrivateObjectMessage(QObject *target, int message, QObject *object);

// The main window registers itself here so that code without a reference to
// it (crash-reporter filters, data modules) can post to it. Cleared by
// passing nullptr; a destroyed target clears itself.
void SetMainWindowTarget(QObject *target);
QObject *MainWindowTarget();

// Posts to the registered main window; false when there is none.
bool PostMainWindowMessage(int message, qintptr wParam = 0, qintptr lParam = 0);

} // namespace korv
