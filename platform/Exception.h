#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace korv {

// Base of every failure the program raises: one message text, shown to the
// user as it stands. Subclasses exist where callers must tell failures apart.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString &Message() const noexcept { return m_message; }
    void SetMessage(const QString &message)
    {
        m_message = message;
        m_utf8 = message.toUtf8();
    }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A query for an interface that nobody implements: an event handler without
// the sink an event belongs to, a data table whose rules lack it.
class EIntfCastError : public Exception {
public:
    using Exception::Exception;
};

} // namespace korv
