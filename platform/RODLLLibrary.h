#pragma once

#include <QByteArray>
#include <QString>

namespace korv {

// A server library named by its file (on Linux a shared object named with
// the ".dll" extension), loaded into this process at the first call and
// kept until the name changes or the object goes. Only the named file is
// loaded, never one found on the loader's search path. Its exported entry
// (RODLLEntry.h) takes one request and gives one reply.
class TRODLLLibrary {
public:
    TRODLLLibrary() = default;
    ~TRODLLLibrary();
    TRODLLLibrary(const TRODLLLibrary &) = delete;
    TRODLLLibrary &operator=(const TRODLLLibrary &) = delete;

    const QString &FileName() const { return m_fileName; }
    void SetFileName(const QString &fileName) { m_fileName = fileName; }
    bool IsLoaded() const { return m_library != nullptr; }

    // Raises EROTransportError when the library cannot be loaded, lacks the
    // entry, reports a failure (its text in the message) or gives no reply.
    QByteArray Call(const QByteArray &request);

private:
    void Load();
    void Unload();

    QString m_fileName;
    QString m_loadedName;
    void *m_library = nullptr;
    void *m_entry = nullptr;
};

} // namespace korv
