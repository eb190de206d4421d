#pragma once
// Writes below one folder and nowhere else, whatever the names it is given (an archive's entries)
// and whatever already lies in the folder: the root is held open as a descriptor, and every path
// is walked from it one component at a time, each folder opened without following a link
// (openat with O_NOFOLLOW | O_DIRECTORY), each file made without following one. A component that
// is empty, ".", "..", holds a NUL or a backslash, a path that is absolute or starts with a drive
// letter, and an entry on the way that is a symbolic link, are refused with a CFileError that names
// the entry. So neither a name nor a link planted in the folder beforehand can redirect a write.

#include "Win/File.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Win
{

// One entry a tree copy or removal could not make, copy or remove: its path (the source's for a
// copy) and the system's reason. The walk goes on past it.
struct STreeFailure
{
    std::wstring sPath;
    std::wstring sReason;
};

struct STreeCopyOptions
{
    // Asked for each folder of the source (its full path, without a final "/") before it is made
    // and entered; false leaves it out.
    std::function<bool(const std::wstring& sSourceFolder)> fnEnter;
    // Set from another thread to end the copy after the file under way.
    const std::atomic<bool>* pStop = nullptr;
};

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
    // *pReached (optional): whether every folder on the path is there.
    std::wstring FindLinkOnPath(std::wstring_view sRelative, bool* pReached = nullptr) const;

    // Copies what the folder sSource holds into the folder sRelative of the tree ("" the root),
    // made with the folders above it when missing. The source's own folder may be reached through
    // links (the caller chose it); below it nothing is followed: each folder is opened once
    // (openat with O_NOFOLLOW), a symbolic link is neither followed nor copied, and neither is a
    // device or a pipe. Files are copied in the kernel (copy_file_range) with their permission
    // bits, an existing file of the target replaced; a link or a file planted in the target where
    // a folder or file goes is not followed or written through but reported. Failures are added
    // to aFailures and the copy goes on; false when it was stopped.
    bool CopyTree(const std::wstring& sSource, std::wstring_view sRelative, std::vector<STreeFailure>& aFailures,
                  const STreeCopyOptions& options = {}) const;
    // Removes the folder sRelative ("" empties the root) with everything in it, never following a
    // link (a link is removed itself). What cannot be removed is added to aFailures; a folder
    // that is not there is nothing to do.
    void RemoveTree(std::wstring_view sRelative, std::vector<STreeFailure>& aFailures) const;

private:
    friend class CConfinedFile;
    // The descriptor of the folder sRelative ("" a copy of the root's), made when bMake; -1 with
    // the failure added otherwise.
    int OpenFolder(std::wstring_view sRelative, bool bMake, std::vector<STreeFailure>& aFailures) const;
    // The full path of an entry, for failure lists.
    std::wstring Shown(std::wstring_view sRelative) const;
    // The descriptor of the folder that holds the path's last component, and that component. The
    // root's own descriptor for a name at the top (bOwned false: the caller must not close it).
    int OpenParent(std::wstring_view sRelative, bool bMake, std::string& sLast, bool& bOwned) const;

    std::wstring m_sRoot;
    int m_nRoot = -1;
};

// One file of a tree written whole: created without a name (else under a temporary one) beside its
// target and given the target's name only when complete, so that the target is either the old
// file or the whole new one. Its folder is walked once, when the file is begun, and every step after (create, date,
// rename) is made relative to that folder; the folder is let go once the file is in place or
// dropped, never kept for the next file: a folder moved out of the tree in between is found gone.
class CConfinedFile
{
public:
    // Walks to the folder of sTarget (it must exist) and creates the file there, unnamed where the
    // file system allows, else as sTempName (one name, never a path; a leftover of that name from
    // an unpacking cut short is replaced, a link of that name is never followed); over an old
    // target it takes that name before the rename. A target that is a symbolic link is refused. nMode as for
    // CConfinedTree::CreateFile. Throws CFileError.
    CConfinedFile(const CConfinedTree& tree, std::wstring_view sTarget, std::wstring_view sTempName,
                  unsigned nMode = 0644);
    // Removes the temporary when the file was not put in place.
    ~CConfinedFile();
    CConfinedFile(const CConfinedFile&) = delete;
    CConfinedFile& operator=(const CConfinedFile&) = delete;

    // Whether nothing was at the target when the file was begun.
    bool IsNew() const { return m_bNew; }
    // Writes all nBytes or throws CFileError.
    void Write(const void* pBuffer, std::size_t nBytes) { m_file.Write(pBuffer, nBytes); }
    // Dates the file (modification and access time, seconds since 1970, UTC), closes it and gives
    // it its target's name (a new target) or renames it over the old one. Throws CFileError; the
    // temporary is then removed.
    void PutInPlace(std::int64_t nModified);
    // Closes and removes the temporary (a stop or a failure); nothing once it is in place.
    void Drop() noexcept;

private:
    // Names the unnamed file: its target when new (true), else a temporary name (false). Throws.
    bool Name();
    void LetGoOfFolder() noexcept;

    CFile m_file;
    std::wstring m_sTarget;
    std::string m_sLast, m_sTemp;
    int m_nFolder = -1;
    bool m_bOwnsFolder = false;
    bool m_bNew = false;
    bool m_bUnnamed = false; // written without a name (O_TMPFILE) and not named yet
};

// The bytes the user may still write on the file system that holds the path (statvfs). Throws
// CFileError.
std::uint64_t GetFreeSpace(const std::wstring& sPath);

} // namespace Win
