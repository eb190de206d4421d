#pragma once
// Writes below one folder and nowhere else, whatever the names it is given (an archive's entries)
// and whatever already lies in the folder: the root is held open as a descriptor, and every path
// is walked from it one component at a time, each folder opened without following a link
// (openat with O_NOFOLLOW | O_DIRECTORY), each file made without following one. A component that
// is empty, ".", "..", holds a NUL or a backslash, a path that is absolute or starts with a drive
// letter, and an entry on the way that is a symbolic link, are refused with a CFileError that names
// the entry. So neither a name nor a link planted in the folder beforehand can redirect a write.

#include "Win/File.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Win
{

class CConfinedTree
{
public:
    // Opens the root (a folder; it may be reached through links: the caller chose it). Throws
    // CFileError.
    explicit CConfinedTree(const std::wstring& sRoot);
    ~CConfinedTree();
    CConfinedTree(const CConfinedTree&) = delete;
    CConfinedTree& operator=(const CConfinedTree&) = delete;

    const std::wstring& GetRoot() const { return m_sRoot; }

    // Whether the relative path may be written below a root; false with the reason otherwise.
    static bool IsSafePath(std::wstring_view sRelative, std::wstring* pWhy = nullptr);

    // Makes the folder and those above it that are missing. nMode: the permission bits asked for
    // (masked with 0777 and the umask, at least 0700).
    void MakeFolder(std::wstring_view sRelative, unsigned nMode = 0755);
    // Creates (or empties) the file; its folder must exist. nMode as for folders (at least 0600).
    // An existing link of that name is refused.
    CFile CreateFile(std::wstring_view sRelative, unsigned nMode = 0644);
    // Renames a file over another of the tree (an existing link as the target is refused).
    void Rename(std::wstring_view sFrom, std::wstring_view sTo);
    // Removes a file; nothing when it is not there.
    void RemoveFile(std::wstring_view sRelative) noexcept;
    // Removes a folder when it is empty; nothing otherwise.
    void RemoveEmptyFolder(std::wstring_view sRelative) noexcept;
    // The modification and access times (seconds since 1970, UTC), never through a link.
    void SetTimes(std::wstring_view sRelative, std::int64_t nModified);
    // Whether an entry (not followed) is there.
    bool Exists(std::wstring_view sRelative) const;
    // The first folder on the path (its own last component left out) that is a symbolic link,
    // relative to the root; empty when none is (or the path does not reach that far yet).
    std::wstring FindLinkOnPath(std::wstring_view sRelative) const;

private:
    // The descriptor of the folder that holds the path's last component, and that component.
    int OpenParent(std::wstring_view sRelative, bool bMake, std::string& sLast) const;

    std::wstring m_sRoot;
    int m_nRoot = -1;
};

// The bytes the user may still write on the file system that holds the path (statvfs). Throws
// CFileError.
std::uint64_t GetFreeSpace(const std::wstring& sPath);

} // namespace Win
