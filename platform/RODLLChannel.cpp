/*
 * Passes each request stream to the library and reads its reply into the same message, where a
 * fault is raised.
 */
#include "RODLLChannel.h"

#include "ROMessage.h"

namespace korv {

TRODLLChannel::TRODLLChannel() = default;

TRODLLChannel::~TRODLLChannel() = default;

void TRODLLChannel::SetDLLName(const QString &fileName)
{
    m_library.SetFileName(fileName);
}

void TRODLLChannel::IntDispatch(const QByteArray &request, TROMessage &message)
{
    message.ReadFromStream(m_library.Call(request));
}

} // namespace korv
