#pragma once

// Whether the chat service still knows a session. A poll for a session the
// service has ended is answered like one with nothing waiting, so the
// receiver alone never notices: the watch asks the service for its list of
// users under the client id every Interval milliseconds, on a thread and a
// channel of its own (so that a service that does not answer holds up no
// window), and tells what it found each time; a check that has not come
// back within an Interval is told then as no answer.

#include <QObject>
#include <QString>
#include <QUuid>

class QThread;
class QTimer;

namespace korv::chat {

class TChatSessionCheck;

// How long a check may wait for the chat service: to connect, and for its
// whole answer (seconds).
inline constexpr int WatchConnectTimeout = 5;
inline constexpr int WatchCallTimeout = 10;

class TChatSessionWatch : public QObject {
    Q_OBJECT
public:
    enum class Finding {
        Known,     // the service answered and knows the session
        Unknown,   // the service answered that it does not know the session
        NoAnswer,  // the service did not answer
    };
    Q_ENUM(Finding)

    explicit TChatSessionWatch(QObject *parent = nullptr);
    ~TChatSessionWatch() override;

    // Takes effect at the next start; tests shorten it.
    int Interval() const { return m_interval; }
    void SetInterval(int milliseconds) { m_interval = milliseconds; }

    // Checks the session at the address every Interval (the first after
    // one Interval), until stopped.
    void Start(const QString &url, const QUuid &clientId);
    void Stop();
    bool Active() const { return m_thread != nullptr; }

signals:
    // What one check found; for NoAnswer, the sentence of the failure,
    // which names the service and its address.
    void Checked(korv::chat::TChatSessionWatch::Finding finding, const QString &message);

private:
    int m_interval = 2000;
    quint64 m_generation = 0;
    QThread *m_thread = nullptr;
    QTimer *m_overdue;
};

} // namespace korv::chat
