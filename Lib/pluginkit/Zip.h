#pragma once
// The ZIP reader of the framework plug-ins: a small C-style interface over an opaque handle (open
// an archive by path, read an entry's information by index, write one entry, close), as the
// format lays archives down (end of central directory, ZIP64 records for sizes and offsets past
// 4 GiB, central directory, local headers), stored and deflated entries only, each entry's CRC-32
// checked. An entry is written only below the folder named at opening, through the confined tree
// writer, to a temporary name beside its target that takes the target's name when it is whole.

#include "Win/Thread.h"

#include <cstdint>
#include <string>

namespace QM::PluginKit
{

// Result codes; 0 is success.
inline constexpr std::uint32_t kZipOk = 0;
inline constexpr std::uint32_t kZipCannotOpen = 0x200;     // the archive or the target
inline constexpr std::uint32_t kZipReadWrite = 0x400;      // reading the data or writing the target
inline constexpr std::uint32_t kZipLocalHeader = 0x700;    // local header disagrees, or a method not taken
inline constexpr std::uint32_t kZipExtraField = 0x800;     // the local extra field cannot be read
inline constexpr std::uint32_t kZipUnsafeName = 0x900;     // a name that would write outside the folder
inline constexpr std::uint32_t kZipLimit = 0xA00;          // past a size declared or allowed
inline constexpr std::uint32_t kZipCrc = 0xB00;            // the data's CRC-32 is not the entry's
inline constexpr std::uint32_t kZipNotZip = 0x1000;        // no end of central directory that adds up
inline constexpr std::uint32_t kZipBadArguments = 0x10000; // no handle, or an index out of range
inline constexpr std::uint32_t kZipWrongHandle = 0x80000;  // not an unzip handle
inline constexpr std::uint32_t kZipSecondOpen = 0x1000000; // a second archive on one state

// Windows file attributes as the entry's external attributes give them.
inline constexpr std::uint32_t kZipAttrReadOnly = 0x01;
inline constexpr std::uint32_t kZipAttrHidden = 0x02;
inline constexpr std::uint32_t kZipAttrSystem = 0x04;
inline constexpr std::uint32_t kZipAttrDirectory = 0x10;
inline constexpr std::uint32_t kZipAttrArchive = 0x20;
inline constexpr std::uint32_t kZipAttrNormal = 0x80;

struct SZipEntry
{
    // The entry's place in the central directory; in the summary record (index -1) the count.
    int nIndex = 0;
    // UTF-8 when the entry says so (general-purpose bit 11), else code page 437.
    std::wstring sName;
    std::uint32_t nAttributes = 0;
    // The POSIX mode of an archive made on Unix (the external attributes' high half), else 0.
    std::uint32_t nPosixMode = 0;
    // Windows file times (100 ns since 1601): the DOS time read as local time, or the "UT" block's.
    std::int64_t nAccessTime = 0;
    std::int64_t nCreationTime = 0;
    std::int64_t nLastWriteTime = 0;
    std::uint64_t nCompressedSize = 0;
    std::uint64_t nUncompressedSize = 0;
    // What the unpacking needs besides.
    std::uint16_t nMethod = 0;
    std::uint32_t nCrc = 0;
    std::uint64_t nLocalHeaderOffset = 0;
    // Where the data starts, from the local header.
    std::uint64_t nDataOffset = 0;

    bool IsDirectory() const { return (nAttributes & kZipAttrDirectory) != 0; }
    bool IsSymbolicLink() const { return (nPosixMode & 0170000) == 0120000; }
    // A device, FIFO or socket entry.
    bool IsSpecial() const;
    // Seconds since 1970 of the last write.
    std::int64_t LastWriteUnix() const;
};

struct SZipHandle;
using HZIPARCHIVE = SZipHandle*;

// Opens the archive; entries are written below sBaseFolder (never the process's current folder).
// Null with *pResult set when it cannot be read as ZIP.
HZIPARCHIVE OpenZipArchive(const std::wstring& sPath, const std::wstring& sBaseFolder,
                           std::uint32_t* pResult = nullptr);
int GetZipEntryCount(HZIPARCHIVE hZip);
std::uint32_t GetZipEntry(HZIPARCHIVE hZip, int nIndex, SZipEntry* pEntry);
// Writes the entry's data to sTarget, a path relative to the base folder (a folder entry makes
// that folder). pStop (optional) is looked at between blocks: set, the write ends with 0x400 and
// leaves nothing. *pNew (optional), once the entry is written: whether nothing was at its target.
std::uint32_t ExtractZipEntry(HZIPARCHIVE hZip, int nIndex, const std::wstring& sTarget,
                              const Win::CStopFlag* pStop = nullptr, bool* pNew = nullptr);
std::uint32_t CloseZipArchive(HZIPARCHIVE hZip);

// The name (beside its target) an entry is written under until it is whole, for the ZIP and the
// tar.gz writers alike; a leftover of an unpacking cut short is replaced by the next one.
std::wstring UnpackTempName(std::size_t nIndex);

// For tests of the handle's own checks: the kind tag every handle starts with (1: unzip), and a
// second open on one handle's state.
struct SZipHandleKind
{
    int nKind = 1;
};
std::uint32_t ReopenZipArchive(HZIPARCHIVE hZip, const std::wstring& sPath);

} // namespace QM::PluginKit
