#pragma once
// Files and folders: a binary file object and the file-system operations the
// system uses. Paths are the system's wide strings; they reach the operating
// system through ToOsPath (UTF-8 with escaped bytes), so names that are not
// valid UTF-8 survive a round trip through ListDirectory and CFile.
//
// Every failure throws Win::CFileError, whose text names the operation, the
// path and the cause ("Cannot open '/x/y' for reading: No such file or directory").

#include "Win/Error.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Win
{

// A failed file-system operation: Code() is the errno value, GetPath() the
// path it concerned.
class CFileError : public CSystemError
{
public:
    // sWhat is the attempted operation ("Cannot open '/x' for reading"); the
    // errno text is appended.
    CFileError(const std::string& sWhat, int nErrno, std::wstring sPath);
    ~CFileError() override;

    const std::wstring& GetPath() const noexcept { return m_sPath; }

private:
    std::wstring m_sPath;
};

// The bytes the operating system uses for the path. Throws CFileError (EINVAL)
// for a path the OS cannot be given as it stands: one holding a NUL character
// or a character that has no UTF-8 form (a lone surrogate outside the escaped
// bytes), since either would silently name a different file.
std::string ToOsPath(std::wstring_view path);
// The path for bytes the operating system returned (lossless).
std::wstring FromOsPath(std::string_view bytes);

// The path quoted for error texts: 'path' in UTF-8.
std::string QuotePath(std::wstring_view path);

// A binary file. Move-only; the destructor closes the file without throwing
// (call Close() to learn about a failed close). Descriptors are never
// inherited by child processes.
class CFile
{
public:
    enum class EMode
    {
        Read,           // existing file, reading; others may read and write it too (no share locks here)
        CreateTruncate, // writing; created if missing, emptied if present
        Append,         // writing; created if missing, every write goes to the end
        ReadWrite,      // existing file, reading and writing from the start
    };
    enum class ESeek
    {
        Begin,
        Current,
        End,
    };

    CFile() = default;
    // Opens at once; throws CFileError.
    CFile(const std::wstring& sPath, EMode eMode);
    ~CFile();

    CFile(CFile&& other) noexcept;
    CFile& operator=(CFile&& other) noexcept;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens sPath, closing a file this object had open first. Folders are
    // refused (EISDIR). Throws CFileError; on failure the object is closed.
    void Open(const std::wstring& sPath, EMode eMode);

    // Reads up to nBytes; fewer only at the end of the file. Returns the count.
    std::size_t Read(void* pBuffer, std::size_t nBytes);
    // Reads up to nBytes at nOffset without moving the position (pread): several readers may
    // share nothing but the file. Fewer only at the end of the file.
    std::size_t ReadAt(std::uint64_t nOffset, void* pBuffer, std::size_t nBytes);
    // Writes all nBytes or throws (a full disk is an error, not a short write).
    void Write(const void* pBuffer, std::size_t nBytes);
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }

    // Moves the position; returns the new position from the start.
    std::uint64_t Seek(std::int64_t nOffset, ESeek eFrom);
    std::uint64_t GetPosition() const;
    std::uint64_t GetLength() const;
    // Cuts or extends the file to nLength bytes; the position stays.
    void SetLength(std::uint64_t nLength);

    // Makes what was written durable (fsync).
    void Flush();
    // Closes the file. The descriptor is released even when close reports an
    // error (delayed write errors of network file systems), which is thrown.
    void Close();

    bool IsOpen() const noexcept { return m_nFd >= 0; }
    const std::wstring& GetFilePath() const noexcept { return m_sPath; }
    // The descriptor, for calls this class does not wrap; -1 when closed.
    int GetHandle() const noexcept { return m_nFd; }

private:
    friend class CConfinedTree;
    friend class CConfinedFile;
    // Takes over a descriptor opened elsewhere in the layer.
    CFile(int nFd, std::wstring sPath) : m_nFd(nFd), m_sPath(std::move(sPath)) {}
    [[noreturn]] void Fail(const char* pszVerb, int nErrno) const;
    void CheckOpen(const char* pszVerb) const;
    void CloseQuietly() noexcept;

    int m_nFd = -1;
    std::wstring m_sPath;
};

// What ListDirectory tells of one entry. Symbolic links are followed (a
// dangling link is listed as a file of its own size).
struct SDirEntry
{
    std::wstring sName; // the name alone, not the path
    bool bIsFolder = false;
    bool bIsFile = false; // a regular file (not a dangling link, a device or a pipe)
    std::uint64_t nSize = 0;
    std::chrono::system_clock::time_point tModified;
};

