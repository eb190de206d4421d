#include "Win/Random.h"

#include "Win/Error.h"

#include <cerrno>

#include <sys/random.h>

namespace Win
{

void GetRandomBytes(void* pData, std::size_t nSize)
{
    auto* p = static_cast<unsigned char*>(pData);
    while (nSize > 0)
    {
        // Blocks only until the kernel's pool has been seeded once after boot.
        const ssize_t n = ::getrandom(p, nSize, 0);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            throw CSystemError("Cannot read the system's random source", errno);
        }
        p += n;
        nSize -= std::size_t(n);
    }
}

} // namespace Win
