// The stand-in's server library (QBStandIn.dll): the local form of the
// integrator's transport loads it as a library location is loaded and hands
// it one framed request per call.

#include "BlockingCall.h"
#include "QBStandIn.h"
#include "RODLLEntry.h"

#include <QByteArray>

#include <cstring>

extern "C" __attribute__((visibility("default"))) int RODLLDispatch(const char *request, size_t requestSize,
                                                                   TRODLLReplyWriter writer, void *context)
{
    try {
        using korv::testsvc::TQBStandIn;
        const QByteArray frame = QByteArray::fromRawData(request, qsizetype(requestSize));
        const QByteArray reply = TQBStandIn::EncodeReply(TQBStandIn::Serve(TQBStandIn::DecodeRequest(frame)));
        writer(context, reply.constData(), size_t(reply.size()));
        return 0;
    } catch (...) {
        static const char failure[] = "the QuickBooks stand-in failed";
        writer(context, failure, std::strlen(failure));
        return 1;
    }
}

// A request whose caller stopped waiting breaks off (the stand-in asks
// BlockingCall::Abandoned as it walks the company file).
extern "C" __attribute__((visibility("default"))) void RODLLSetAbandonedQuestion(TRODLLAbandonedQuestion question)
{
    korv::BlockingCall::AskTheProgramToo(question);
}