// Whether anything exists at the path, following symbolic links (a dangling
// link does not count). Never throws.
bool FileExists(std::wstring_view path);
// Whether the path is a regular file / a folder, following symbolic links. Never throw.
bool IsFile(std::wstring_view path);
bool IsDirectory(std::wstring_view path);
// What a path reaches, following symbolic links: two paths with equal identities name one file
// or folder. Both fields are 0 when the path cannot be read. Never throws.
struct SFileIdentity
{
    std::uint64_t nDevice = 0;
    std::uint64_t nNode = 0;
    bool operator==(const SFileIdentity&) const = default;
};
SFileIdentity IdentityOf(std::wstring_view path);
// Creates the file (empty) when missing and makes it readable and writable by its owner
// alone (mode 0600), before anything is written to it. Throws CFileError.
void MakePrivateFile(std::wstring_view path);
// Whether the folder has an entry at the path, a dangling symbolic link
// included. Never throws.
bool EntryExists(std::wstring_view path);
// Whether the entry at the path is itself a symbolic link (not followed). Never throws.
bool IsSymbolicLink(std::wstring_view path);
// The entry at the path itself (a symbolic link is not followed): whether it is a regular file,
// its owner's user id, its size, its group's id and its permission bits (07777). False when
// there is no entry. Never throws.
struct SEntryOwner
{
    bool bRegular = false;
    unsigned nOwner = 0;
    std::uint64_t nSize = 0;
    unsigned nGroup = 0;
    unsigned nMode = 0;
};
bool OwnerOfEntry(std::wstring_view path, SEntryOwner& owner);
// The path with every symbolic link, "." and ".." resolved, of an entry that exists; empty when
// it does not. Never throws.
std::wstring ResolvedPath(std::wstring_view path);
// What the symbolic link at the path names, as stored in the link (not resolved further).
// Throws CFileError, also for an entry that is no link (EINVAL).
std::wstring ReadSymbolicLink(std::wstring_view path);
// Whether the folder at the path has at least one entry, hidden ones included;
// false when it cannot be read. Never throws.
bool FolderHasEntries(std::wstring_view path);
// Whether something other than a folder exists at the path, following symbolic
// links, with an execute permission for anyone. Never throws.
bool IsExecutableFile(std::wstring_view path);
// Whether this process may create and rename files in the folder at the path. Never throws.
bool CanAddFilesTo(std::wstring_view folder);
// Whether something exists at the path, following symbolic links, with no write permission for
// anyone: a file the user made read-only, which the process's own right to write (a superuser
// may write anything) does not show. Never throws.
bool HasNoWritePermission(std::wstring_view path);

// Size in bytes, following symbolic links. Throws CFileError.
std::uint64_t GetFileSize(std::wstring_view path);
// Last modification time with the file system's precision (nanoseconds on
// the usual ones), following symbolic links. Throws CFileError.
std::chrono::system_clock::time_point GetModificationTime(std::wstring_view path);
// Both of a regular file from one look at it, following symbolic links; false (and both left
// alone) for anything else. Never throws.
bool GetFileStamp(std::wstring_view path, std::uint64_t& nSize,
                  std::chrono::system_clock::time_point& tModified);

// Creates the folder. With bRecursive the missing parents are created too. An
// existing folder is not an error; an existing file of another kind is.
// nMode is filtered by the process umask. Throws CFileError.
void CreateFolder(std::wstring_view path, bool bRecursive, unsigned nMode = 0777);
// Removes a file (or a symbolic link itself). A missing file is an error. Throws CFileError.
void RemoveFile(std::wstring_view path);
// Removes a folder; without bRecursive it must be empty. With bRecursive the
// whole tree goes, and symbolic links inside are removed as links: the
// removal never follows one into another tree. A path that is itself a
// symbolic link is refused (ENOTDIR). Throws CFileError.
void RemoveFolder(std::wstring_view path, bool bRecursive);
// Renames atomically, replacing an existing file at to. Both must be on one
// file system (EXDEV otherwise: nothing is copied). Throws CFileError.
void RenameFile(std::wstring_view from, std::wstring_view to);

// The entries of a folder without "." and "..", sorted by name. Entries that
// vanish while the folder is read are left out. Throws CFileError.
std::vector<SDirEntry> ListDirectory(std::wstring_view path);
// Only the entries whose names match the wildcard (see MatchWildcard).
std::vector<SDirEntry> ListDirectory(std::wstring_view path, std::wstring_view wildcard);

// A folder held open to ask about entries in it by name: each question looks up one name
// instead of walking down the whole path again. Move-only; never throws.
class COpenFolder
{
public:
    // Not open: the default, and when the folder cannot be read.
    COpenFolder() noexcept = default;
    explicit COpenFolder(std::wstring_view path) noexcept;
    ~COpenFolder();
    COpenFolder(COpenFolder&& other) noexcept;
    COpenFolder& operator=(COpenFolder&& other) noexcept;
    COpenFolder(const COpenFolder&) = delete;
    COpenFolder& operator=(const COpenFolder&) = delete;

