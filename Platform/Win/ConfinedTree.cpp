#include "Win/ConfinedTree.h"

#include "Win/CodePage.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace Win
{

namespace
{

std::vector<std::wstring_view> Components(std::wstring_view sRelative)
{
    std::vector<std::wstring_view> aParts;
    std::size_t nStart = 0;
    for (;;)
    {
        const std::size_t nEnd = sRelative.find(L'/', nStart);
        aParts.push_back(sRelative.substr(nStart, nEnd == std::wstring_view::npos ? nEnd : nEnd - nStart));
        if (nEnd == std::wstring_view::npos)
            return aParts;
        nStart = nEnd + 1;
    }
}

[[noreturn]] void Refuse(std::wstring_view sRelative, const std::wstring& sWhy)
{
    throw CFileError("The entry " + ToUtf8(sRelative) + " is refused (" + ToUtf8(sWhy) + ")", EINVAL,
                     std::wstring(sRelative));
}

[[noreturn]] void Failed(const char* pszWhat, std::wstring_view sRelative, int nErrno)
{
    throw CFileError(std::string(pszWhat) + " " + ToUtf8(sRelative) + (nErrno == ELOOP || nErrno == ENOTDIR
                                                                            ? " (a link or a file is on its way)"
                                                                            : ""),
                     nErrno, std::wstring(sRelative));
}

// A folder's descriptor, closed at the end unless it is borrowed (the root's own).
class CFd
{
public:
    explicit CFd(int nFd = -1, bool bOwned = true) : m_nFd(nFd), m_bOwned(bOwned) {}
    ~CFd() { Reset(-1); }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    void Reset(int nFd, bool bOwned = true)
    {
        if (m_nFd >= 0 && m_bOwned)
            ::close(m_nFd);
        m_nFd = nFd;
        m_bOwned = bOwned;
    }
    int Get() const { return m_nFd; }
    int Release(bool& bOwned)
    {
        bOwned = m_bOwned;
        const int n = m_nFd;
        m_nFd = -1;
        return n;
    }

private:
    int m_nFd;
    bool m_bOwned;
};

bool IsLink(int nFolder, const std::string& sName)
{
    struct stat st{};
    return ::fstatat(nFolder, sName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

CConfinedTree::CConfinedTree(const std::wstring& sRoot) : m_sRoot(sRoot)
{
    m_nRoot = ::open(ToOsPath(sRoot).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_nRoot < 0)
        throw CFileError("Cannot open the folder " + QuotePath(sRoot), errno, sRoot);
}

CConfinedTree::~CConfinedTree()
{
    if (m_nRoot >= 0)
        ::close(m_nRoot);
}

bool CConfinedTree::IsSafePath(std::wstring_view sRelative, std::wstring* pWhy)
{
    auto refuse = [pWhy](const wchar_t* psz)
    {
        if (pWhy)
            *pWhy = psz;
        return false;
    };
    if (sRelative.empty())
        return refuse(L"an empty name");
    if (sRelative.front() == L'/')
        return refuse(L"an absolute path");
    if (sRelative.size() >= 2 && sRelative[1] == L':' &&
        ((sRelative[0] >= L'A' && sRelative[0] <= L'Z') || (sRelative[0] >= L'a' && sRelative[0] <= L'z')))
        return refuse(L"a drive letter");
    if (sRelative.find(L'\0') != std::wstring_view::npos)
        return refuse(L"a NUL character");
    if (sRelative.find(L'\\') != std::wstring_view::npos)
        return refuse(L"a backslash");
    for (std::wstring_view sPart : Components(sRelative))
    {
        if (sPart.empty())
            return refuse(L"an empty component");
        if (sPart == L"." || sPart == L"..")
            return refuse(L"a \".\" or \"..\" component");
    }
    return true;
}

int CConfinedTree::OpenParent(std::wstring_view sRelative, bool bMake, std::string& sLast, bool& bOwned) const
{
    std::wstring sWhy;
    if (!IsSafePath(sRelative, &sWhy))
        Refuse(sRelative, sWhy);
    const std::vector<std::wstring_view> aParts = Components(sRelative);
    // The walk starts at the root's descriptor itself: a copy of it (dup) for each path would be
    // one more call and one more close per file.
    CFd folder(m_nRoot, false);
    for (std::size_t i = 0; i + 1 < aParts.size(); ++i)
    {
        const std::string sName = ToOsPath(aParts[i]);
        int nNext = ::openat(folder.Get(), sName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (nNext < 0 && errno == ENOENT && bMake)
        {
            if (::mkdirat(folder.Get(), sName.c_str(), 0755) != 0 && errno != EEXIST)
                Failed("Cannot make the folder of", sRelative, errno);
            nNext = ::openat(folder.Get(), sName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (nNext < 0)
            Failed("Cannot reach the folder of", sRelative, errno);
        folder.Reset(nNext);
    }
    sLast = ToOsPath(aParts.back());
    return folder.Release(bOwned);
}

void CConfinedTree::MakeFolder(std::wstring_view sRelative, unsigned nMode)
{
    std::string sLast;
    bool bParentOwned = true;
    const int nParent = OpenParent(sRelative, true, sLast, bParentOwned);
    CFd parent(nParent, bParentOwned);
    if (::mkdirat(parent.Get(), sLast.c_str(), mode_t((nMode & 0777) | 0700)) == 0)
        return;
    const int nErrno = errno;
    struct stat st{};
    if (nErrno == EEXIST && ::fstatat(parent.Get(), sLast.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(st.st_mode))
        return;
    Failed("Cannot make the folder", sRelative, nErrno);
}

CFile CConfinedTree::CreateFile(std::wstring_view sRelative, unsigned nMode)
{
    std::string sLast;
    bool bParentOwned = true;
    const int nParent = OpenParent(sRelative, false, sLast, bParentOwned);
    CFd parent(nParent, bParentOwned);
    const int nFd = ::openat(parent.Get(), sLast.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                             mode_t((nMode & 0777) | 0600));
    if (nFd < 0)
        Failed("Cannot create the file", sRelative, errno);
    struct stat st{};
    if (::fstat(nFd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(nFd);
        Failed("Cannot create the file", sRelative, EINVAL);
    }
    return CFile(nFd, m_sRoot + L"/" + std::wstring(sRelative));
}

void CConfinedTree::Rename(std::wstring_view sFrom, std::wstring_view sTo)
{
    std::string sFromLast, sToLast;
    bool bFromOwned = true;
    const int nFrom = OpenParent(sFrom, false, sFromLast, bFromOwned);
    CFd from(nFrom, bFromOwned);
    bool bToOwned = true;
    const int nTo = OpenParent(sTo, false, sToLast, bToOwned);
    CFd to(nTo, bToOwned);
    if (IsLink(to.Get(), sToLast))
        Refuse(sTo, L"a symbolic link is there");
    if (::renameat(from.Get(), sFromLast.c_str(), to.Get(), sToLast.c_str()) != 0)
        Failed("Cannot put in place the file", sTo, errno);
}

void CConfinedTree::RemoveFile(std::wstring_view sRelative) noexcept
{
    try
    {
        std::string sLast;
        bool bParentOwned = true;
    const int nParent = OpenParent(sRelative, false, sLast, bParentOwned);
    CFd parent(nParent, bParentOwned);
        ::unlinkat(parent.Get(), sLast.c_str(), 0);
    }
    catch (const CFileError&)
    {
    }
}

void CConfinedTree::RemoveEmptyFolder(std::wstring_view sRelative) noexcept
{
    try
    {
        std::string sLast;
        bool bParentOwned = true;
    const int nParent = OpenParent(sRelative, false, sLast, bParentOwned);
    CFd parent(nParent, bParentOwned);
        ::unlinkat(parent.Get(), sLast.c_str(), AT_REMOVEDIR);
    }
    catch (const CFileError&)
    {
    }
}

void CConfinedTree::SetTimes(std::wstring_view sRelative, std::int64_t nModified)
{
    std::string sLast;
    bool bParentOwned = true;
    const int nParent = OpenParent(sRelative, false, sLast, bParentOwned);
    CFd parent(nParent, bParentOwned);
    const struct timespec times[2] = {{time_t(nModified), 0}, {time_t(nModified), 0}};
    if (::utimensat(parent.Get(), sLast.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        Failed("Cannot set the times of", sRelative, errno);
}

bool CConfinedTree::Exists(std::wstring_view sRelative) const
{
    try
    {
        std::string sLast;
        bool bParentOwned = true;
    const int nParent = OpenParent(sRelative, false, sLast, bParentOwned);
    CFd parent(nParent, bParentOwned);
        struct stat st{};
        return ::fstatat(parent.Get(), sLast.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    }
    catch (const CFileError&)
    {
        return false;
    }
}

std::wstring CConfinedTree::FindLinkOnPath(std::wstring_view sRelative, bool* pReached) const
{
    const std::vector<std::wstring_view> aParts = Components(sRelative);
    CFd folder(m_nRoot, false);
    std::wstring sSoFar;
    for (std::size_t i = 0; i + 1 < aParts.size() && folder.Get() >= 0; ++i)
    {
        sSoFar += (i ? L"/" : L"") + std::wstring(aParts[i]);
        const std::string sName = ToOsPath(aParts[i]);
        if (IsLink(folder.Get(), sName))
        {
            if (pReached)
                *pReached = false;
            return sSoFar;
        }
        folder.Reset(::openat(folder.Get(), sName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    if (pReached)
        *pReached = folder.Get() >= 0;
    return {};
}

CConfinedFile::CConfinedFile(const CConfinedTree& tree, std::wstring_view sTarget, std::wstring_view sTempName,
                             unsigned nMode)
    : m_sTarget(sTarget)
{
    std::wstring sWhy;
    if (!CConfinedTree::IsSafePath(sTempName, &sWhy))
        Refuse(sTempName, sWhy);
    if (sTempName.find(L'/') != std::wstring_view::npos)
        Refuse(sTempName, L"a temporary name is one name, not a path");
    m_nFolder = tree.OpenParent(sTarget, false, m_sLast, m_bOwnsFolder);
    try
    {
        struct stat st{};
        if (::fstatat(m_nFolder, m_sLast.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        {
            if (S_ISLNK(st.st_mode))
                Refuse(sTarget, L"a symbolic link is there");
        }
        else if (errno == ENOENT)
            m_bNew = true;
        else
            Failed("Cannot create the file", sTarget, errno);
        m_sTemp = ToOsPath(sTempName);
        const auto nCreateMode = mode_t((nMode & 0777) | 0600);
        // Without a name while it is written (O_TMPFILE): a cut-short unpacking leaves nothing,
        // and a new file takes its name once whole, one change of its folder instead of a
        // create and a rename. Naming it needs the descriptor's path in /proc.
        static const bool bCanName = ::access("/proc/self/fd", X_OK) == 0;
        int nFd = bCanName ? ::openat(m_nFolder, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, nCreateMode) : -1;
        m_bUnnamed = nFd >= 0;
        if (!m_bUnnamed)
        {
            // Made here and now (O_EXCL), so it is a new regular file of this tree and needs no
            // check of what it is; one of that name left by an unpacking cut short goes first.
            const int nFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
            nFd = ::openat(m_nFolder, m_sTemp.c_str(), nFlags, nCreateMode);
            if (nFd < 0 && errno == EEXIST && ::unlinkat(m_nFolder, m_sTemp.c_str(), 0) == 0)
                nFd = ::openat(m_nFolder, m_sTemp.c_str(), nFlags, nCreateMode);
            if (nFd < 0)
                Failed("Cannot create the file", sTarget, errno);
        }
        const std::size_t nSep = sTarget.rfind(L'/');
        m_file = CFile(nFd, tree.GetRoot() + L"/" +
                                std::wstring(nSep == std::wstring_view::npos ? std::wstring_view() : sTarget.substr(0, nSep + 1)) +
                                std::wstring(sTempName));
    }
    catch (...)
    {
        m_sTemp.clear();
        LetGoOfFolder();
        throw;
    }
}

CConfinedFile::~CConfinedFile()
{
    Drop();
}

void CConfinedFile::PutInPlace(std::int64_t nModified)
{
    if (m_nFolder < 0)
        throw CFileError("The file " + ToUtf8(m_sTarget) + " was put in place or dropped already", EINVAL, m_sTarget);
    try
    {
        // On the open file: a path would be walked again, and it has to be the last step, as a
        // write after it would date the file anew.
        const struct timespec times[2] = {{time_t(nModified), 0}, {time_t(nModified), 0}};
        if (::futimens(m_file.GetHandle(), times) != 0)
            Failed("Cannot set the times of", m_sTarget, errno);
        if (m_bUnnamed && Name())
        {
            m_file.Close();
            m_sTemp.clear();
            LetGoOfFolder();
            return;
        }
        m_file.Close();
        if (::renameat(m_nFolder, m_sTemp.c_str(), m_nFolder, m_sLast.c_str()) != 0)
            Failed("Cannot put in place the file", m_sTarget, errno);
    }
    catch (...)
    {
        Drop();
        throw;
    }
    m_sTemp.clear();
    LetGoOfFolder();
}

bool CConfinedFile::Name()
{
    char szPath[48];
    std::snprintf(szPath, sizeof szPath, "/proc/self/fd/%d", m_file.GetHandle());
    // A new target takes the whole file's name at once (and one there by now is not replaced).
    if (m_bNew)
    {
        if (::linkat(AT_FDCWD, szPath, m_nFolder, m_sLast.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            Failed("Cannot put in place the file", m_sTarget, errno);
    }
    // Over an old one: a name beside it first (one left by an unpacking cut short goes), then the
    // rename over it.
    ::unlinkat(m_nFolder, m_sTemp.c_str(), 0);
    if (::linkat(AT_FDCWD, szPath, m_nFolder, m_sTemp.c_str(), AT_SYMLINK_FOLLOW) != 0)
        Failed("Cannot put in place the file", m_sTarget, errno);
    m_bUnnamed = false;
    return false;
}

void CConfinedFile::Drop() noexcept
{
    m_file.CloseQuietly();
    if (m_nFolder >= 0 && !m_sTemp.empty() && !m_bUnnamed)
        ::unlinkat(m_nFolder, m_sTemp.c_str(), 0);
    m_sTemp.clear();
    LetGoOfFolder();
}

void CConfinedFile::LetGoOfFolder() noexcept
{
    if (m_nFolder >= 0 && m_bOwnsFolder)
        ::close(m_nFolder);
    m_nFolder = -1;
}

std::uint64_t GetFreeSpace(const std::wstring& sPath)
{
    struct statvfs st{};
    if (::statvfs(ToOsPath(sPath).c_str(), &st) != 0)
        throw CFileError("Cannot read the free space of " + QuotePath(sPath), errno, sPath);
    return std::uint64_t(st.f_bavail) * std::uint64_t(st.f_frsize);
}

} // namespace Win

namespace Win
{

namespace
{

std::wstring Reason(int nErrno)
{
    if (nErrno == ELOOP || nErrno == ENOTDIR)
        return L"a link or a file is in the way";
    return FromUtf8(std::strerror(nErrno));
}

// Copies one opened file into another: in the kernel where the file systems allow, else through a
// buffer. 0 or the errno of the failure.
int CopyContent(int nFrom, int nTo, std::uint64_t nSize)
{
    std::uint64_t nLeft = nSize;
    bool bKernel = true;
    while (bKernel)
    {
        const ssize_t n = ::copy_file_range(nFrom, nullptr, nTo, nullptr, nLeft ? nLeft : 1 << 30, 0);
        if (n > 0)
        {
            if (nLeft <= std::uint64_t(n))
                return 0; // the size the file had when opened is copied
            nLeft -= std::uint64_t(n);
            continue;
        }
        if (n == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return errno;
        bKernel = false;
    }
    std::vector<char> aBuffer(1 << 17);
    for (;;)
    {
        const ssize_t n = ::read(nFrom, aBuffer.data(), aBuffer.size());
        if (n == 0)
            return 0;
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t nDone = 0; nDone < n;)
        {
            const ssize_t w = ::write(nTo, aBuffer.data() + nDone, std::size_t(n - nDone));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return errno;
            nDone += w;
        }
    }
}

class CTreeCopier
{
public:
    CTreeCopier(std::vector<STreeFailure>& aFailures, const STreeCopyOptions& options)
        : m_aFailures(aFailures), m_options(options)
    {
    }

    bool Stopped() const { return m_options.pStop && m_options.pStop->load(std::memory_order_relaxed); }

    // Copies the open source folder (at sSource) into the open target folder; both descriptors are
    // closed here.
    void Copy(int nSource, const std::wstring& sSource, int nTarget)
    {
        DIR* pDir = ::fdopendir(nSource);
        if (!pDir)
        {
            Fail(sSource, errno);
            ::close(nSource);
            ::close(nTarget);
            return;
        }
        while (!Stopped())
        {
            errno = 0;
            const dirent* pEntry = ::readdir(pDir);
            if (!pEntry)
            {
                if (errno)
                    Fail(sSource, errno);
                break;
            }
            const char* pszName = pEntry->d_name;
            if (pszName[0] == '.' && (pszName[1] == 0 || (pszName[1] == '.' && pszName[2] == 0)))
                continue;
            unsigned char nType = pEntry->d_type;
            if (nType == DT_UNKNOWN)
            {
                struct stat st{};
                if (::fstatat(nSource, pszName, &st, AT_SYMLINK_NOFOLLOW) != 0)
                {
                    Fail(sSource + L"/" + FromOsPath(pszName), errno);
                    continue;
                }
                nType = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_LNK;
            }
            if (nType == DT_DIR)
                CopyFolder(nSource, nTarget, pszName, sSource + L"/" + FromOsPath(pszName));
            else if (nType == DT_REG)
                CopyFile(nSource, nTarget, pszName, sSource);
            // Links, devices, pipes and sockets are not part of a copied site.
        }
        ::closedir(pDir);
        ::close(nTarget);
    }

private:
    void Fail(const std::wstring& sPath, int nErrno) { m_aFailures.push_back({sPath, Reason(nErrno)}); }

    void CopyFolder(int nSource, int nTarget, const char* pszName, const std::wstring& sPath)
    {
        if (m_options.fnEnter && !m_options.fnEnter(sPath))
            return;
        const int nFrom = ::openat(nSource, pszName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (nFrom < 0)
            return Fail(sPath, errno);
        if (::mkdirat(nTarget, pszName, 0755) != 0 && errno != EEXIST)
        {
            Fail(sPath, errno);
            ::close(nFrom);
            return;
        }
        const int nTo = ::openat(nTarget, pszName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (nTo < 0)
        {
            Fail(sPath, errno);
            ::close(nFrom);
            return;
        }
        Copy(nFrom, sPath, nTo);
    }

    void CopyFile(int nSource, int nTarget, const char* pszName, const std::wstring& sFolder)
    {
        auto fail = [&](int nErrno) { Fail(sFolder + L"/" + FromOsPath(pszName), nErrno); };
        const int nFrom = ::openat(nSource, pszName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (nFrom < 0)
            return fail(errno);
        struct stat st{};
        if (::fstat(nFrom, &st) != 0 || !S_ISREG(st.st_mode))
        {
            fail(S_ISREG(st.st_mode) ? errno : EINVAL);
            ::close(nFrom);
            return;
        }
        const int nTo = ::openat(nTarget, pszName, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                                 st.st_mode & 0777);
        if (nTo < 0)
        {
            fail(errno);
            ::close(nFrom);
            return;
        }
        int nError = CopyContent(nFrom, nTo, std::uint64_t(st.st_size));
        ::close(nFrom);
        if (::close(nTo) != 0 && !nError)
            nError = errno;
        if (nError)
            fail(nError);
    }

    std::vector<STreeFailure>& m_aFailures;
    const STreeCopyOptions& m_options;
};

// Removes what the open folder (at sPath) holds, and closes it.
void RemoveContent(int nFolder, const std::wstring& sPath, std::vector<STreeFailure>& aFailures)
{
    DIR* pDir = ::fdopendir(nFolder);
    if (!pDir)
    {
        aFailures.push_back({sPath, Reason(errno)});
        ::close(nFolder);
        return;
    }
    std::vector<std::string> aFolders;
    while (const dirent* pEntry = ::readdir(pDir))
    {
        const char* pszName = pEntry->d_name;
        if (pszName[0] == '.' && (pszName[1] == 0 || (pszName[1] == '.' && pszName[2] == 0)))
            continue;
        bool bFolder = pEntry->d_type == DT_DIR;
        if (pEntry->d_type == DT_UNKNOWN)
        {
            struct stat st{};
            bFolder = ::fstatat(nFolder, pszName, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        if (bFolder)
            aFolders.emplace_back(pszName); // removed after the listing, which they would disturb
        else if (::unlinkat(nFolder, pszName, 0) != 0)
            aFailures.push_back({sPath + L"/" + FromOsPath(pszName), Reason(errno)});
    }
    for (const std::string& sName : aFolders)
    {
        const std::wstring sSub = sPath + L"/" + FromOsPath(sName);
        const int nSub = ::openat(nFolder, sName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (nSub < 0)
        {
            aFailures.push_back({sSub, Reason(errno)});
            continue;
        }
        RemoveContent(nSub, sSub, aFailures);
        if (::unlinkat(nFolder, sName.c_str(), AT_REMOVEDIR) != 0)
            aFailures.push_back({sSub, Reason(errno)});
    }
    ::closedir(pDir);
}

} // namespace

std::wstring CConfinedTree::Shown(std::wstring_view sRelative) const
{
    if (sRelative.empty() || (!m_sRoot.empty() && m_sRoot.back() == L'/'))
        return m_sRoot + std::wstring(sRelative);
    return m_sRoot + L"/" + std::wstring(sRelative);
}

int CConfinedTree::OpenFolder(std::wstring_view sRelative, bool bMake, std::vector<STreeFailure>& aFailures) const
{
    const std::wstring sShown = Shown(sRelative);
    if (sRelative.empty())
    {
        const int nFd = ::fcntl(m_nRoot, F_DUPFD_CLOEXEC, 0);
        if (nFd < 0)
            aFailures.push_back({sShown, Reason(errno)});
        return nFd;
    }
    try
    {
        std::string sLast;
        bool bOwned = true;
        const int nParent = OpenParent(sRelative, bMake, sLast, bOwned);
        CFd parent(nParent, bOwned);
        if (bMake && ::mkdirat(parent.Get(), sLast.c_str(), 0755) != 0 && errno != EEXIST)
        {
            aFailures.push_back({sShown, Reason(errno)});
            return -1;
        }
        const int nFd = ::openat(parent.Get(), sLast.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (nFd < 0 && !(errno == ENOENT && !bMake))
            aFailures.push_back({sShown, Reason(errno)});
        return nFd;
    }
    catch (const CFileError& e)
    {
        if (bMake || e.Code() != ENOENT)
            aFailures.push_back({sShown, FromUtf8(e.what())});
        return -1;
    }
}

bool CConfinedTree::CopyTree(const std::wstring& sSource, std::wstring_view sRelative,
                             std::vector<STreeFailure>& aFailures, const STreeCopyOptions& options) const
{
    std::wstring sFrom = sSource;
    while (sFrom.size() > 1 && sFrom.back() == L'/')
        sFrom.pop_back();
    const int nFrom = ::open(ToOsPath(sFrom).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nFrom < 0)
    {
        aFailures.push_back({sFrom, Reason(errno)});
        return true;
    }
    const int nTo = OpenFolder(sRelative, true, aFailures);
    if (nTo < 0)
    {
        ::close(nFrom);
        return true;
    }
    CTreeCopier copier(aFailures, options);
    copier.Copy(nFrom, sFrom, nTo);
    return !copier.Stopped();
}

void CConfinedTree::RemoveTree(std::wstring_view sRelative, std::vector<STreeFailure>& aFailures) const
{
    const int nFolder = OpenFolder(sRelative, false, aFailures);
    if (nFolder < 0)
        return;
    RemoveContent(nFolder, Shown(sRelative), aFailures);
    if (!sRelative.empty())
    {
        std::string sLast;
        bool bOwned = true;
        try
        {
            const int nParent = OpenParent(sRelative, false, sLast, bOwned);
            CFd parent(nParent, bOwned);
            if (::unlinkat(parent.Get(), sLast.c_str(), AT_REMOVEDIR) != 0)
                aFailures.push_back({Shown(sRelative), Reason(errno)});
        }
        catch (const CFileError& e)
        {
            aFailures.push_back({Shown(sRelative), FromUtf8(e.what())});
        }
    }
}

} // namespace Win
