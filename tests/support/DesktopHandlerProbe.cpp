/*
 * Takes over the given URL schemes from the desktop for the object's lifetime and collects the
 * URLs. Its descriptor is opened without O_CLOEXEC, so the close-on-exec flag appears only if
 * other code sets it.
 */
#include "DesktopHandlerProbe.h"

#include <QDesktopServices>

#include <fcntl.h>
#include <unistd.h>

namespace korv::test {

DesktopHandlerProbe::DesktopHandlerProbe(const QStringList &schemes)
    : m_schemes(schemes), m_descriptor(::open("/dev/null", O_RDONLY))
{
    for (const QString &scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, this, "Open");
}

DesktopHandlerProbe::~DesktopHandlerProbe()
{
    for (const QString &scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool DesktopHandlerProbe::DescriptorKeptFromChildren() const
{
    // After a failed open the descriptor is -1, fcntl fails too, and the answer is false.
    const int flags = ::fcntl(m_descriptor, F_GETFD);
    return flags >= 0 && (flags & FD_CLOEXEC);
}

void DesktopHandlerProbe::Open(const QUrl &url)
{
    Opened << url;
}

} // namespace korv::test
