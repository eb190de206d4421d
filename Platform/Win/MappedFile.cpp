#include "Win/MappedFile.h"

#include "Win/File.h"

#include <cerrno>
#include <cstdint>
#include <sys/mman.h>
#include <sys/stat.h>
#include <utility>

namespace Win
{

CMappedFile::CMappedFile(const std::wstring& sPath, std::size_t nMostBytes)
{
    // Opened as any file is (its path's checks, folders refused); the descriptor is not needed
    // once the mapping is made.
    CFile file(sPath, CFile::EMode::Read);
    struct stat st = {};
    if (::fstat(file.GetHandle(), &st) != 0)
        throw CFileError("Cannot map " + QuotePath(sPath), errno, sPath);
    if (!S_ISREG(st.st_mode))
        throw CFileError("Cannot map " + QuotePath(sPath), ENODEV, sPath);
    if (static_cast<std::uint64_t>(st.st_size) > nMostBytes)
        throw CFileError("Cannot map " + QuotePath(sPath), EFBIG, sPath);
    if (st.st_size == 0)
        return;
    const auto nBytes = static_cast<std::size_t>(st.st_size);
    void* p = ::mmap(nullptr, nBytes, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.GetHandle(), 0);
    if (p == MAP_FAILED)
        throw CFileError("Cannot map " + QuotePath(sPath), errno, sPath);
    m_p = p;
    m_nBytes = nBytes;
}

CMappedFile::~CMappedFile()
{
    Unmap();
}

CMappedFile::CMappedFile(CMappedFile&& other) noexcept
    : m_p(std::exchange(other.m_p, nullptr)), m_nBytes(std::exchange(other.m_nBytes, 0))
{
}

CMappedFile& CMappedFile::operator=(CMappedFile&& other) noexcept
{
    if (this != &other)
    {
        Unmap();
        m_p = std::exchange(other.m_p, nullptr);
        m_nBytes = std::exchange(other.m_nBytes, 0);
    }
    return *this;
}

void CMappedFile::Unmap() noexcept
{
    if (m_p)
        ::munmap(m_p, m_nBytes);
    m_p = nullptr;
    m_nBytes = 0;
}

} // namespace Win
