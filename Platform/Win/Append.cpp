#include "Win/Append.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

namespace Win
{

int OpenForAppend(const char* pszOsPath) noexcept
{
    int nFd;
    do
        nFd = ::open(pszOsPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    while (nFd < 0 && errno == EINTR);
    return nFd;
}

bool WriteAllTo(int nFd, const char* p, std::size_t n) noexcept
{
    while (n > 0)
    {
        const ssize_t nDone = ::write(nFd, p, n);
        if (nDone < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += nDone;
        n -= std::size_t(nDone);
    }
    return true;
}

bool WriteLineTo(int nFd, std::string_view text) noexcept
{
    iovec parts[2] = {{const_cast<char*>(text.data()), text.size()}, {const_cast<char*>("\n"), 1}};
    ssize_t nDone;
    do
        nDone = ::writev(nFd, parts, 2);
    while (nDone < 0 && errno == EINTR);
    if (nDone < 0)
        return false;
    const auto nWritten = std::size_t(nDone);
    if (nWritten < text.size() && !WriteAllTo(nFd, text.data() + nWritten, text.size() - nWritten))
        return false;
    return nWritten >= text.size() + 1 || WriteAllTo(nFd, "\n", 1);
}

void CloseDescriptor(int nFd) noexcept
{
    if (nFd >= 0)
        ::close(nFd);
}

} // namespace Win
