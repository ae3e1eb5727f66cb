#include "ChildDescriptors.h"

#include <algorithm>

#include <fcntl.h>
#include <linux/close_range.h>
#include <unistd.h>

namespace korv {

void KeepDescriptorsFromChildren()
{
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    // A kernel without close_range: one by one, up to the descriptor limit.
    const long limit = std::min(::sysconf(_SC_OPEN_MAX), 65536L);
    for (int fd = 3; fd < limit; ++fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

} // namespace korv
