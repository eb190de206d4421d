#include "Win/Error.h"

#include <cstring>

namespace Win
{

CSystemError::CSystemError(const std::string& sWhat, int nErrno)
    : std::runtime_error(nErrno ? sWhat + ": " + ErrnoText(nErrno) : sWhat), m_nErrno(nErrno)
{
}

CSystemError::CSystemError(const std::string& sWhat) : std::runtime_error(sWhat) {}

CSystemError::~CSystemError() = default;

std::string ErrnoText(int nErrno)
{
    char buf[256];
    // GNU strerror_r may return a static string instead of filling buf.
    const char* p = strerror_r(nErrno, buf, sizeof buf);
    return p ? std::string(p) : std::string("error ") + std::to_string(nErrno);
}

} // namespace Win