    bool IsOpen() const noexcept { return m_nFd >= 0; }
    // The last modification time of the entry called name, as ListDirectory tells it (a symbolic
    // link followed, a dangling one its own); false when there is no such entry.
    bool GetModificationTime(std::wstring_view name, std::chrono::system_clock::time_point& tOut) const noexcept;

private:
    int m_nFd = -1;
};
// Whether name matches the pattern: '*' any run of characters, '?' exactly
// one, everything else itself, case-sensitively. "*.*" matches every name, as
// the callers written for Windows expect of it.
bool MatchWildcard(std::wstring_view pattern, std::wstring_view name);
// The same without the "*.*" rule: "*.*" needs a "." in the name.
bool MatchPattern(std::wstring_view pattern, std::wstring_view name);

// What a folder entry is, symbolic links followed. Other: a FIFO, a socket, a device, or a link
// that leads nowhere: nothing a text search may open (a FIFO would block its reader).
enum class EEntryKind
{
    File,
    Folder,
    Other,
};
struct SFolderItem
{
    std::wstring sName; // the name alone
    EEntryKind eKind = EEntryKind::Other;
    SFileIdentity identity; // of a folder or a link's target; empty for a plain file
};
// A folder's entries one at a time, in the order the file system keeps them (not sorted),
// without "." and "..". Never throws: a folder that cannot be read is not open and gives
// nothing, and a read error ends the entries.
class CFolderReader
{
public:
    explicit CFolderReader(std::wstring_view path);
    ~CFolderReader();
    CFolderReader(CFolderReader&& other) noexcept;
    CFolderReader& operator=(CFolderReader&& other) noexcept;
    CFolderReader(const CFolderReader&) = delete;
    CFolderReader& operator=(const CFolderReader&) = delete;

    bool IsOpen() const noexcept { return m_pDir != nullptr; }
    // The next entry; false at the end.
    bool Next(SFolderItem& item);

private:
    void* m_pDir = nullptr; // the DIR stream
};

// The whole content of a file as bytes. Throws CFileError.
std::string ReadWholeFile(std::wstring_view path);
// The rest of an open file's content as bytes. Throws CFileError.
std::string ReadWholeFile(CFile& file);
// Replaces the content of the file so that a reader or a crash sees either the
// old content or the new one, never a mix: the bytes go to a new temporary
// file in the same folder, are flushed, and the temporary is renamed over the
// target. On failure the temporary is removed, the old file stays whole and
// CFileError is thrown. An existing target keeps its permission bits (and its
// owner where allowed); a symbolic link is kept and the file it names replaced.
void WriteFileAtomic(std::wstring_view path, std::string_view bytes);

// A file WriteNewFiles makes: its name in the folder and its content.
struct SNewFile
{
    std::wstring sName;
    std::string bytes;
};
// Makes new files in the folder, each whole or not at all, with one flush of the folder for all
// of them where WriteFileAtomic would flush the folder for each: every file is written under a
// temporary name and flushed, each then takes its name, and the folder is flushed once. A name taken meanwhile keeps its entry and that file is not made. Returns how
// many files were made; the reasons some were not are added to aErrors. Throws CFileError when
// the folder cannot be opened or flushed (the files made so far stay).
std::size_t WriteNewFiles(std::wstring_view folder, const std::vector<SNewFile>& aFiles,
                          std::vector<std::string>& aErrors);

// How a whole-file write can reach the path (symbolic links followed).
enum class EFileWriteKind
{
    None,    // not at all: no such folder, a folder at the path, no right to write the file
    Replace, // its folder takes new files: WriteFileAtomic
    InPlace, // the file exists and takes writes, but its folder takes no new files: WriteFileInPlace
};
// Never throws.
EFileWriteKind GetFileWriteKind(std::wstring_view path);
// Overwrites an existing file in place, for a file whose folder takes no new files (so
// WriteFileAtomic cannot replace it). The new content first goes to a temporary file in the
// folder for temporary files, is flushed, read back and compared; space for it is reserved in
// the target where the file system can; only then is it copied over the target, which keeps its
// identity (owner, permissions, hard links). Any failure before that copy leaves the target as
// it was and removes the temporary. A failure during the copy keeps the temporary and names it
// in the CFileError, so the new content is not lost. Throws CFileError.
void WriteFileInPlace(std::wstring_view path, std::string_view bytes);
// Replaces the whole content the way the path allows: WriteFileAtomic where the folder takes
// new files, WriteFileInPlace where only the file itself takes writes. Throws CFileError, also
// when neither is possible (EISDIR for a folder, EACCES otherwise); the old file then stays whole.
void WriteWholeFile(std::wstring_view path, std::string_view bytes);

} // namespace Win
