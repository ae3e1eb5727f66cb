/*
 * Answers remoting requests through a C entry point, using one server that lives as long as the
 * library. Each request is processed in the caller's memory, and the reply goes out through the
 * caller's writer before the entry returns.
 */
#include "ServerLibrary.h"

#include "RODLLEntry.h"
#include "ROServer.h"
#include "ServerSettings.h"

#include <QByteArray>

#include <cstring>
#include <exception>
#include <memory>

namespace {

// Built on the first request; a failed start is tried again on the next.
korv::TROServer &Server()
{
    static std::unique_ptr<korv::TROServer> server;
    if (!server) {
        auto created = std::make_unique<korv::TROServer>();
        korv::testsvc::ConfigureServerEnvelope(*created);
        korv::testsvc::RegisterLibraryServices(*created);
        // Kept only once the setup has succeeded, so an exception on the way leaves the pointer
        // empty.
        server = std::move(created);
    }
    return *server;
}

void WriteText(TRODLLReplyWriter writer, void *context, const char *text)
{
    writer(context, text, std::strlen(text));
}

} // namespace

extern "C" __attribute__((visibility("default"))) int RODLLDispatch(const char *request, size_t requestSize,
                                                                   TRODLLReplyWriter writer, void *context)
{
    try {
        // Not a copy: the request must stay in place until this call returns.
        const QByteArray stream = QByteArray::fromRawData(request, qsizetype(requestSize));
        const korv::TROServer::Reply reply = Server().ProcessRequest(stream);
        writer(context, reply.Stream.constData(), size_t(reply.Stream.size()));
        return 0;
    } catch (const std::exception &error) {
        WriteText(writer, context, error.what());
    } catch (...) {
        WriteText(writer, context, "unknown failure");
    }
    return 1;
}
