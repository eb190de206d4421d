#include "Win/File.h"
#include "Win/AtomicFileWriter.h"
#include "Win/FileOwner.h"
#include "Win/FolderListing.h"

#include "Win/CodePage.h"
#include "Win/Folders.h"
#include "Win/RegularFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace Win
{

CFileError::CFileError(const std::string& sWhat, int nErrno, std::wstring sPath)
    : CSystemError(sWhat, nErrno), m_sPath(std::move(sPath))
{
}

CFileError::~CFileError() = default;

std::string ToOsPath(std::wstring_view path)
{
    SConversionInfo info;
    std::string os = ToUtf8(path, &info);
    if (!info.Lossless() || os.find('\0') != std::string::npos)
    {
        // The text would name another file than the one meant; say which path, readably.
        std::string shown = os;
        std::replace(shown.begin(), shown.end(), '\0', '?');
        throw CFileError("Invalid path '" + shown + "' (a NUL character or a character without a UTF-8 form)",
                         EINVAL, std::wstring(path));
    }
    return os;
}

std::wstring FromOsPath(std::string_view bytes)
{
    return FromUtf8(bytes);
}

std::string QuotePath(std::wstring_view path)
{
    return "'" + ToUtf8(path) + "'";
}

namespace
{

[[noreturn]] void ThrowFor(const std::string& sWhat, std::wstring_view path, int nErrno)
{
    throw CFileError(sWhat, nErrno, std::wstring(path));
}

// stat without exceptions, for the yes/no questions.
bool StatQuietly(std::wstring_view path, struct stat& st)
{
    try
    {
        return ::stat(ToOsPath(path).c_str(), &st) == 0;
    }
    catch (const CFileError&)
    {
        return false;
    }
}

struct stat StatOrThrow(std::wstring_view path, const char* pszWhat)
{
    struct stat st = {};
    if (::stat(ToOsPath(path).c_str(), &st) != 0)
        ThrowFor(std::string("Cannot read the ") + pszWhat + " of " + QuotePath(path), path, errno);
    return st;
}

std::chrono::system_clock::time_point ToTimePoint(const timespec& ts)
{
    const auto d = std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(d));
}

struct SDirCloser
{
    void operator()(DIR* p) const noexcept { ::closedir(p); }
};
using DirPtr = std::unique_ptr<DIR, SDirCloser>;

// Takes ownership of fd (closed on failure too).
DirPtr OpenDirFromFd(int fd, std::wstring_view path)
{
    DIR* p = ::fdopendir(fd);
    if (!p)
    {
        const int e = errno;
        ::close(fd);
        ThrowFor("Cannot read the folder " + QuotePath(path), path, e);
    }
    return DirPtr(p);
}

bool IsDotOrDotDot(const char* psz)
{
    return psz[0] == '.' && (psz[1] == 0 || (psz[1] == '.' && psz[2] == 0));
}

// Calls fnEach with each entry of an open folder but "." and "..".
template <class FEach> void ForEachEntry(DIR* pDir, std::wstring_view path, FEach&& fnEach)
{
    for (;;)
    {
        errno = 0;
        const dirent* pEnt = ::readdir(pDir);
        if (!pEnt)
        {
            if (errno != 0)
                ThrowFor("Cannot read the folder " + QuotePath(path), path, errno);
            break;
        }
        if (!IsDotOrDotDot(pEnt->d_name))
            fnEach(*pEnt);
    }
}

// The names in an open folder. Read before anything is removed, so that the
// folder is not changed under readdir.
std::vector<std::string> ReadNames(DIR* pDir, std::wstring_view path)
{
    std::vector<std::string> names;
    ForEachEntry(pDir, path, [&](const dirent& ent) { names.emplace_back(ent.d_name); });
    return names;
}

std::wstring ChildPath(std::wstring_view folder, const std::string& name)
{
    std::wstring s(folder);
    if (s.empty() || s.back() != L'/')
        s += L'/';
    s += FromOsPath(name);
    return s;
}

// Removes everything inside the folder open as dirFd (which stays owned by
// the caller). Entries are opened relative to their folder with O_NOFOLLOW,
// so a symbolic link, even one swapped in meanwhile, is removed as a link and
// never entered.
void EmptyFolderAt(int dirFd, std::wstring_view path)
{
    const int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        ThrowFor("Cannot read the folder " + QuotePath(path), path, errno);
    DirPtr dir = OpenDirFromFd(fd, path);
    for (const std::string& name : ReadNames(dir.get(), path))
    {
        const std::wstring child = ChildPath(path, name);
        struct stat st = {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        {
            if (errno == ENOENT)
                continue;
            ThrowFor("Cannot remove " + QuotePath(child), child, errno);
        }
        if (S_ISDIR(st.st_mode))
        {
            const int subFd = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (subFd < 0)
                ThrowFor("Cannot remove " + QuotePath(child), child, errno);
            try
            {
                EmptyFolderAt(subFd, child);
            }
            catch (...)
            {
                ::close(subFd);
                throw;
            }
            ::close(subFd);
            if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
                ThrowFor("Cannot remove the folder " + QuotePath(child), child, errno);
        }
        else if (::unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT)
            ThrowFor("Cannot remove " + QuotePath(child), child, errno);
    }
}

std::string FolderOfOsPath(const std::string& os)
{
    const std::size_t nSep = os.rfind('/');
    if (nSep == std::string::npos)
        return ".";
    if (nSep == 0)
        return "/";
    return os.substr(0, nSep);
}

// A name for a temporary file nobody else picks: random where the kernel
// gives randomness, else the time, the process and a counter.
std::string RandomSuffix()
{
    static std::atomic<unsigned> s_nCounter{0};
    unsigned long long n = 0;
    if (::getrandom(&n, sizeof n, GRND_NONBLOCK) != ssize_t(sizeof n))
    {
        timespec ts = {};
        ::clock_gettime(CLOCK_REALTIME, &ts);
        n = (static_cast<unsigned long long>(ts.tv_nsec) << 20) ^
            static_cast<unsigned long long>(::getpid()) ^
            (static_cast<unsigned long long>(++s_nCounter) << 40);
    }
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
    std::string s;
    for (int i = 0; i < 10; ++i, n >>= 5)
        s += kDigits[n & 31];
    return s;
}

} // namespace

// ---- CFile ------------------------------------------------------------------

CFile::CFile(const std::wstring& sPath, EMode eMode)
{
    Open(sPath, eMode);
}

CFile::~CFile()
{
    CloseQuietly();
}

CFile::CFile(CFile&& other) noexcept : m_nFd(other.m_nFd), m_sPath(std::move(other.m_sPath))
{
    other.m_nFd = -1;
}

CFile& CFile::operator=(CFile&& other) noexcept
{
    if (this != &other)
    {
        CloseQuietly();
        m_nFd = other.m_nFd;
        m_sPath = std::move(other.m_sPath);
        other.m_nFd = -1;
    }
    return *this;
}

void CFile::Open(const std::wstring& sPath, EMode eMode)
{
    if (IsOpen())
        Close();
    m_sPath.clear();

    int nFlags = O_CLOEXEC;
    const char* pszPurpose = "";
    switch (eMode)
    {
    case EMode::Read:
        nFlags |= O_RDONLY;
        pszPurpose = "for reading";
        break;
    case EMode::CreateTruncate:
        nFlags |= O_WRONLY | O_CREAT | O_TRUNC;
        pszPurpose = "for writing";
        break;
    case EMode::Append:
        nFlags |= O_WRONLY | O_CREAT | O_APPEND;
        pszPurpose = "for appending";
        break;
    case EMode::ReadWrite:
        nFlags |= O_RDWR;
        pszPurpose = "for reading and writing";
        break;
    }
    const std::string os = ToOsPath(sPath);
    int fd;
    do
        fd = ::open(os.c_str(), nFlags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        ThrowFor("Cannot open " + QuotePath(sPath) + " " + pszPurpose, sPath, errno);

    // A folder opens for reading on Linux, then fails at the first read with
    // a text that names no path; refuse it here instead.
    struct stat st = {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
    {
        ::close(fd);
        ThrowFor("Cannot open " + QuotePath(sPath) + " " + pszPurpose, sPath, EISDIR);
    }
    m_nFd = fd;
    m_sPath = sPath;
}

void CFile::Fail(const char* pszVerb, int nErrno) const
{
    ThrowFor(std::string("Cannot ") + pszVerb + " " + QuotePath(m_sPath), m_sPath, nErrno);
}

void CFile::CheckOpen(const char* pszVerb) const
{
    if (!IsOpen())
        ThrowFor(std::string("Cannot ") + pszVerb + " a file that is not open", m_sPath, EBADF);
}

namespace
{

// Up to nBytes from the descriptor, fewer only at its end; nErrno is set (and what was read so
// far returned) when a read fails.
std::size_t ReadFully(int nFd, char* p, std::size_t nBytes, int& nErrno)
{
    nErrno = 0;
    std::size_t nDone = 0;
    while (nDone < nBytes)
    {
        // One read returns at most about 2 GiB on Linux; ask for less and loop.
        const ssize_t n = ::read(nFd, p + nDone, std::min<std::size_t>(nBytes - nDone, 1u << 30));
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            nErrno = errno;
            break;
        }
        if (n == 0)
            break;
        nDone += std::size_t(n);
    }
    return nDone;
}

// Everything a reader gives, its length said beforehand as nHint. The length is only a hint:
// files under /proc say 0 and still have content, and a file may grow meanwhile. The string
// takes room for the length said and one byte more, and each piece is read into a small buffer
// that stays in the processor's cache and appended: the string's room is written once, by the
// copy, instead of being zero-filled first (resize) and then written again by the read, which
// for a large file faulted its pages in from the program and wrote them twice. The buffer is
// on the stack: taken from the heap, its free (a block of 64 KB) made the heap merge every small
// block it kept for reuse, once for each file a parse read.
template <class FRead>
std::string ReadAllOf(std::uint64_t nHint, FRead read)
{
    constexpr std::size_t kPiece = 64 * 1024;
    std::string bytes;
    if (nHint > 0 && nHint < (std::uint64_t(1) << 32))
        bytes.reserve(std::size_t(nHint) + 1);
    char aPiece[kPiece];
    for (;;)
    {
        const std::size_t nRead = read(aPiece, kPiece);
        bytes.append(aPiece, nRead);
        if (nRead < kPiece)
            break;
    }
    return bytes;
}

// ReadAllOf an open descriptor; nErrno is set (and what was read so far returned) when a read
// fails.
std::string ReadAllOfDescriptor(int nFd, std::uint64_t nHint, int& nErrno)
{
    nErrno = 0;
    return ReadAllOf(nHint, [&](char* p, std::size_t n) { return nErrno != 0 ? 0 : ReadFully(nFd, p, n, nErrno); });
}

} // namespace

std::size_t CFile::Read(void* pBuffer, std::size_t nBytes)
{
    CheckOpen("read");
    int nErrno = 0;
    const std::size_t nDone = ReadFully(m_nFd, static_cast<char*>(pBuffer), nBytes, nErrno);
    if (nErrno != 0)
        Fail("read", nErrno);
    return nDone;
}

std::size_t CFile::ReadAt(std::uint64_t nOffset, void* pBuffer, std::size_t nBytes)
{
    CheckOpen("read");
    std::size_t nDone = 0;
    auto* p = static_cast<char*>(pBuffer);
    while (nDone < nBytes)
    {
        const ssize_t n = ::pread(m_nFd, p + nDone, nBytes - nDone, off_t(nOffset + nDone));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail("read", errno);
        if (n == 0)
            break;
        nDone += std::size_t(n);
    }
    return nDone;
}

void CFile::Write(const void* pBuffer, std::size_t nBytes)
{
    CheckOpen("write");
    const auto* p = static_cast<const char*>(pBuffer);
    std::size_t nDone = 0;
    while (nDone < nBytes)
    {
        const ssize_t n = ::write(m_nFd, p + nDone, std::min<std::size_t>(nBytes - nDone, 1u << 30));
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            Fail("write", errno);
        }
        if (n == 0)
            Fail("write", EIO);
        nDone += std::size_t(n);
    }
}

std::uint64_t CFile::Seek(std::int64_t nOffset, ESeek eFrom)
{
    CheckOpen("seek in");
    const int nWhence = eFrom == ESeek::Begin ? SEEK_SET : eFrom == ESeek::Current ? SEEK_CUR : SEEK_END;
    const off_t nPos = ::lseek(m_nFd, off_t(nOffset), nWhence);
    if (nPos < 0)
        Fail("seek in", errno);
    return std::uint64_t(nPos);
}

std::uint64_t CFile::GetPosition() const
{
    CheckOpen("read the position in");
    const off_t nPos = ::lseek(m_nFd, 0, SEEK_CUR);
    if (nPos < 0)
        Fail("read the position in", errno);
    return std::uint64_t(nPos);
}

std::uint64_t CFile::GetLength() const
{
    CheckOpen("read the length of");
    struct stat st = {};
    if (::fstat(m_nFd, &st) != 0)
        Fail("read the length of", errno);
    return std::uint64_t(st.st_size);
}

void CFile::SetLength(std::uint64_t nLength)
{
    CheckOpen("set the length of");
    if (nLength > std::uint64_t(INT64_MAX))
        Fail("set the length of", EFBIG);
    int n;
    do
        n = ::ftruncate(m_nFd, off_t(nLength));
    while (n != 0 && errno == EINTR);
    if (n != 0)
        Fail("set the length of", errno);
}

void CFile::Flush()
{
    CheckOpen("flush");
    // EINVAL: the file is of a kind that keeps nothing to flush (a pipe, a device).
    if (::fsync(m_nFd) != 0 && errno != EINVAL)
        Fail("flush", errno);
}

void CFile::Close()
{
    if (!IsOpen())
        return;
    const int fd = m_nFd;
    m_nFd = -1;
    // Linux releases the descriptor even when close fails, so it is never
    // retried; EINTR here says nothing about the data.
    if (::close(fd) != 0 && errno != EINTR)
        Fail("close", errno);
}

void CFile::CloseQuietly() noexcept
{
    if (m_nFd >= 0)
        ::close(m_nFd);
    m_nFd = -1;
}

// ---- File-system functions ---------------------------------------------------

bool FileExists(std::wstring_view path)
{
    struct stat st;
    return StatQuietly(path, st);
}

bool IsFile(std::wstring_view path)
{
    struct stat st;
    return StatQuietly(path, st) && S_ISREG(st.st_mode);
}

bool IsDirectory(std::wstring_view path)
{
    struct stat st;
    return StatQuietly(path, st) && S_ISDIR(st.st_mode);
}

SFileIdentity IdentityOf(std::wstring_view path)
{
    struct stat st;
    if (!StatQuietly(path, st))
        return {};
    return {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
}

void MakePrivateFile(std::wstring_view path)
{
    const std::string sOsPath = ToOsPath(path);
    const int nFd = ::open(sOsPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (nFd < 0)
        throw CFileError("Cannot open " + QuotePath(path), errno, std::wstring(path));
    const int nChmod = ::fchmod(nFd, 0600);
    const int nErrno = errno;
    ::close(nFd);
    if (nChmod != 0)
        throw CFileError("Cannot make " + QuotePath(path) + " private", nErrno, std::wstring(path));
}

void MakeGroupReadableFile(std::wstring_view path, unsigned nOwner, unsigned nGroup)
{
    const std::string sOsPath = ToOsPath(path);
    const int nFd = ::open(sOsPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (nFd < 0)
        throw CFileError("Cannot open " + QuotePath(path), errno, std::wstring(path));
    struct stat st;
    int nResult = ::fstat(nFd, &st);
    if (nResult == 0 && (st.st_uid != nOwner || st.st_gid != nGroup))
        nResult = ::fchown(nFd, uid_t(nOwner), gid_t(nGroup));
    if (nResult == 0)
        nResult = ::fchmod(nFd, 0640);
    const int nErrno = errno;
    ::close(nFd);
    if (nResult != 0)
        throw CFileError("Cannot give " + QuotePath(path) + " to its owner and group", nErrno, std::wstring(path));
}

std::optional<unsigned> GroupIdOf(std::wstring_view name)
{
    std::vector<char> buffer(16384);
    struct group entry;
    struct group* pFound = nullptr;
    const std::string sName = ToUtf8(name);
    if (::getgrnam_r(sName.c_str(), &entry, buffer.data(), buffer.size(), &pFound) != 0 || !pFound)
        return std::nullopt;
    return unsigned(pFound->gr_gid);
}

std::optional<unsigned> PrimaryGroupOf(unsigned nUser)
{
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* pFound = nullptr;
    if (::getpwuid_r(uid_t(nUser), &entry, buffer.data(), buffer.size(), &pFound) != 0 || !pFound)
        return std::nullopt;
    return unsigned(pFound->pw_gid);
}

std::optional<SAccountIds> AccountIdsOf(std::wstring_view name)
{
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* pFound = nullptr;
    const std::string sName = ToUtf8(name);
    if (::getpwnam_r(sName.c_str(), &entry, buffer.data(), buffer.size(), &pFound) != 0 || !pFound)
        return std::nullopt;
    return SAccountIds{unsigned(pFound->pw_uid), unsigned(pFound->pw_gid)};
}

bool BecomeAccountForGood(std::wstring_view name, const SAccountIds& ids)
{
    const std::string sName = ToUtf8(name);
    const uid_t nUid = uid_t(ids.nUser);
    const gid_t nGid = gid_t(ids.nGroup);
    if (::setgid(nGid) != 0 || ::initgroups(sName.c_str(), nGid) != 0 || ::setuid(nUid) != 0)
        return false;
    return ::getuid() == nUid && ::geteuid() == nUid && ::getgid() == nGid && ::getegid() == nGid &&
           ::setuid(0) != 0;
}

bool EntryExists(std::wstring_view path)
{
    try
    {
        struct stat st;
        return ::lstat(ToOsPath(path).c_str(), &st) == 0;
    }
    catch (const CFileError&)
    {
        return false; // a path the system cannot be given
    }
}

std::wstring ReadSymbolicLink(std::wstring_view path)
{
    const std::string sOs = ToOsPath(path);
    std::string buf(256, '\0');
    for (;;)
    {
        const ssize_t n = ::readlink(sOs.c_str(), buf.data(), buf.size());
        if (n < 0)
            throw CFileError("Cannot read the link " + QuotePath(path), errno, std::wstring(path));
        // A result that fills the buffer may have been cut: try again with more room.
        if (std::size_t(n) < buf.size())
            return FromOsPath(std::string_view(buf.data(), std::size_t(n)));
        buf.resize(buf.size() * 2);
    }
}

bool IsSymbolicLink(std::wstring_view path)
{
    try
    {
        struct stat st;
        return ::lstat(ToOsPath(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
    catch (const CFileError&)
    {
        return false;
    }
}

bool OwnerOfEntry(std::wstring_view path, SEntryOwner& owner)
{
    try
    {
        struct stat st;
        if (::lstat(ToOsPath(path).c_str(), &st) != 0)
            return false;
        owner = {S_ISREG(st.st_mode), unsigned(st.st_uid), std::uint64_t(st.st_size), unsigned(st.st_gid),
                 unsigned(st.st_mode & 07777)};
        return true;
    }
    catch (const CFileError&)
    {
        return false;
    }
}

std::wstring ResolvedPath(std::wstring_view path)
{
    try
    {
        std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(ToOsPath(path).c_str(), nullptr), &std::free);
        return resolved ? FromOsPath(resolved.get()) : std::wstring();
    }
    catch (const CFileError&)
    {
        return {};
    }
}

bool FolderHasEntries(std::wstring_view path)
{
    DIR* pDir = nullptr;
    try
    {
        pDir = ::opendir(ToOsPath(path).c_str());
    }
    catch (const CFileError&)
    {
        return false;
    }
    if (!pDir)
        return false;
    bool bHas = false;
    while (const dirent* pEntry = ::readdir(pDir))
    {
        const std::string_view sName = pEntry->d_name;
        if (sName != "." && sName != "..")
        {
            bHas = true;
            break;
        }
    }
    ::closedir(pDir);
    return bHas;
}

bool IsExecutableFile(std::wstring_view path)
{
    struct stat st;
    return StatQuietly(path, st) && !S_ISDIR(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

bool HasNoWritePermission(std::wstring_view path)
{
    struct stat st;
    return StatQuietly(path, st) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}


std::uint64_t GetFileSize(std::wstring_view path)
{
    return std::uint64_t(StatOrThrow(path, "size").st_size);
}

std::chrono::system_clock::time_point GetModificationTime(std::wstring_view path)
{
    return ToTimePoint(StatOrThrow(path, "modification time").st_mtim);
}

bool GetFileStamp(std::wstring_view path, std::uint64_t& nSize,
                  std::chrono::system_clock::time_point& tModified)
{
    struct stat st;
    if (!StatQuietly(path, st) || !S_ISREG(st.st_mode))
        return false;
    nSize = std::uint64_t(st.st_size);
    tModified = ToTimePoint(st.st_mtim);
    return true;
}

namespace
{

void CreateFolderOs(const std::string& os, std::wstring_view path, bool bRecursive, unsigned nMode)
{
    if (::mkdir(os.c_str(), mode_t(nMode)) == 0)
        return;
    int e = errno;
    if (e == ENOENT && bRecursive)
    {
        std::string parent = FolderOfOsPath(os);
        // The folder of "a//b" is "a", and a name without a folder needs none.
        while (parent.size() > 1 && parent.back() == '/')
            parent.pop_back();
        if (parent != os && parent != "." && parent != "/")
        {
            CreateFolderOs(parent, path, true, nMode);
            if (::mkdir(os.c_str(), mode_t(nMode)) == 0)
                return;
            e = errno;
        }
    }
    struct stat st = {};
    if (e == EEXIST && ::stat(os.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return;
    const std::wstring shown = FromOsPath(os);
    ThrowFor("Cannot create the folder " + QuotePath(shown), path, e);
}

} // namespace

void CreateFolder(std::wstring_view path, bool bRecursive, unsigned nMode)
{
    std::string os = ToOsPath(path);
    while (os.size() > 1 && os.back() == '/')
        os.pop_back();
    // Most folders asked for are there already (the program makes sure of its own ones at every
    // start): one look answers that, where mkdir would fail and still need the same look.
    struct stat st = {};
    if (::stat(os.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return;
    CreateFolderOs(os, path, bRecursive, nMode);
}

void RemoveFile(std::wstring_view path)
{
    if (::unlink(ToOsPath(path).c_str()) != 0)
        ThrowFor("Cannot remove " + QuotePath(path), path, errno);
}

void RemoveFolder(std::wstring_view path, bool bRecursive)
{
    const std::string os = ToOsPath(path);
    if (bRecursive)
    {
        // O_NOFOLLOW: a link to a folder is not the folder, and its tree is not ours to remove.
        const int fd = ::open(os.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            ThrowFor("Cannot remove the folder " + QuotePath(path), path, errno == ELOOP ? ENOTDIR : errno);
        try
        {
            EmptyFolderAt(fd, path);
        }
        catch (...)
        {
            ::close(fd);
            throw;
        }
        ::close(fd);
    }
    if (::rmdir(os.c_str()) != 0)
        ThrowFor("Cannot remove the folder " + QuotePath(path), path, errno);
}

void RenameFile(std::wstring_view from, std::wstring_view to)
{
    if (::rename(ToOsPath(from).c_str(), ToOsPath(to).c_str()) != 0)
        ThrowFor("Cannot rename " + QuotePath(from) + " to " + QuotePath(to), from, errno);
}

bool MatchWildcard(std::wstring_view pattern, std::wstring_view name)
{
    return pattern == L"*.*" || MatchPattern(pattern, name);
}

bool MatchPattern(std::wstring_view pattern, std::wstring_view name)
{
    // Greedy match with one back-track point: the last '*' seen takes one
    // more character whenever the rest fails to match.
    std::size_t p = 0, n = 0;
    std::size_t nStar = std::wstring_view::npos, nStarName = 0;
    while (n < name.size())
    {
        if (p < pattern.size() && pattern[p] == L'*')
        {
            nStar = p++;
            nStarName = n;
        }
        else if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n]))
        {
            ++p;
            ++n;
        }
        else if (nStar != std::wstring_view::npos)
        {
            p = nStar + 1;
            n = ++nStarName;
        }
        else
            return false;
    }
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

namespace
{

// The status of the entry called name in the folder open at fd, a symbolic link followed and a
// dangling one read as itself; false when the entry is gone.
bool StatEntryAt(int fd, const char* pszName, struct stat& st)
{
    return ::fstatat(fd, pszName, &st, 0) == 0 || ::fstatat(fd, pszName, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::vector<SDirEntry> List(std::wstring_view path, const std::wstring_view* pWildcard)
{
    CFolderListing listing = pWildcard ? CFolderListing(path, *pWildcard) : CFolderListing(path);
    std::vector<SDirEntry> entries;
    for (SDirEntry entry; listing.Next(entry);)
        entries.push_back(std::move(entry));
    return entries;
}

} // namespace

COpenFolder::COpenFolder(std::wstring_view path) noexcept
{
    try
    {
        m_nFd = ::open(ToOsPath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    catch (const CFileError&)
    {
        m_nFd = -1; // a path the system cannot be given names no folder
    }
}

COpenFolder::~COpenFolder()
{
    if (m_nFd >= 0)
        ::close(m_nFd);
}

COpenFolder::COpenFolder(COpenFolder&& other) noexcept : m_nFd(other.m_nFd)
{
    other.m_nFd = -1;
}

COpenFolder& COpenFolder::operator=(COpenFolder&& other) noexcept
{
    if (this != &other)
    {
        if (m_nFd >= 0)
            ::close(m_nFd);
        m_nFd = other.m_nFd;
        other.m_nFd = -1;
    }
    return *this;
}

bool COpenFolder::GetModificationTime(std::wstring_view name, std::chrono::system_clock::time_point& tOut) const noexcept
{
    // A name with a separator would reach past the folder; "" and "." would be the folder itself.
    if (m_nFd < 0 || name.empty() || name == L"." || name == L".." || name.find(L'/') != std::wstring_view::npos)
        return false;
    try
    {
        struct stat st = {};
        if (!StatEntryAt(m_nFd, ToOsPath(name).c_str(), st))
            return false;
        tOut = ToTimePoint(st.st_mtim);
        return true;
    }
    catch (const CFileError&)
    {
        return false;
    }
}

std::vector<SDirEntry> ListDirectory(std::wstring_view path)
{
    return List(path, nullptr);
}

std::vector<SDirEntry> ListDirectory(std::wstring_view path, std::wstring_view wildcard)
{
    return List(path, &wildcard);
}

CFolderListing::CFolderListing(std::wstring_view path)
{
    Open(path, nullptr);
}

CFolderListing::CFolderListing(std::wstring_view path, std::wstring_view wildcard)
{
    Open(path, &wildcard);
}

void CFolderListing::Open(std::wstring_view path, const std::wstring_view* pWildcard)
{
    const int fd = ::open(ToOsPath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        ThrowFor("Cannot read the folder " + QuotePath(path), path, errno);
    DirPtr dir = OpenDirFromFd(fd, path);
    ForEachEntry(dir.get(), path,
                 [&](const dirent& ent)
                 {
                     SName name{FromOsPath(ent.d_name), ent.d_name, ent.d_type};
                     if (!pWildcard || MatchWildcard(*pWildcard, name.sName))
                         m_aNames.push_back(std::move(name));
                 });
    std::sort(m_aNames.begin(), m_aNames.end(), [](const SName& a, const SName& b) { return a.sName < b.sName; });
    m_pDir = dir.release();
}

CFolderListing::~CFolderListing()
{
    if (m_pDir)
        ::closedir(static_cast<DIR*>(m_pDir));
}

CFolderListing::CFolderListing(CFolderListing&& other) noexcept
    : m_pDir(std::exchange(other.m_pDir, nullptr)), m_aNames(std::move(other.m_aNames)),
      m_nNext(std::exchange(other.m_nNext, 0))
{
}

CFolderListing& CFolderListing::operator=(CFolderListing&& other) noexcept
{
    if (this != &other)
    {
        if (m_pDir)
            ::closedir(static_cast<DIR*>(m_pDir));
        m_pDir = std::exchange(other.m_pDir, nullptr);
        m_aNames = std::move(other.m_aNames);
        other.m_aNames.clear();
        m_nNext = std::exchange(other.m_nNext, 0);
    }
    return *this;
}

bool CFolderListing::Next(SDirEntry& entry, bool* pbIsLink)
{
    if (!m_pDir)
        return false;
    const int fd = ::dirfd(static_cast<DIR*>(m_pDir));
    while (m_nNext < m_aNames.size())
    {
        SName& name = m_aNames[m_nNext++];
        struct stat st = {};
        if (!StatEntryAt(fd, name.osName.c_str(), st))
            continue; // removed since the folder was read
        if (pbIsLink)
        {
            struct stat own = {};
            *pbIsLink = name.nType == DT_LNK ||
                        (name.nType == DT_UNKNOWN && ::fstatat(fd, name.osName.c_str(), &own, AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISLNK(own.st_mode));
        }
        entry.sName = std::move(name.sName);
        entry.bIsFolder = S_ISDIR(st.st_mode);
        entry.bIsFile = S_ISREG(st.st_mode);
        entry.nSize = entry.bIsFolder ? 0 : std::uint64_t(st.st_size);
        entry.tModified = ToTimePoint(st.st_mtim);
        return true;
    }
    return false;
}

CFolderReader::CFolderReader(std::wstring_view path)
{
    m_pDir = ::opendir(ToOsPath(path).c_str());
}

CFolderReader::~CFolderReader()
{
    if (m_pDir)
        ::closedir(static_cast<DIR*>(m_pDir));
}

CFolderReader::CFolderReader(CFolderReader&& other) noexcept : m_pDir(std::exchange(other.m_pDir, nullptr)) {}

CFolderReader& CFolderReader::operator=(CFolderReader&& other) noexcept
{
    if (this != &other)
    {
        if (m_pDir)
            ::closedir(static_cast<DIR*>(m_pDir));
        m_pDir = std::exchange(other.m_pDir, nullptr);
    }
    return *this;
}

bool CFolderReader::Next(SFolderItem& item)
{
    if (!m_pDir)
        return false;
    DIR* pDir = static_cast<DIR*>(m_pDir);
    for (;;)
    {
        const dirent* pEnt = ::readdir(pDir);
        if (!pEnt)
            return false;
        if (IsDotOrDotDot(pEnt->d_name))
            continue;
        item.sName = FromOsPath(pEnt->d_name);
        // The listing tells a plain file without a look at it (one call less for each file of
        // a search's walk); a link is followed, and a folder's identity is asked for.
        if (pEnt->d_type == DT_REG)
        {
            item.eKind = EEntryKind::File;
            item.identity = {};
            return true;
        }
        struct stat st;
        // Relative to the open folder: the entry is the one just read, whatever the path was.
        if (::fstatat(::dirfd(pDir), pEnt->d_name, &st, 0) != 0)
        {
            item.eKind = EEntryKind::Other;
            item.identity = {};
            return true;
        }
        item.eKind = S_ISREG(st.st_mode) ? EEntryKind::File : S_ISDIR(st.st_mode) ? EEntryKind::Folder : EEntryKind::Other;
        item.identity = {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
        return true;
    }
}

std::string ReadWholeFile(std::wstring_view path)
{
    // As a CFile opened for reading reads it, with one look at what was opened telling both that
    // it is no folder and its length (a project's parse reads thousands of files).
    const std::string os = ToOsPath(path);
    int fd;
    do
        fd = ::open(os.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        ThrowFor("Cannot open " + QuotePath(path) + " for reading", path, errno);
    struct stat st = {};
    const bool bLooked = ::fstat(fd, &st) == 0;
    if (bLooked && S_ISDIR(st.st_mode))
    {
        ::close(fd);
        ThrowFor("Cannot open " + QuotePath(path) + " for reading", path, EISDIR);
    }
    int nErrno = 0;
    std::string bytes = ReadAllOfDescriptor(fd, bLooked ? std::uint64_t(st.st_size) : 0, nErrno);
    ::close(fd);
    if (nErrno != 0)
        ThrowFor("Cannot read " + QuotePath(path), path, nErrno);
    return bytes;
}

std::string ReadWholeFile(CFile& file)
{
    return ReadAllOf(file.GetLength(), [&](char* p, std::size_t n) { return file.Read(p, n); });
}

bool ReadRegularFile(std::wstring_view path, std::string& bytes)
{
    std::string os;
    try
    {
        os = ToOsPath(path);
    }
    catch (const CFileError&)
    {
        return false;
    }
    // Without blocking: a FIFO would wait for a writer here. Whether it is a regular file is
    // asked of what was opened, not of the path beforehand: one walk along the path, not two.
    int nFd;
    do
        nFd = ::open(os.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (nFd < 0 && errno == EINTR);
    if (nFd < 0)
        return false;
    struct stat st = {};
    bool bRead = ::fstat(nFd, &st) == 0 && S_ISREG(st.st_mode);
    if (bRead)
    {
        int nErrno = 0;
        std::string read = ReadAllOfDescriptor(nFd, std::uint64_t(st.st_size), nErrno);
        bRead = nErrno == 0;
        if (bRead)
            bytes = std::move(read);
    }
    ::close(nFd);
    return bRead;
}

// A temporary file of ours: closed, and removed unless kept, when the object goes. Named
// outside the file's own namespace, as the atomic writer's state (a class of the header) holds
// one.
namespace FileDetail
{
struct STempFile
{
    int fd = -1;
    std::string sPath;
    bool bKeep = false;

    STempFile() = default;
    STempFile(const STempFile&) = delete;
    STempFile& operator=(const STempFile&) = delete;
    ~STempFile() { Discard(); }
    // Closed, and removed unless kept, now.
    void Discard() noexcept
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        if (!bKeep && !sPath.empty())
            ::unlink(sPath.c_str());
        sPath.clear();
    }
};
} // namespace FileDetail
using FileDetail::STempFile;

namespace
{

// Makes a new file "<osFolder>/<sStem>.<random><pszExtension>" for reading and writing. O_EXCL:
// never reuse (or follow a link planted at) a name someone else holds.
void CreateTempFile(STempFile& temp, const std::string& osFolder, std::string sStem, const char* pszExtension,
                    mode_t nMode, const std::string& sWhat, std::wstring_view path)
{
    // Keep the name within NAME_MAX (255 bytes) whatever the target's length.
    if (sStem.size() > 200)
        sStem.resize(200);
    for (int nTry = 0; temp.fd < 0; ++nTry)
    {
        const std::string candidate = osFolder + "/" + sStem + "." + RandomSuffix() + pszExtension;
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, nMode);
        if (fd >= 0)
        {
            temp.fd = fd;
            temp.sPath = candidate;
        }
        else if (errno != EEXIST || nTry >= 100)
            ThrowFor(sWhat, path, errno);
    }
}

// Writes all bytes at the offset; false with errno set on failure.
bool WriteAllAt(int fd, std::string_view bytes, off_t nOffset)
{
    std::size_t nDone = 0;
    while (nDone < bytes.size())
    {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + nDone, std::min<std::size_t>(bytes.size() - nDone, 1u << 30),
                     nOffset + off_t(nDone));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            if (n == 0)
                errno = EIO;
            return false;
        }
        nDone += std::size_t(n);
    }
    return true;
}

} // namespace

// What an atomic write holds between its start and its commit: the temporary file, the
// target it replaces (a link resolved) and that target's folder.
struct CAtomicFileWriter::SState
{
    std::wstring path;
    std::string osTarget;
    std::string osFolder;
    STempFile temp;
    std::uint64_t nWritten = 0;
    // The bytes from here on have not been handed to the disk yet.
    std::uint64_t nUnflushed = 0;
};

namespace
{
// Every this many bytes written, the disk is asked to start writing them, while the writer
// makes the next ones: the flush at the commit then waits only for the last few, not for a
// whole large file at once.
constexpr std::uint64_t kFlushAheadBytes = std::uint64_t(1) << 20;
} // namespace

CAtomicFileWriter::CAtomicFileWriter(std::wstring_view path) : m_pState(std::make_unique<SState>())
{
    SState& state = *m_pState;
    state.path = std::wstring(path);
    state.osTarget = ToOsPath(path);
    if (state.osTarget.empty() || state.osTarget.back() == '/')
        ThrowFor("Cannot write " + QuotePath(path), path, EISDIR);

    // A link (a settings file kept elsewhere, say) stays a link: the file it
    // names gets the new content.
    struct stat st = {};
    if (::lstat(state.osTarget.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    {
        std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(state.osTarget.c_str(), nullptr),
                                                             &std::free);
        if (!resolved)
            ThrowFor("Cannot resolve the link " + QuotePath(path), path, errno);
        state.osTarget = resolved.get();
    }
    const bool bHadOld = ::stat(state.osTarget.c_str(), &st) == 0;

    state.osFolder = FolderOfOsPath(state.osTarget);
    // Removed unless it was renamed over the target.
    CreateTempFile(state.temp, state.osFolder, "." + state.osTarget.substr(state.osTarget.rfind('/') + 1), ".tmp",
                   bHadOld ? 0600 : 0666, "Cannot create a temporary file beside " + QuotePath(path), path);

    if (bHadOld)
    {
        // Keep who owns the file where we may (a root editing another's
        // file); failing that the file simply becomes ours, as on any save.
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid())
        {
            [[maybe_unused]] const int nIgnored = ::fchown(state.temp.fd, st.st_uid, st.st_gid);
        }
        // After fchown, which clears the set-id bits.
        if (::fchmod(state.temp.fd, st.st_mode & 07777) != 0)
            ThrowFor("Cannot set the permissions of the new " + QuotePath(path), path, errno);
    }
}

CAtomicFileWriter::~CAtomicFileWriter() = default;

void CAtomicFileWriter::Write(std::string_view bytes)
{
    SState& state = *m_pState;
    if (state.temp.fd < 0)
        ThrowFor("Cannot write " + QuotePath(state.path) + " after its content was committed", state.path, EBADF);
    if (!WriteAllAt(state.temp.fd, bytes, off_t(state.nWritten)))
        ThrowFor("Cannot write " + QuotePath(state.path), state.path, errno);
    state.nWritten += bytes.size();
    if (state.nWritten - state.nUnflushed >= kFlushAheadBytes)
    {
        // Only a start: a file system that cannot do it leaves everything to the flush at the
        // commit, which is what makes the content durable either way.
        ::sync_file_range(state.temp.fd, off_t(state.nUnflushed), off_t(state.nWritten - state.nUnflushed),
                          SYNC_FILE_RANGE_WRITE);
        state.nUnflushed = state.nWritten;
    }
}

void CAtomicFileWriter::Commit()
{
    SState& state = *m_pState;
    const std::wstring& path = state.path;
    if (state.temp.fd < 0)
        ThrowFor("Cannot write " + QuotePath(path) + " twice", path, EBADF);
    try
    {
        Replace();
    }
    catch (...)
    {
        // The new content cannot take the name: it goes at once, not when the writer does.
        state.temp.Discard();
        throw;
    }
}

void CAtomicFileWriter::Replace()
{
    SState& state = *m_pState;
    const std::wstring& path = state.path;
    if (::fsync(state.temp.fd) != 0)
        ThrowFor("Cannot write " + QuotePath(path), path, errno);
    const int fd = state.temp.fd;
    state.temp.fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        ThrowFor("Cannot write " + QuotePath(path), path, errno);

    if (::rename(state.temp.sPath.c_str(), state.osTarget.c_str()) != 0)
        ThrowFor("Cannot replace " + QuotePath(path) + " with its new content", path, errno);
    state.temp.bKeep = true;

    // The rename is durable only once the folder is: without this a crash
    // could bring the old name back.
    const int dirFd = ::open(state.osFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0)
    {
        const int nSync = ::fsync(dirFd);
        const int e = errno;
        ::close(dirFd);
        // EINVAL: a file system that cannot sync folders; the rename is all it offers.
        if (nSync != 0 && e != EINVAL)
            ThrowFor("Cannot flush the folder of " + QuotePath(path), path, e);
    }
}

void WriteFileAtomic(std::wstring_view path, std::string_view bytes)
{
    CAtomicFileWriter writer(path);
    writer.Write(bytes);
    writer.Commit();
}

std::size_t WriteNewFiles(std::wstring_view folder, const std::vector<SNewFile>& aFiles,
                          std::vector<std::string>& aErrors)
{
    std::string osFolder = ToOsPath(folder);
    while (osFolder.size() > 1 && osFolder.back() == '/')
        osFolder.pop_back();
    std::vector<std::unique_ptr<STempFile>> aTemps(aFiles.size());
    bool bAny = false;
    for (std::size_t i = 0; i < aFiles.size(); ++i)
    {
        const std::wstring path = std::wstring(folder) + L"/" + aFiles[i].sName;
        try
        {
            const std::string osName = ToOsPath(aFiles[i].sName);
            if (osName.empty() || osName.find('/') != std::string::npos || osName == "." || osName == "..")
                ThrowFor("Cannot write " + QuotePath(path), path, EINVAL);
            auto pTemp = std::make_unique<STempFile>();
            CreateTempFile(*pTemp, osFolder, "." + osName, ".tmp", 0666,
                           "Cannot create a temporary file beside " + QuotePath(path), path);
            if (!WriteAllAt(pTemp->fd, aFiles[i].bytes, 0))
                ThrowFor("Cannot write " + QuotePath(path), path, errno);
            // The content reaches the disk before the file takes its name: a crash leaves a name
            // with its whole content or no name, never an empty file that would pass for one
            // written on purpose. Each file's own flush: flushing the whole file system instead
            // waits for every other program's unwritten data too.
            if (::fdatasync(pTemp->fd) != 0)
                ThrowFor("Cannot write " + QuotePath(path), path, errno);
            const int fd = pTemp->fd;
            pTemp->fd = -1;
            if (::close(fd) != 0 && errno != EINTR)
                ThrowFor("Cannot write " + QuotePath(path), path, errno);
            aTemps[i] = std::move(pTemp);
            bAny = true;
        }
        catch (const CFileError& e)
        {
            aErrors.push_back(e.what());
        }
    }
    if (!bAny)
        return 0;
    const int dirFd = ::open(osFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        ThrowFor("Cannot open the folder " + QuotePath(folder), folder, errno);
    std::size_t nMade = 0;
    for (std::size_t i = 0; i < aFiles.size(); ++i)
    {
        if (!aTemps[i])
            continue;
        const std::string osTarget = osFolder + "/" + ToOsPath(aFiles[i].sName);
        int nResult = ::renameat2(AT_FDCWD, aTemps[i]->sPath.c_str(), AT_FDCWD, osTarget.c_str(), RENAME_NOREPLACE);
        // A file system without the flag: a hard link refuses an existing name as well.
        if (nResult != 0 && (errno == EINVAL || errno == ENOSYS))
            nResult = ::link(aTemps[i]->sPath.c_str(), osTarget.c_str());
        else if (nResult == 0)
            aTemps[i]->bKeep = true;
        if (nResult == 0)
            ++nMade;
        else if (errno != EEXIST) // an entry that came meanwhile is kept
            aErrors.push_back("Cannot make " + QuotePath(std::wstring(folder) + L"/" + aFiles[i].sName) + ": " +
                              std::system_category().message(errno));
    }
    // One flush of the folder makes every new name durable.
    const int nSync = ::fsync(dirFd);
    const int e = errno;
    ::close(dirFd);
    if (nSync != 0 && e != EINVAL)
        ThrowFor("Cannot flush the folder " + QuotePath(folder), folder, e);
    return nMade;
}

namespace
{

// The target of a symbolic link, the path itself otherwise (also when it does not exist).
std::string ResolvedOsPath(const std::string& os)
{
    struct stat st = {};
    if (::lstat(os.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    {
        std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(os.c_str(), nullptr), &std::free);
        if (resolved)
            return resolved.get();
    }
    return os;
}

// Rights of the process's effective user, as the system will judge the writes.
bool MayAccess(const std::string& os, int nMode)
{
    return ::faccessat(AT_FDCWD, os.c_str(), nMode, AT_EACCESS) == 0;
}

// Whether the file holds exactly the bytes.
bool HoldsExactly(int fd, std::string_view bytes)
{
    std::string back(bytes.size() + 1, '\0');
    std::size_t nRead = 0;
    while (nRead < back.size())
    {
        const ssize_t n = ::pread(fd, back.data() + nRead, back.size() - nRead, off_t(nRead));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        nRead += std::size_t(n);
    }
    return nRead == bytes.size() && std::string_view(back.data(), nRead) == bytes;
}

} // namespace

EFileWriteKind GetFileWriteKind(std::wstring_view path)
{
    try
    {
        const std::string os = ToOsPath(path);
        if (os.empty() || os.back() == '/')
            return EFileWriteKind::None;
        const std::string target = ResolvedOsPath(os);
        struct stat st = {};
        const bool bExists = ::stat(target.c_str(), &st) == 0;
        if (bExists && S_ISDIR(st.st_mode))
            return EFileWriteKind::None;
        if (bExists && !MayAccess(target, W_OK))
            return EFileWriteKind::None;
        const std::string folder = FolderOfOsPath(target);
        struct stat stFolder = {};
        if (::stat(folder.c_str(), &stFolder) != 0 || !S_ISDIR(stFolder.st_mode))
            return EFileWriteKind::None;
        if (MayAccess(folder, W_OK | X_OK))
            return EFileWriteKind::Replace;
        return bExists && S_ISREG(st.st_mode) ? EFileWriteKind::InPlace : EFileWriteKind::None;
    }
    catch (const CFileError&)
    {
        return EFileWriteKind::None; // a path the system cannot be given
    }
}

bool CanAddFilesTo(std::wstring_view folder)
{
    try
    {
        return IsDirectory(folder) && MayAccess(ToOsPath(folder), W_OK | X_OK);
    }
    catch (const CFileError&)
    {
        return false; // a path the system cannot be given
    }
}

void WriteFileInPlace(std::wstring_view path, std::string_view bytes)
{
    const std::string osTarget = ToOsPath(path);
    // Opened first, without truncating: a file we may not write is refused before anything else.
    const int fdTarget = ::open(osTarget.c_str(), O_WRONLY | O_CLOEXEC);
    if (fdTarget < 0)
        ThrowFor("Cannot open " + QuotePath(path) + " for writing", path, errno);
    struct STarget
    {
        int fd;
        ~STarget()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } target{fdTarget};
    struct stat st = {};
    if (::fstat(fdTarget, &st) != 0)
        ThrowFor("Cannot read the state of " + QuotePath(path), path, errno);
    if (!S_ISREG(st.st_mode))
        ThrowFor("Cannot write " + QuotePath(path) + " in place", path, EINVAL);

    // The new content, elsewhere first.
    STempFile copy;
    CreateTempFile(copy, ToOsPath(GetTempFolder()), osTarget.substr(osTarget.rfind('/') + 1), ".qmsave", 0600,
                   "Cannot create a temporary copy of the new content of " + QuotePath(path), path);
    if (!WriteAllAt(copy.fd, bytes, 0) || ::fsync(copy.fd) != 0)
        ThrowFor("Cannot write the temporary copy of the new content of " + QuotePath(path), path, errno);
    if (!HoldsExactly(copy.fd, bytes))
        ThrowFor("The temporary copy of the new content of " + QuotePath(path) +
                     " did not read back as written",
                 path, EIO);
    // Room for the new content, so that a full disk is found out before the file is touched. A file
    // system that cannot reserve is written all the same.
    if (!bytes.empty() && ::fallocate(fdTarget, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        ThrowFor("Cannot make room for the new content of " + QuotePath(path), path, errno);

    // The copy over the target. From here on a failure keeps the temporary copy for the user.
    const auto failCopy = [&](int nErrno)
    {
        copy.bKeep = true;
        ThrowFor("Cannot write " + QuotePath(path) + " in place; its new content is kept in '" + copy.sPath +
                     "'",
                 path, nErrno);
    };
    if (!WriteAllAt(fdTarget, bytes, 0))
        failCopy(errno);
    if (::ftruncate(fdTarget, off_t(bytes.size())) != 0 || ::fsync(fdTarget) != 0)
        failCopy(errno);
    target.fd = -1;
    if (::close(fdTarget) != 0 && errno != EINTR)
        failCopy(errno);
}

void WriteWholeFile(std::wstring_view path, std::string_view bytes)
{
    switch (GetFileWriteKind(path))
    {
    case EFileWriteKind::Replace:
        WriteFileAtomic(path, bytes);
        return;
    case EFileWriteKind::InPlace:
        WriteFileInPlace(path, bytes);
        return;
    case EFileWriteKind::None:
        break;
    }
    throw CFileError("Cannot write " + QuotePath(path), IsDirectory(path) ? EISDIR : EACCES, std::wstring(path));
}

} // namespace Win
