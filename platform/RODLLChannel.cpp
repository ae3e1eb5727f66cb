#include "RODLLChannel.h"

#include "RODLLEntry.h"
#include "ROMessage.h"
#include "ROTransportErrors.h"

#include <QFile>

#include <dlfcn.h>

namespace korv {

namespace {

void AppendReply(void *context, const char *data, size_t size)
{
    static_cast<QByteArray *>(context)->append(data, qsizetype(size));
}

} // namespace

TRODLLChannel::TRODLLChannel() = default;

TRODLLChannel::~TRODLLChannel()
{
    Unload();
}

void TRODLLChannel::SetDLLName(const QString &fileName)
{
    m_dllName = fileName;
}

void TRODLLChannel::Load()
{
    if (m_library && m_loadedName == m_dllName)
        return;
    Unload();
    if (m_dllName.trimmed().isEmpty())
        throw EROTransportError(QStringLiteral("Library channel: no server library named"));
    // A bare name would make the loader search its paths; only the named file
    // may be loaded.
    if (!QFile::exists(m_dllName))
        throw EROTransportError(QStringLiteral("Cannot load the server library \"%1\": the file does not exist")
                                    .arg(m_dllName));
    const QByteArray path = QFile::encodeName(m_dllName.contains(QLatin1Char('/')) ? m_dllName
                                                                                  : QStringLiteral("./") + m_dllName);
    // The library keeps its own copies of the remoting code to itself, so
    // its registries cannot mix with ours.
    void *library = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char *reason = dlerror();
        throw EROTransportError(QStringLiteral("Cannot load the server library \"%1\": %2")
                                    .arg(m_dllName, QString::fromLocal8Bit(reason ? reason : "unknown error")));
    }
    void *entry = dlsym(library, RODLLEntryName);
    if (!entry) {
        dlclose(library);
        throw EROTransportError(QStringLiteral("The server library \"%1\" has no entry \"%2\"")
                                    .arg(m_dllName, QLatin1StringView(RODLLEntryName)));
    }
    m_library = library;
    m_entry = entry;
    m_loadedName = m_dllName;
}

void TRODLLChannel::Unload()
{
    if (m_library)
        dlclose(m_library);
    m_library = nullptr;
    m_entry = nullptr;
    m_loadedName.clear();
}

void TRODLLChannel::IntDispatch(const QByteArray &request, TROMessage &message)
{
    Load();
    QByteArray reply;
    const auto entry = reinterpret_cast<TRODLLDispatchEntry>(m_entry);
    const int rc = entry(request.constData(), size_t(request.size()), &AppendReply, &reply);
    if (rc != 0)
        throw EROTransportError(QStringLiteral("The server library \"%1\" failed: %2")
                                    .arg(m_dllName, QString::fromUtf8(reply)));
    if (reply.isEmpty())
        throw EROTransportError(QStringLiteral("The server library \"%1\" gave no reply").arg(m_dllName));
    message.ReadFromStream(reply);
}

} // namespace korv
