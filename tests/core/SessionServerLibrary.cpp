// The session manager's peer as a server library. Tests load the same file
// and send the peer its commands through SessionPeerControl (the library
// keeps its own copy of the service).
#include "RODLLEntry.h"
#include "ServerLibrary.h"
#include "SessionPeerService.h"

#include <QByteArray>
#include <QString>

namespace korv::testsvc {

void RegisterLibraryServices(TROServer &server)
{
    test::RegisterSessionPeerService(server);
}

} // namespace korv::testsvc

extern "C" __attribute__((visibility("default"))) void SessionPeerControl(const char *command,
                                                                          TRODLLReplyWriter writer,
                                                                          void *context)
{
    const QByteArray answer = korv::test::SessionPeerService().Control(QString::fromUtf8(command)).toUtf8();
    writer(context, answer.constData(), size_t(answer.size()));
}
