/*
 * Loads a server library with dlopen and passes requests through its exported C entry. Call runs
 * Load first, which returns at once while the loaded name still matches the set name, so a changed
 * name takes effect at the next call and not when it is set. The reply comes back through a writer
 * callback that appends to a buffer on this side; a non-zero result or an empty reply becomes
 * EROTransportError.
 */
#include "RODLLLibrary.h"

#include "BlockingCall.h"
#include "RODLLEntry.h"
#include "ROTransportErrors.h"

#include <QFile>

#include <dlfcn.h>

namespace korv {

namespace {

// The library may call this several times for one reply; each piece is copied onto the end.
void AppendReply(void *context, const char *data, size_t size)
{
    static_cast<QByteArray *>(context)->append(data, qsizetype(size));
}

int CallAbandoned()
{
    return BlockingCall::Abandoned() ? 1 : 0;
}

} // namespace

TRODLLLibrary::~TRODLLLibrary()
{
    Unload();
}

void TRODLLLibrary::Load()
{
    if (m_library && m_loadedName == m_fileName)
        return;
    // The old library goes before the new name is checked, so after a failed load IsLoaded answers
    // false.
    Unload();
    if (m_fileName.trimmed().isEmpty())
        throw EROTransportError(QStringLiteral("Library channel: no server library named"));
    // A bare name would make the loader search its paths; only the named file
    // may be loaded.
    if (!QFile::exists(m_fileName))
        throw EROTransportError(QStringLiteral("Cannot load the server library \"%1\": the file does not exist")
                                    .arg(m_fileName));
    // "srv.dll" becomes "./srv.dll", the same file that QFile::exists has just found.
    const QByteArray path = QFile::encodeName(m_fileName.contains(QLatin1Char('/')) ? m_fileName
                                                                                    : QStringLiteral("./") + m_fileName);
    // The library keeps its own copies of our code to itself, so its
    // registries cannot mix with ours.
    void *library = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // Reading dlerror clears it, so the text is fetched once and kept.
        const char *reason = dlerror();
        throw EROTransportError(QStringLiteral("Cannot load the server library \"%1\": %2")
                                    .arg(m_fileName, QString::fromLocal8Bit(reason ? reason : "unknown error")));
    }
    void *entry = dlsym(library, RODLLEntryName);
    if (!entry) {
        dlclose(library);
        throw EROTransportError(QStringLiteral("The server library \"%1\" has no entry \"%2\"")
                                    .arg(m_fileName, QLatin1StringView(RODLLEntryName)));
    }
    if (void *ask = dlsym(library, RODLLAbandonedQuestionEntryName))
        reinterpret_cast<TRODLLSetAbandonedQuestionEntry>(ask)(&CallAbandoned);
    // Set only once the entry is found, so a failed load leaves no half-filled state.
    m_library = library;
    m_entry = entry;
    m_loadedName = m_fileName;
}

void TRODLLLibrary::Unload()
{
    if (m_library)
        dlclose(m_library);
    m_library = nullptr;
    m_entry = nullptr;
    m_loadedName.clear();
}

QByteArray TRODLLLibrary::Call(const QByteArray &request)
{
    Load();
    QByteArray reply;
    const auto entry = reinterpret_cast<TRODLLDispatchEntry>(m_entry);
    const int rc = entry(request.constData(), size_t(request.size()), &AppendReply, &reply);
    if (rc != 0)
        throw EROTransportError(QStringLiteral("The server library \"%1\" failed: %2")
                                    .arg(m_fileName, QString::fromUtf8(reply)));
    if (reply.isEmpty())
        throw EROTransportError(QStringLiteral("The server library \"%1\" gave no reply").arg(m_fileName));
    return reply;
}

} // namespace korv
