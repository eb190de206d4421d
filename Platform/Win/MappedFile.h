#pragma once
// A file's bytes mapped read-only into the process, for a data file the program ships and reads
// whole at once (a help index of many megabytes): its pages are the system's file cache itself,
// made present in one call, so the reading takes no heap of its size, no copy and no page of
// fresh memory to clear.
//
// The file must not be cut short while it is mapped: reading a page past its new end is a fault
// of the process. Files the program writes are replaced whole (a new file renamed over the old),
// which leaves a mapping of the old one as it was; a file the user may edit in place is read
// with ReadWholeFile instead.

#include <cstddef>
#include <string>
#include <string_view>

namespace Win
{

class CMappedFile
{
public:
    // Maps the whole file. Throws CFileError where the file cannot be opened, is no regular
    // file, holds more than nMostBytes (EFBIG) or cannot be mapped. An empty file maps to no
    // bytes.
    CMappedFile(const std::wstring& sPath, std::size_t nMostBytes);
    ~CMappedFile();

    CMappedFile(CMappedFile&& other) noexcept;
    CMappedFile& operator=(CMappedFile&& other) noexcept;
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    std::string_view GetBytes() const noexcept { return {static_cast<const char*>(m_p), m_nBytes}; }

private:
    void Unmap() noexcept;

    void* m_p = nullptr;
    std::size_t m_nBytes = 0;
};

} // namespace Win
