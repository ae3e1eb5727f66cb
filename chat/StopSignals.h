#pragma once

// The signals that end a program from outside (SIGTERM, SIGINT, SIGHUP),
// told on the program's own thread: the handler only writes the signal's
// number into a socket whose other end the event loop watches, and puts the
// signal's default back, so that a second one ends the program at once.

#include <QObject>

class QSocketNotifier;

namespace korv::chat {

class TStopSignals : public QObject {
    Q_OBJECT
public:
    explicit TStopSignals(QObject *parent = nullptr);
    ~TStopSignals() override;
    // Whether the handlers are in place.
    bool Installed() const { return m_notifier != nullptr; }

signals:
    // Once, for the first of the signals; the next one ends the program.
    void Received(int signal);

private:
    void Read();

    QSocketNotifier *m_notifier = nullptr;
    bool m_told = false;
};

} // namespace korv::chat
