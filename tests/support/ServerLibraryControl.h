#pragma once

#include "Exception.h"
#include "RODLLEntry.h"

#include <QByteArray>
#include <QString>

#include <dlfcn.h>

namespace korv::test {

// A test service inside a server library, loaded here as well to reach its
// copy of the service through the library's control entry: a command in,
// an answer out.
class ServerLibraryControl {
public:
    ServerLibraryControl(const char *library, const char *entry)
    {
        m_library = dlopen(library, RTLD_NOW | RTLD_LOCAL);
        if (!m_library)
            throw Exception(QString::fromLocal8Bit(dlerror()));
        m_control = reinterpret_cast<ControlEntry>(dlsym(m_library, entry));
        if (!m_control) {
            dlclose(m_library);
            throw Exception(QStringLiteral("%1 is missing").arg(QString::fromLatin1(entry)));
        }
    }
    ~ServerLibraryControl() { dlclose(m_library); }
    ServerLibraryControl(const ServerLibraryControl &) = delete;
    ServerLibraryControl &operator=(const ServerLibraryControl &) = delete;

    QString operator()(const QString &command) const
    {
        QByteArray answer;
        m_control(command.toUtf8().constData(), &Append, &answer);
        return QString::fromUtf8(answer);
    }

private:
    using ControlEntry = void (*)(const char *, TRODLLReplyWriter, void *);
    static void Append(void *context, const char *data, size_t size)
    {
        static_cast<QByteArray *>(context)->append(data, qsizetype(size));
    }

    void *m_library = nullptr;
    ControlEntry m_control = nullptr;
};

} // namespace korv::test
