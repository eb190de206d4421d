#include "Lib/pluginkit/Unzip.h"

#include "Lib/pluginkit/TarReader.h"
#include "Lib/pluginkit/Zip.h"
#include "Win/Library.h"
#include "Win/CodePage.h"
#include "Win/ConfinedTree.h"
#include "Win/File.h"
#include "Win/Thread.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace QM::PluginKit
{

namespace
{

struct SJob
{
    int nIndex = 0;
    std::wstring sTarget;
    std::uint64_t nSize = 0;
    bool bNew = true;
    bool bWritten = false;
};

const wchar_t* ReasonOf(std::uint32_t nCode)
{
    switch (nCode)
    {
    case kZipCannotOpen: return L"the file cannot be created";
    case kZipReadWrite: return L"the data cannot be read or written";
    case kZipLocalHeader: return L"its local header does not agree with the directory, or its method is not taken";
    case kZipExtraField: return L"its extra field cannot be read";
    case kZipUnsafeName: return L"its name would write outside the folder";
    case kZipLimit: return L"it is larger than it declares";
    case kZipCrc: return L"its data does not match its CRC-32";
    default: return L"it cannot be read";
    }
}

SUnpackResult Fail(std::wstring sEntry, std::wstring sReason)
{
    SUnpackResult result;
    result.sFailedEntry = std::move(sEntry);
    result.sReason = std::move(sReason);
    return result;
}

std::wstring FirstComponent(const std::wstring& sName)
{
    return sName.substr(0, sName.find(L'/'));
}

// The strip rule: the first path component all names share (a warning when there is none), then
// the sub-path below it.
std::wstring PrefixOf(const std::vector<std::wstring>& aNames, bool bStrip, const std::wstring& sSubPath,
                      std::vector<std::wstring>& aWarnings)
{
    std::wstring sPrefix;
    if (bStrip && !aNames.empty())
    {
        const std::wstring sTop = FirstComponent(aNames.front());
        const bool bShared = !sTop.empty() && std::all_of(aNames.begin(), aNames.end(),
                                                           [&](const std::wstring& s)
                                                           { return s == sTop || s.compare(0, sTop.size() + 1, sTop + L"/") == 0; });
        if (bShared)
            sPrefix = sTop + L"/";
        else
            aWarnings.push_back(L"The archive has no top folder all its entries share: it is unpacked whole");
    }
    if (!sSubPath.empty())
        sPrefix += sSubPath.back() == L'/' ? sSubPath : sSubPath + L"/";
    return sPrefix;
}

// The name below the prefix, without a trailing "/"; empty when the name is not below it.
std::wstring BelowPrefix(const std::wstring& sName, const std::wstring& sPrefix)
{
    if (sName.size() <= sPrefix.size() || sName.compare(0, sPrefix.size(), sPrefix) != 0)
        return {};
    std::wstring sRelative = sName.substr(sPrefix.size());
    while (!sRelative.empty() && sRelative.back() == L'/')
        sRelative.pop_back();
    return sRelative;
}

// The first pass's judgement, shared by ZIP and tar.gz: each entry's place below the target,
// what is skipped (links, devices), what refused (an unsafe name, a link planted on its way, the
// limits), the folders to make; then the folders made (the free space checked first), and what
// the unpacking added taken away again when it fails or is stopped.
class CPlan
{
public:
    enum class EKind
    {
        File,
        Folder,
        SymbolicLink,
        HardLink,
        Special
    };

    CPlan(const SUnpackLimits& limits, std::vector<std::wstring>& aWarnings) : m_limits(limits), m_aWarnings(aWarnings) {}

    // Opens (makes) the target; a failure otherwise.
    std::optional<SUnpackResult> Open(const std::wstring& sTarget)
    {
        try
        {
            Win::CreateFolder(sTarget, true);
            m_pTree = std::make_unique<Win::CConfinedTree>(sTarget);
            return std::nullopt;
        }
        catch (const Win::CFileError& e)
        {
            return Fail(sTarget, Win::FromUtf8(e.what()));
        }
    }

    // Judges an entry below the prefix: a failure, or nothing with bWrite telling whether it is a
    // file to write. nCompressed 0: no ratio to judge.
    std::optional<SUnpackResult> Take(const std::wstring& sName, const std::wstring& sRelative, EKind eKind,
                                      std::uint64_t nSize, std::uint64_t nCompressed, bool& bWrite)
    {
        bWrite = false;
        if (eKind == EKind::SymbolicLink || eKind == EKind::HardLink || eKind == EKind::Special)
        {
            m_aWarnings.push_back(std::wstring(eKind == EKind::Special    ? L"A device, FIFO or socket"
                                               : eKind == EKind::HardLink ? L"A hard link"
                                                                          : L"A symbolic link") +
                                  L" is not made: " + sName);
            return std::nullopt;
        }
        std::wstring sWhy;
        if (!Win::CConfinedTree::IsSafePath(sRelative, &sWhy))
            return Fail(sName, L"its name would write outside the folder (" + sWhy + L")");
        // A link already in the folder is never followed.
        if (const std::wstring sLink = FindLink(sRelative); !sLink.empty())
            return Fail(sName, L"the folder's " + sLink + L" is a symbolic link");
        if (eKind == EKind::Folder)
        {
            m_folders.insert(sRelative);
            return std::nullopt;
        }
        if (nSize > m_limits.nMaxEntryBytes)
            return Fail(sName, L"it declares " + std::to_wstring(nSize) + L" bytes, more than the " +
                                   std::to_wstring(m_limits.nMaxEntryBytes) + L" taken for one entry");
        if (nCompressed > 0 && nSize > m_limits.nRatioFrom && nSize / nCompressed > m_limits.nMaxRatio)
            return Fail(sName, L"it would grow more than " + std::to_wstring(m_limits.nMaxRatio) + L" times");
        m_nTotal += nSize;
        if (m_nTotal > m_limits.nMaxTotalBytes)
            return Fail(sName, L"the archive declares more than the " + std::to_wstring(m_limits.nMaxTotalBytes) +
                                   L" bytes taken in all");
        for (std::size_t nSep = sRelative.find(L'/'); nSep != std::wstring::npos; nSep = sRelative.find(L'/', nSep + 1))
            m_folders.insert(sRelative.substr(0, nSep));
        bWrite = true;
        return std::nullopt;
    }

    // The free space for what was taken, then the folders, before any file: one listed after its
    // files, or not at all, is there.
    std::optional<SUnpackResult> MakeFolders(const std::wstring& sArchive, const std::wstring& sTarget)
    {
        try
        {
            if (Win::GetFreeSpace(sTarget) <= m_nTotal)
                return Fail(sArchive, L"the folder's file system has not the " + std::to_wstring(m_nTotal) +
                                          L" bytes free it needs");
            for (const std::wstring& sFolder : m_folders)
            {
                const bool bNew = !m_pTree->Exists(sFolder);
                m_pTree->MakeFolder(sFolder);
                if (bNew)
                    m_aNewFolders.push_back(sFolder);
            }
            return std::nullopt;
        }
        catch (const Win::CFileError& e)
        {
            return Fail(e.GetPath().empty() ? sTarget : e.GetPath(), Win::FromUtf8(e.what()));
        }
    }

    // Nothing half done stays: the files and folders this unpacking added go again (a file it
    // replaced is the whole new one).
    void Undo(const std::vector<std::wstring>& aNewFiles)
    {
        for (const std::wstring& sFile : aNewFiles)
            m_pTree->RemoveFile(sFile);
        for (auto it = m_aNewFolders.rbegin(); it != m_aNewFolders.rend(); ++it)
            m_pTree->RemoveEmptyFolder(*it);
    }

    Win::CConfinedTree& Tree() { return *m_pTree; }
    std::uint64_t Total() const { return m_nTotal; }

private:
    // The first entry on the path (itself included) that is a symbolic link already in the
    // folder. Nothing is made before every entry is judged, so a folder found missing stays
    // missing meanwhile, and what lies below it needs no walk of its own: into a fresh folder
    // that is one walk per folder, not one per file.
    std::wstring FindLink(const std::wstring& sRelative)
    {
        const std::size_t nSep = sRelative.rfind(L'/');
        if (nSep != std::wstring::npos)
        {
            const std::wstring sParent = sRelative.substr(0, nSep);
            auto it = m_parentThere.find(sParent);
            if (it == m_parentThere.end())
            {
                bool bReached = false;
                if (std::wstring sLink = m_pTree->FindLinkOnPath(sParent + L"/x", &bReached); !sLink.empty())
                    return sLink;
                it = m_parentThere.emplace(sParent, bReached).first;
            }
            if (!it->second)
                return {};
        }
        return m_pTree->FindLinkOnPath(sRelative + L"/x");
    }

    const SUnpackLimits& m_limits;
    std::vector<std::wstring>& m_aWarnings;
    std::unique_ptr<Win::CConfinedTree> m_pTree;
    std::set<std::wstring> m_folders;
    std::map<std::wstring, bool> m_parentThere; // a folder judged above: whether it is there
    std::vector<std::wstring> m_aNewFolders;
    std::uint64_t m_nTotal = 0;
};

} // namespace

SUnpackResult UnzipArchive(const std::wstring& sArchive, const std::wstring& sTarget, bool bStrip,
                           const std::wstring& sSubPath, const SUnpackLimits& limits, const Win::CStopFlag* pStop,
                           const FProgress& fnProgress, unsigned nWorkers)
{
    std::uint32_t nOpen = 0;
    HZIPARCHIVE hZip = OpenZipArchive(sArchive, sTarget, &nOpen);
    if (!hZip)
        return Fail(sArchive, nOpen == kZipCannotOpen ? L"the archive cannot be opened" : L"it is no ZIP archive");
    struct SClose
    {
        HZIPARCHIVE h;
        ~SClose() { CloseZipArchive(h); }
    } closer{hZip};

    // The first pass: every entry read and judged before anything is written.
    const int nCount = GetZipEntryCount(hZip);
    if (std::uint64_t(nCount) > limits.nMaxEntries)
        return Fail(sArchive, L"it holds " + std::to_wstring(nCount) + L" entries, more than the " +
                                  std::to_wstring(limits.nMaxEntries) + L" taken");
    std::vector<SZipEntry> aEntries(static_cast<std::size_t>(nCount));
    for (int i = 0; i < nCount; ++i)
        if (const std::uint32_t nCode = GetZipEntry(hZip, i, &aEntries[std::size_t(i)]))
            return Fail(L"entry " + std::to_wstring(i) + (aEntries[std::size_t(i)].sName.empty()
                                                               ? std::wstring()
                                                               : L" " + aEntries[std::size_t(i)].sName),
                        ReasonOf(nCode));

    // Entries whose data overlap another's: the same bytes counted many times (a bomb).
    std::vector<const SZipEntry*> aByOffset;
    for (const SZipEntry& e : aEntries)
        aByOffset.push_back(&e);
    std::sort(aByOffset.begin(), aByOffset.end(),
              [](const SZipEntry* a, const SZipEntry* b) { return a->nLocalHeaderOffset < b->nLocalHeaderOffset; });
    for (std::size_t i = 0; i + 1 < aByOffset.size(); ++i)
        if (aByOffset[i]->nDataOffset + aByOffset[i]->nCompressedSize > aByOffset[i + 1]->nLocalHeaderOffset)
            return Fail(aByOffset[i]->sName, L"its data overlap those of " + aByOffset[i + 1]->sName);

    SUnpackResult result;
    std::vector<std::wstring> aNames;
    for (const SZipEntry& e : aEntries)
        aNames.push_back(e.sName);
    const std::wstring sPrefix = PrefixOf(aNames, bStrip, sSubPath, result.aWarnings);

    CPlan plan(limits, result.aWarnings);
    if (std::optional<SUnpackResult> failure = plan.Open(sTarget))
        return *failure;
    std::vector<SJob> aFiles;
    for (const SZipEntry& e : aEntries)
    {
        const std::wstring sRelative = BelowPrefix(e.sName, sPrefix);
        if (sRelative.empty())
            continue;
        if (!e.IsDirectory() && !e.IsSymbolicLink() && !e.IsSpecial() && e.nMethod != 0 && e.nMethod != 8)
            return Fail(e.sName, L"its compression method " + std::to_wstring(e.nMethod) + L" is not taken");
        const CPlan::EKind eKind = e.IsSymbolicLink() ? CPlan::EKind::SymbolicLink
                                   : e.IsSpecial()    ? CPlan::EKind::Special
                                   : e.IsDirectory()  ? CPlan::EKind::Folder
                                                      : CPlan::EKind::File;
        bool bWrite = false;
        if (std::optional<SUnpackResult> failure =
                plan.Take(e.sName, sRelative, eKind, e.nUncompressedSize, std::max<std::uint64_t>(1, e.nCompressedSize), bWrite))
            return *failure;
        if (bWrite)
            aFiles.push_back(SJob{e.nIndex, sRelative, e.nUncompressedSize});
    }
    if (std::optional<SUnpackResult> failure = plan.MakeFolders(sArchive, sTarget))
        return *failure;
    const std::uint64_t nTotal = plan.Total();

    // The files, whole entries on each worker, the largest first.
    std::sort(aFiles.begin(), aFiles.end(), [](const SJob& a, const SJob& b) { return a.nSize > b.nSize; });
    if (nWorkers == 0)
        nWorkers = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
    nWorkers = std::max(1u, std::min<unsigned>(nWorkers, unsigned(std::max<std::size_t>(1, aFiles.size()))));
    Win::CStopFlag failed;
    std::atomic<std::size_t> nNext{0};
    std::atomic<std::uint64_t> nDone{0}, nFiles{0};
    std::mutex mutex;
    SUnpackResult failure;
    auto work = [&](const Win::CStopFlag&) -> unsigned
    {
        std::uint32_t nOpenWorker = 0;
        HZIPARCHIVE hMine = OpenZipArchive(sArchive, sTarget, &nOpenWorker);
        // The worker's stop is the caller's or another worker's failure.
        Win::CStopFlag mine;
        for (;;)
        {
            if ((pStop && pStop->IsSet()) || failed.IsSet())
                mine.Set();
            const std::size_t n = nNext++;
            if (n >= aFiles.size() || mine.IsSet() || !hMine)
                break;
            SJob& job = aFiles[n];
            const std::uint32_t nCode =
                ExtractZipEntry(hMine, job.nIndex, job.sTarget, pStop ? pStop : nullptr, &job.bNew);
            if (nCode != kZipOk)
            {
                std::lock_guard lock(mutex);
                if (!failed.IsSet() && !(pStop && pStop->IsSet()))
                    failure = Fail(aEntries[std::size_t(job.nIndex)].sName, ReasonOf(nCode));
                failed.Set();
                break;
            }
            aFiles[n].bWritten = true;
            ++nFiles;
            const std::uint64_t nNow = nDone += job.nSize;
            if (fnProgress)
                fnProgress(nNow, nTotal);
        }
        if (hMine)
            CloseZipArchive(hMine);
        else
        {
            std::lock_guard lock(mutex);
            if (!failed.IsSet())
                failure = Fail(sArchive, L"the archive cannot be opened again");
            failed.Set();
        }
        return 0;
    };
    {
        std::vector<std::unique_ptr<Win::CThread>> aThreads;
        for (unsigned i = 0; i < nWorkers; ++i)
        {
            aThreads.push_back(std::make_unique<Win::CThread>(work, Win::EThreadPriority::Normal, "unzip"));
            aThreads.back()->Resume();
        }
        for (auto& pThread : aThreads)
            pThread->Join(0xFFFFFFFFu);
    }
    result.nBytes = nDone;
    result.nFiles = nFiles;
    if ((pStop && pStop->IsSet()) || failed.IsSet())
    {
        std::vector<std::wstring> aNewFiles;
        for (const SJob& job : aFiles)
            if (job.bNew && job.bWritten)
                aNewFiles.push_back(job.sTarget);
        plan.Undo(aNewFiles);
    }
    if (pStop && pStop->IsSet())
    {
        result.bStopped = true;
        result.sReason = L"The unpacking was stopped";
        return result;
    }
    if (failed.IsSet())
    {
        failure.aWarnings = std::move(result.aWarnings);
        failure.nBytes = result.nBytes;
        failure.nFiles = result.nFiles;
        return failure;
    }
    result.bOk = true;
    return result;
}

SUnpackResult UnzipWithProgress(QM::SDK::IApplication* pApp, const std::wstring& sArchive,
                                const std::wstring& sTarget, bool bStrip, const std::wstring& sSubPath,
                                const std::wstring& sCaption, Win::CWnd* pParent, const SUnpackLimits& limits)
{
    SUnpackResult result;
    if (!RunWithProgressWindow(pApp, sCaption, 0, pParent,
                               [&](const Win::CStopFlag& stop, const FProgress& fnProgress)
                               { result = UnzipArchive(sArchive, sTarget, bStrip, sSubPath, limits, &stop, fnProgress); }))
        return Fail(sArchive, L"the unpacking has no worker to run on");
    return result;
}

namespace
{

struct STarModule
{
    Tar::WalkFn* pfnWalk = nullptr;
    Tar::InflateFn* pfnInflate = nullptr;
};

STarModule TarModule(std::string& sError)
{
    static std::string s_sError;
    static const STarModule s_module = []
    {
        STarModule module;
        module.pfnWalk = reinterpret_cast<Tar::WalkFn*>(
            Win::LoadLayerModuleEntry(Tar::kModuleName, Tar::kWalkEntry, "tar.gz reader", s_sError));
        if (module.pfnWalk)
            module.pfnInflate = reinterpret_cast<Tar::InflateFn*>(
                Win::LoadLayerModuleEntry(Tar::kModuleName, Tar::kInflateEntry, "tar.gz reader", s_sError));
        return module;
    }();
    sError = s_sError;
    return s_module;
}

// The longest tar stream an unpacking holds in memory (a framework release's is some tens of
// megabytes); a longer one is inflated from the file for each walk.
constexpr std::uint64_t kInMemoryTarBytes = 256ull << 20;

// A tar name without the "./" a tar made of "." puts in front.
std::wstring TarName(const std::string& sName)
{
    std::wstring s = Win::FromUtf8(sName);
    while (s.compare(0, 2, L"./") == 0)
        s.erase(0, 2);
    return s == L"." ? std::wstring() : s;
}

// Where a member's data lie in a tar stream held in memory; bInStream false when they do not lie
// there whole, in one run (a sparse member's holes).
struct SStreamSpan
{
    std::size_t nOffset = 0;
    std::uint64_t nLength = 0;
    bool bInStream = true;
};

// The files whose targets aTargets names, written from the stream by 2 to 4 workers (the largest
// first), each through a tree of its own under a temporary name renamed over its target, with its
// mode and time, its folder walked once for all of that. A failure or a stop ends every worker after its file; sFailed and sReason say
// which file failed and why; aNewFiles gets the files made that were not there before. True: the
// stream was read (as a walk answers).
bool WriteFromStream(const std::string& sStream, const std::vector<Tar::SMember>& aMembers,
                     const std::vector<SStreamSpan>& aSpans, const std::vector<std::wstring>& aTargets,
                     const std::wstring& sTarget, const Win::CStopFlag* pStop,
                     const FProgress& fnProgress, std::uint64_t nTotal, std::vector<std::wstring>& aNewFiles,
                     std::uint64_t& nDone, std::uint64_t& nFiles, std::wstring& sFailed, std::wstring& sReason)
{
    std::vector<std::size_t> aJobs;
    for (std::size_t i = 0; i < aTargets.size(); ++i)
        if (!aTargets[i].empty())
            aJobs.push_back(i);
    std::sort(aJobs.begin(), aJobs.end(),
              [&](std::size_t a, std::size_t b) { return aMembers[a].nSize > aMembers[b].nSize; });
    std::vector<char> aNew(aMembers.size()), aMade(aMembers.size());
    const unsigned nWorkers = std::max(
        1u, std::min<unsigned>(std::clamp(std::thread::hardware_concurrency(), 2u, 4u), unsigned(aJobs.size())));
    Win::CStopFlag failed;
    std::atomic<std::size_t> nNext{0};
    std::atomic<std::uint64_t> nBytes{0}, nMade{0};
    std::mutex mutex;
    const auto Failed = [&](std::size_t i, std::wstring sWhy)
    {
        std::lock_guard lock(mutex);
        if (!failed.IsSet() && !(pStop && pStop->IsSet()))
        {
            sFailed = TarName(aMembers[i].sName);
            sReason = std::move(sWhy);
        }
        failed.Set();
    };
    auto work = [&](const Win::CStopFlag&) -> unsigned
    {
        std::unique_ptr<Win::CConfinedTree> pMine;
        try
        {
            pMine = std::make_unique<Win::CConfinedTree>(sTarget);
        }
        catch (const Win::CFileError& e)
        {
            Failed(aJobs.front(), Win::FromUtf8(e.what()));
            return 0;
        }
        for (;;)
        {
            const std::size_t n = nNext++;
            if (n >= aJobs.size() || failed.IsSet() || (pStop && pStop->IsSet()))
                break;
            const std::size_t i = aJobs[n];
            const Tar::SMember& member = aMembers[i];
            const std::wstring& sRelative = aTargets[i];
            try
            {
                Win::CConfinedFile out(*pMine, sRelative, UnpackTempName(i), member.nMode ? member.nMode : 0644);
                aNew[i] = out.IsNew() ? 1 : 0;
                // A stop is looked at between pieces of a large file.
                constexpr std::size_t kPiece = std::size_t(1) << 20;
                for (std::uint64_t nAt = 0; nAt < aSpans[i].nLength; nAt += kPiece)
                {
                    if (pStop && pStop->IsSet())
                        break;
                    out.Write(sStream.data() + aSpans[i].nOffset + nAt,
                              std::size_t(std::min<std::uint64_t>(kPiece, aSpans[i].nLength - nAt)));
                }
                if (pStop && pStop->IsSet())
                    break;
                out.PutInPlace(member.nModified);
                aMade[i] = 1;
            }
            catch (const Win::CFileError& e)
            {
                Failed(i, Win::FromUtf8(e.what()));
                break;
            }
            ++nMade;
            const std::uint64_t nNow = nBytes += member.nSize;
            if (fnProgress)
                fnProgress(nNow, nTotal);
        }
        return 0;
    };
    {
        std::vector<std::unique_ptr<Win::CThread>> aThreads;
        for (unsigned i = 0; i < nWorkers && !aJobs.empty(); ++i)
        {
            aThreads.push_back(std::make_unique<Win::CThread>(work, Win::EThreadPriority::Normal, "untar"));
            aThreads.back()->Resume();
        }
        for (auto& pThread : aThreads)
            pThread->Join(0xFFFFFFFFu);
    }
    for (const std::size_t i : aJobs)
        if (aMade[i] && aNew[i])
            aNewFiles.push_back(aTargets[i]);
    nDone = nBytes;
    nFiles = nMade;
    return true;
}

} // namespace

SUnpackResult UnpackTarGz(const std::wstring& sArchive, const std::wstring& sTarget, bool bStrip,
                          const std::wstring& sSubPath, const SUnpackLimits& limits, const Win::CStopFlag* pStop,
                          const FProgress& fnProgress)
{
    std::string sError;
    const STarModule module = TarModule(sError);
    if (!module.pfnWalk || !module.pfnInflate)
        return Fail(sArchive, Win::FromUtf8(sError));
    Tar::WalkFn* pfnWalk = module.pfnWalk;
    const std::string sPath = Win::ToOsPath(sArchive);
    // Inflated once, and both walks read it in memory: the first walk inflated the whole archive
    // only to judge its headers, and the second inflated it all again (half the time of an
    // unpacking).
    std::string sStream;
    Tar::SSource source{sPath};
    const int nInflated = module.pfnInflate(sPath, kInMemoryTarBytes, sStream, sError);
    if (nInflated < 0)
        return Fail(sArchive, L"it cannot be read as tar.gz (" + Win::FromUtf8(sError) + L")");
    if (nInflated > 0)
    {
        source.pData = sStream.data();
        source.nSize = sStream.size();
    }

    // The first pass: every member's header, judged before anything is written. In memory, where
    // each file's data lie in the stream is noted on the way, so that workers write the files from
    // there instead of a second walk writing one after another.
    std::vector<Tar::SMember> aMembers;
    std::vector<SStreamSpan> aSpans;
    std::uint64_t nCount = 0;
    const auto nStream = reinterpret_cast<std::uintptr_t>(source.pData);
    const bool bRead = pfnWalk(
        source,
        [&](const Tar::SMember& member)
        {
            aMembers.push_back(member);
            aSpans.emplace_back();
            if (++nCount > limits.nMaxEntries)
                return -1;
            return source.pData && member.eKind == Tar::EMember::File && member.nSize > 0 ? 1 : 0;
        },
        [&](const char* p, std::size_t n)
        {
            SStreamSpan& span = aSpans.back();
            const auto nAt = reinterpret_cast<std::uintptr_t>(p);
            if (nAt < nStream || nAt - nStream > source.nSize - n ||
                (span.nLength > 0 && span.nOffset + span.nLength != nAt - nStream))
                span.bInStream = false;
            else if (span.bInStream)
            {
                if (span.nLength == 0)
                    span.nOffset = nAt - nStream;
                span.nLength += n;
            }
            return true;
        },
        sError);
    if (!bRead)
        return Fail(sArchive, L"it cannot be read as tar.gz (" + Win::FromUtf8(sError) + L")");
    if (nCount > limits.nMaxEntries)
        return Fail(sArchive, L"it holds more than the " + std::to_wstring(limits.nMaxEntries) + L" entries taken");

    SUnpackResult result;
    std::vector<std::wstring> aNames;
    for (const Tar::SMember& member : aMembers)
        if (const std::wstring sName = TarName(member.sName); !sName.empty())
            aNames.push_back(sName);
    const std::wstring sPrefix = PrefixOf(aNames, bStrip, sSubPath, result.aWarnings);
    CPlan plan(limits, result.aWarnings);
    if (std::optional<SUnpackResult> failure = plan.Open(sTarget))
        return *failure;
    // What each member becomes: its place below the target, empty to pass over it.
    std::vector<std::wstring> aTargets(aMembers.size());
    for (std::size_t i = 0; i < aMembers.size(); ++i)
    {
        const Tar::SMember& member = aMembers[i];
        const std::wstring sName = TarName(member.sName);
        const std::wstring sRelative = BelowPrefix(sName, sPrefix);
        if (sName.empty() || sRelative.empty())
            continue;
        const CPlan::EKind eKind = member.eKind == Tar::EMember::SymbolicLink ? CPlan::EKind::SymbolicLink
                                   : member.eKind == Tar::EMember::HardLink   ? CPlan::EKind::HardLink
                                   : member.eKind == Tar::EMember::Special    ? CPlan::EKind::Special
                                   : member.eKind == Tar::EMember::Folder     ? CPlan::EKind::Folder
                                                                              : CPlan::EKind::File;
        bool bWrite = false;
        if (std::optional<SUnpackResult> failure = plan.Take(sName, sRelative, eKind, member.nSize, 0, bWrite))
            return *failure;
        if (bWrite)
            aTargets[i] = sRelative;
    }
    if (std::optional<SUnpackResult> failure = plan.MakeFolders(sArchive, sTarget))
        return *failure;
    Win::CConfinedTree* pTree = &plan.Tree();
    const std::uint64_t nTotal = plan.Total();
    std::vector<std::wstring> aNewFiles;

    // From memory when every file's data lie there whole; otherwise the second walk: the files'
    // data, each under a temporary name renamed over its target.
    // A name the stream holds twice is written in the stream's order (the later one stays), one
    // after the other.
    bool bFromStream = source.pData != nullptr;
    std::set<std::wstring> written;
    for (std::size_t i = 0; i < aMembers.size() && bFromStream; ++i)
        if (!aTargets[i].empty() && (!aSpans[i].bInStream || aSpans[i].nLength != aMembers[i].nSize ||
                                     !written.insert(aTargets[i]).second))
            bFromStream = false;
    std::size_t nIndex = 0;
    std::uint64_t nDone = 0;
    std::optional<Win::CConfinedFile> out;
    std::wstring sFailed, sReason;
    std::uint64_t nWritten = 0;
    auto finishFile = [&](const Tar::SMember& member, const std::wstring& sRelative) -> bool
    {
        try
        {
            if (nWritten != member.nSize)
            {
                sReason = L"its data are not as long as it declares";
                return false;
            }
            out->PutInPlace(member.nModified);
            if (out->IsNew())
                aNewFiles.push_back(sRelative);
            out.reset();
            ++result.nFiles;
            return true;
        }
        catch (const Win::CFileError& e)
        {
            sReason = Win::FromUtf8(e.what());
            return false;
        }
    };
    std::size_t nOpen = SIZE_MAX;
    const bool bWritten = bFromStream ? WriteFromStream(sStream, aMembers, aSpans, aTargets, sTarget, pStop,
                                                        fnProgress, nTotal, aNewFiles, nDone, result.nFiles, sFailed,
                                                        sReason)
                                      : pfnWalk(
        source,
        [&](const Tar::SMember&)
        {
            if (nOpen != SIZE_MAX && !finishFile(aMembers[nOpen], aTargets[nOpen]))
            {
                sFailed = TarName(aMembers[nOpen].sName);
                return -1;
            }
            nOpen = SIZE_MAX;
            const std::size_t i = nIndex++;
            if (i >= aMembers.size() || (pStop && pStop->IsSet()))
                return -1;
            if (aTargets[i].empty())
                return 0;
            try
            {
                out.emplace(*pTree, aTargets[i], UnpackTempName(i), aMembers[i].nMode ? aMembers[i].nMode : 0644);
            }
            catch (const Win::CFileError& e)
            {
                sFailed = TarName(aMembers[i].sName);
                sReason = Win::FromUtf8(e.what());
                return -1;
            }
            nOpen = i;
            nWritten = 0;
            return 1;
        },
        [&](const char* p, std::size_t n)
        {
            if (pStop && pStop->IsSet())
                return false;
            nWritten += n;
            if (nWritten > aMembers[nOpen].nSize)
            {
                sFailed = TarName(aMembers[nOpen].sName);
                sReason = L"it is larger than it declares";
                return false;
            }
            try
            {
                out->Write(p, n);
            }
            catch (const Win::CFileError& e)
            {
                sFailed = TarName(aMembers[nOpen].sName);
                sReason = Win::FromUtf8(e.what());
                return false;
            }
            nDone += n;
            if (fnProgress)
                fnProgress(nDone, nTotal);
            return true;
        },
        sError);
    if (bWritten && sFailed.empty() && !(pStop && pStop->IsSet()) && nOpen != SIZE_MAX &&
        !finishFile(aMembers[nOpen], aTargets[nOpen]))
        sFailed = TarName(aMembers[nOpen].sName);
    out.reset(); // the temporary of a file not finished goes with it, before the undoing
    result.nBytes = nDone;
    const bool bStopped = pStop && pStop->IsSet();
    if (!bWritten || !sFailed.empty() || bStopped)
    {
        plan.Undo(aNewFiles);
        if (bStopped)
        {
            result.bStopped = true;
            result.sReason = L"The unpacking was stopped";
            return result;
        }
        SUnpackResult failure = Fail(sFailed.empty() ? sArchive : sFailed,
                                     !bWritten ? Win::FromUtf8(sError) : sReason);
        failure.aWarnings = std::move(result.aWarnings);
        return failure;
    }
    result.bOk = true;
    return result;
}

SUnpackResult UnpackTarGz(QM::SDK::IApplication* pApp, const std::wstring& sArchive, const std::wstring& sTarget,
                          bool bStrip, const std::wstring& sSubPath, const std::wstring& sCaption, Win::CWnd* pParent,
                          const SUnpackLimits& limits)
{
    SUnpackResult result;
    if (!RunWithProgressWindow(pApp, sCaption, 0, pParent,
                               [&](const Win::CStopFlag& stop, const FProgress& fnProgress)
                               { result = UnpackTarGz(sArchive, sTarget, bStrip, sSubPath, limits, &stop, fnProgress); }))
        return Fail(sArchive, L"the unpacking has no worker to run on");
    return result;
}

} // namespace QM::PluginKit
