#include "Lib/pluginkit/Unzip.h"

#include "Lib/pluginkit/Zip.h"
#include "Win/CodePage.h"
#include "Win/ConfinedTree.h"
#include "Win/File.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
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
    std::wstring sPrefix;
    if (bStrip && !aEntries.empty())
    {
        const std::wstring sTop = FirstComponent(aEntries.front().sName);
        const bool bShared = !sTop.empty() && std::all_of(aEntries.begin(), aEntries.end(),
                                                           [&](const SZipEntry& e)
                                                           {
                                                               return e.sName == sTop ||
                                                                      e.sName.compare(0, sTop.size() + 1, sTop + L"/") == 0;
                                                           });
        if (bShared)
            sPrefix = sTop + L"/";
        else
            result.aWarnings.push_back(L"The archive has no top folder all its entries share: it is unpacked whole");
    }
    if (!sSubPath.empty())
        sPrefix += sSubPath.back() == L'/' ? sSubPath : sSubPath + L"/";

    std::unique_ptr<Win::CConfinedTree> pTree;
    try
    {
        Win::CreateFolder(sTarget, true);
        pTree = std::make_unique<Win::CConfinedTree>(sTarget);
    }
    catch (const Win::CFileError& e)
    {
        return Fail(sTarget, Win::FromUtf8(e.what()));
    }
    std::vector<SJob> aFiles;
    std::set<std::wstring> folders;
    // What this unpacking adds, taken away again when it fails or is stopped.
    std::vector<std::wstring> aNewFolders;
    std::uint64_t nTotal = 0;
    for (const SZipEntry& e : aEntries)
    {
        if (e.sName.size() <= sPrefix.size() || e.sName.compare(0, sPrefix.size(), sPrefix) != 0)
            continue;
        std::wstring sRelative = e.sName.substr(sPrefix.size());
        while (!sRelative.empty() && sRelative.back() == L'/')
            sRelative.pop_back();
        if (e.IsSymbolicLink() || e.IsSpecial())
        {
            result.aWarnings.push_back(std::wstring(e.IsSymbolicLink() ? L"A symbolic link" : L"A device, FIFO or socket") +
                                       L" is not made: " + e.sName);
            continue;
        }
        std::wstring sWhy;
        if (!Win::CConfinedTree::IsSafePath(sRelative, &sWhy))
            return Fail(e.sName, L"its name would write outside the folder (" + sWhy + L")");
        // A link already in the folder is never followed.
        if (const std::wstring sLink = pTree->FindLinkOnPath(sRelative + L"/x"); !sLink.empty())
            return Fail(e.sName, L"the folder's " + sLink + L" is a symbolic link");
        if (e.IsDirectory())
        {
            folders.insert(sRelative);
            continue;
        }
        if (e.nMethod != 0 && e.nMethod != 8)
            return Fail(e.sName, L"its compression method " + std::to_wstring(e.nMethod) + L" is not taken");
        if (e.nUncompressedSize > limits.nMaxEntryBytes)
            return Fail(e.sName, L"it declares " + std::to_wstring(e.nUncompressedSize) + L" bytes, more than the " +
                                     std::to_wstring(limits.nMaxEntryBytes) + L" taken for one entry");
        if (e.nUncompressedSize > limits.nRatioFrom && e.nUncompressedSize / std::max<std::uint64_t>(1, e.nCompressedSize) > limits.nMaxRatio)
            return Fail(e.sName, L"it would grow more than " + std::to_wstring(limits.nMaxRatio) + L" times");
        nTotal += e.nUncompressedSize;
        if (nTotal > limits.nMaxTotalBytes)
            return Fail(e.sName, L"the archive declares more than the " + std::to_wstring(limits.nMaxTotalBytes) +
                                     L" bytes taken in all");
        for (std::size_t nSep = sRelative.find(L'/'); nSep != std::wstring::npos; nSep = sRelative.find(L'/', nSep + 1))
            folders.insert(sRelative.substr(0, nSep));
        aFiles.push_back(SJob{e.nIndex, sRelative, e.nUncompressedSize});
    }
    try
    {
        if (Win::GetFreeSpace(sTarget) <= nTotal)
            return Fail(sArchive, L"the folder's file system has not the " + std::to_wstring(nTotal) + L" bytes free it needs");
        // The folders, before any file: one listed after its files, or not at all, is there.
        for (const std::wstring& sFolder : folders)
        {
            const bool bNew = !pTree->Exists(sFolder);
            pTree->MakeFolder(sFolder);
            if (bNew)
                aNewFolders.push_back(sFolder);
        }
        for (SJob& job : aFiles)
            job.bNew = !pTree->Exists(job.sTarget);
    }
    catch (const Win::CFileError& e)
    {
        return Fail(e.GetPath().empty() ? sTarget : e.GetPath(), Win::FromUtf8(e.what()));
    }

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
            const SJob& job = aFiles[n];
            const std::uint32_t nCode = ExtractZipEntry(hMine, job.nIndex, job.sTarget, pStop ? pStop : nullptr);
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
        // Nothing half done stays: the files and folders this unpacking added go again (a file it
        // replaced is the whole new one).
        for (const SJob& job : aFiles)
            if (job.bNew && job.bWritten)
                pTree->RemoveFile(job.sTarget);
        for (auto it = aNewFolders.rbegin(); it != aNewFolders.rend(); ++it)
            pTree->RemoveEmptyFolder(*it);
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

} // namespace QM::PluginKit
