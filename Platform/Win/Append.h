#pragma once
// Appending to a file from anywhere: from any thread, while the process ends,
// and from a signal handler (every function but OpenForAppend is
// async-signal-safe, and OpenForAppend is once the path is made). Logs and
// crash reports are written through these; a failure is returned, never thrown.

#include <cstddef>
#include <string_view>

namespace Win
{

// Opens the file (created with permissions 0600 when missing) for appending; -1 on failure.
int OpenForAppend(const char* pszOsPath) noexcept;
// Writes every byte, going on after interruptions; false on failure.
bool WriteAllTo(int nFd, const char* p, std::size_t n) noexcept;
inline bool WriteAllTo(int nFd, std::string_view text) noexcept
{
    return WriteAllTo(nFd, text.data(), text.size());
}
// The text and a line feed in one write, so that the line stays whole in a file that others
// append to at the same time; the rest follows when the system wrote only a part.
bool WriteLineTo(int nFd, std::string_view text) noexcept;
void CloseDescriptor(int nFd) noexcept;

} // namespace Win
