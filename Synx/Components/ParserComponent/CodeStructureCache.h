#pragma once
// The code-structure cache files: the project cache in the project folder
// ("<project name>_qmcs.csprj") and one library cache per library folder in
// "Libs" of the per-user data folder. Both are UTF-8 XML with a declaration,
// written whole or not at all (a piece at a time into a temporary file that
// then takes the cache's name), and hold the PHP members only:
//
//   <codestructure version="5.11"><phptree><treenode node="member text">
//   ...children...</treenode>...</phptree>[<file name="path" crc="n"
//   size="bytes" modified="ns"/>...]</codestructure>
//
// (the library cache inside a "root" element, with one "file" element per
// file of the folder: its checksum, and its size and modification time when
// they can stand for the checksum; a file the parse leaves out has its size
// and time only; see SFileRecord).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QM::SyntaxParser
{

class CPhpMember;
template <class T> class CCodeStructureTree;

// The per-user data folder, with a trailing "/"; created when missing. The
// program's own folder when there is none.
std::wstring GetCodeModelDataFolder();

// The project folder, "/", the project name and "_qmcs.csprj"; empty when
// the folder or the name is empty.
std::wstring GetProjectCachePath(const std::wstring& sProjectFolder, const std::wstring& sProjectName);
// The whole project cache; empty when it does not exist or cannot be read.
std::wstring ReadProjectCacheText(const std::wstring& sPath);

// Libs/<last folder name><checksum of the folder path>.xml in the data folder
// (the folder "Libs" is created when missing). The path is taken without
// white space at its ends or one trailing separator ("/" or "\"); the
// checksum is the CRC-32 of its UTF-8 bytes as a signed number, the name is
// written in lower case. Empty for an empty path and for one without any
// separator.
std::wstring GetLibraryCachePath(const std::wstring& sLibraryFolder);
// The file name part of that path ("<last folder name><checksum>.xml"), for a cache kept in
// another folder; empty where the path is.
std::wstring GetLibraryCacheName(const std::wstring& sLibraryFolder);

// A file's size and last modification time (nanoseconds since 1970).
struct SFileStamp
{
    std::uint64_t nSize = 0;
    std::int64_t nModified = 0;
    bool operator==(const SFileStamp&) const = default;
};
// The stamp of a regular file (symbolic links followed); nothing for anything else.
std::optional<SFileStamp> StampOfFile(const std::wstring& sPath);

// What a library cache keeps of one file: the checksum of its bytes, and its stamp as it was
// before those bytes were read. A file whose stamp is still that one is taken as unchanged
// without being read; any other is read and judged by its checksum. The stamp is left out for a
// file changed within kRecentChange of its reading: a file system keeps times to a tick of its
// own (up to two seconds), so a second change in that tick could leave the stamp as it was.
// A file whose bytes nothing reads (one the parse leaves out: pages, style sheets, scripts,
// images) is recorded by its stamp alone, with no checksum: it gives the cache no members, so
// its record only tells the next run that it is no new file, and a stamp that moved makes it a
// changed file without a reading.
struct SFileRecord
{
    // Nothing for a file recorded from its listing alone.
    std::optional<std::int32_t> nChecksum;
    std::optional<SFileStamp> stamp;
    bool operator==(const SFileRecord&) const = default;
};
inline constexpr std::int64_t kRecentChange = 2'000'000'000;
// The stamp, then the checksum of the file's bytes; nothing when it is no regular file.
std::optional<SFileRecord> TakeFileRecord(const std::wstring& sPath);
// The same with the stamp a folder's listing gave just before (no second look at the file); a
// file that cannot be read now is judged as TakeFileRecord(sPath) judges it.
std::optional<SFileRecord> TakeFileRecord(const std::wstring& sPath, const SFileStamp& listed);
// The record of the file's bytes, read after its listing gave the stamp: the bytes a parse read
// are its checksum, with no second reading.
SFileRecord RecordOfBytes(const SFileStamp& listed, std::string_view bytes);
// The record of a file whose bytes nothing reads: the listing's stamp, however recent (what
// the file holds does not count), and no checksum.
SFileRecord RecordOfListing(const SFileStamp& listed);
// The records of the files, in their order, taken on up to nThreads threads at once; with
// pListed (beside aPaths) the stamps are the listing's.
std::vector<std::optional<SFileRecord>> TakeFileRecords(const std::vector<std::wstring>& aPaths, unsigned nThreads,
                                                        const std::vector<SFileStamp>* pListed = nullptr);

// One "file" element of a library cache.
struct SLibraryFile
{
    std::wstring sPath;
    SFileRecord record;
};

// The cache texts of a PHP tree. Written are the members below "root" except
// "__GLOBAL__", "__LIBRARY__" and "__PREPARSED__", with all their children:
// every member of every kind, class properties and variables among them, so
// that a model read from its cache is the model it was written from (a cache
// without the properties gave a restarted program a class of methods only).
// The project cache as UTF-8 bytes, and as text.
std::string MakeProjectCacheBytes(const CCodeStructureTree<CPhpMember>& tree);
std::wstring MakeProjectCacheText(const CCodeStructureTree<CPhpMember>& tree);
// The library cache with a "file" element and a fresh record for every file of
// aFiles that exists and is no folder.
std::wstring MakeLibraryCacheText(const CCodeStructureTree<CPhpMember>& tree, const std::vector<std::wstring>& aFiles);

// Replaces the file with the text as UTF-8 (or with the UTF-8 bytes), whole or
// not at all. A failure is logged and answered false; an empty path writes
// nothing.
bool WriteCodeStructureCache(const std::wstring& sPath, const std::wstring& sText);
bool WriteCodeStructureCache(const std::wstring& sPath, std::string_view sBytes);
// Writes the library cache of the tree and the files straight into the file, a
// piece at a time (the caller holds the tree's lock), whole or not at all; a
// failure is logged and answered false. The members' text is made on up to
// nThreads threads; the bytes are those of one.
bool WriteLibraryCache(const std::wstring& sPath, const CCodeStructureTree<CPhpMember>& tree,
                       const std::vector<SLibraryFile>& aFiles, unsigned nThreads = 1);

} // namespace QM::SyntaxParser
