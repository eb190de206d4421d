#pragma once
// Errors raised by the platform layer. Every failure of the layer reaches the
// caller either through a result value or as one of these exceptions.

#include <stdexcept>
#include <string>

namespace Win
{

// A failure of an operating-system call: the text says what was attempted and
// why it failed; Code() keeps the errno value (0 when there is none).
class CSystemError : public std::runtime_error
{
public:
    CSystemError(const std::string& sWhat, int nErrno);
    explicit CSystemError(const std::string& sWhat);
    ~CSystemError() override;

    int Code() const noexcept { return m_nErrno; }

private:
    int m_nErrno = 0;
};

// The text of an errno value ("No such file or directory").
std::string ErrnoText(int nErrno);

} // namespace Win
