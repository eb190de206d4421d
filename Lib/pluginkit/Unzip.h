#pragma once
// Unpacking a release archive below a folder, safely: the whole central directory is read and
// judged first (every name, the limits, overlapping entries, the free space), and nothing is
// written when one is wrong; then the folders are made, then the files are written by 2 to 4
// workers, each whole entry with its own descriptor of the archive, its CRC-32 checked, under a
// temporary name renamed over its target when complete. Links, devices, FIFOs and sockets in an
// archive are never made: they are skipped and named in the warnings.

#include "Lib/pluginkit/ProgressWindow.h"
#include "Win/Thread.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
namespace Win
{
class CWnd;
}

namespace QM::PluginKit
{

// What an archive may make the disk hold (the defaults are for releases; a caller may lower them).
struct SUnpackLimits
{
    std::uint64_t nMaxEntries = 200000;
    std::uint64_t nMaxTotalBytes = 4ull << 30;
    std::uint64_t nMaxEntryBytes = 1ull << 30;
    // An entry larger than nRatioFrom bytes may be at most nMaxRatio times its compressed size.
    std::uint64_t nMaxRatio = 1000;
    std::uint64_t nRatioFrom = 1u << 20;
};

struct SUnpackResult
{
    bool bOk = false;
    bool bStopped = false;
    // The entry that failed (its name in the archive) and why.
    std::wstring sFailedEntry;
    std::wstring sReason;
    // What was left out (links, devices, a strip without a shared top folder).
    std::vector<std::wstring> aWarnings;
    std::uint64_t nBytes = 0;
    std::uint64_t nFiles = 0;

    explicit operator int() const { return bOk ? 1 : 0; }
};

// Without a window: the strip rule takes the first path component all entries share as the
// prefix (none shared: unpacked unstripped, with a warning); sSubPath then keeps only the entries
// below it, relative to it. nWorkers 0: one per core, 2 to 4.
SUnpackResult UnzipArchive(const std::wstring& sArchive, const std::wstring& sTarget, bool bStrip,
                           const std::wstring& sSubPath, const SUnpackLimits& limits = {},
                           const Win::CStopFlag* pStop = nullptr, const FProgress& fnProgress = {},
                           unsigned nWorkers = 0);

// The same on a worker of the host's thread manager while the progress window shows bytes.
SUnpackResult UnzipWithProgress(QM::SDK::IApplication* pApp, const std::wstring& sArchive,
                                const std::wstring& sTarget, bool bStrip, const std::wstring& sSubPath,
                                const std::wstring& sCaption, Win::CWnd* pParent, const SUnpackLimits& limits = {});

// A tar.gz release the same way, through libarchive's read side (a module loaded at the first
// one): the same strip, sub-path, limits and link rules, every header judged before anything is
// written, the data streamed into the confined tree (no .tar is written in between), one member
// after another as the stream holds them.
SUnpackResult UnpackTarGz(const std::wstring& sArchive, const std::wstring& sTarget, bool bStrip,
                          const std::wstring& sSubPath, const SUnpackLimits& limits = {},
                          const Win::CStopFlag* pStop = nullptr, const FProgress& fnProgress = {});
SUnpackResult UnpackTarGz(QM::SDK::IApplication* pApp, const std::wstring& sArchive, const std::wstring& sTarget,
                          bool bStrip, const std::wstring& sSubPath, const std::wstring& sCaption, Win::CWnd* pParent,
                          const SUnpackLimits& limits = {});

} // namespace QM::PluginKit
