#include "Wanderbox/Components/Transfers.h"

#include "Wanderbox/Components/RemoteClient.h"
#include "Wanderbox/Components/RemotePaths.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Path.h"

namespace QM::Wanderbox
{

using QM::Explorer::STransferEntry;

namespace
{

// Runs each entry with fnOne until the connection itself fails; the entries after that are not
// tried and fail with the connection's reason.
template <class F>
STransferReport Run(bool bUpload, const CRemoteClient& client, const std::vector<STransferEntry>& aList,
                    const FProgress& fnProgress, F fnOne)
{
    STransferReport report;
    report.bUpload = bUpload;
    report.sAddress = client.Connection().Address();
    std::wstring sBroken;
    std::size_t nDone = 0;
    for (const STransferEntry& entry : aList)
    {
        if (fnProgress)
            fnProgress(nDone, aList.size(), bUpload ? entry.sRemote : entry.sLocal);
        SEntryResult result{entry, false, {}};
        if (!sBroken.empty())
            result.sReason = L"not tried: " + sBroken;
        else
        {
            const SResult done = fnOne(entry);
            result.bOk = done.bOk;
            result.sReason = done.sReason;
            if (!done.bOk && done.bConnection)
                sBroken = done.sReason;
        }
        nDone += result.bOk ? 1 : 0;
        report.aEntries.push_back(std::move(result));
    }
    return report;
}

// Why the local path may not be written by a download into sFolder; empty when it may.
std::wstring RefusedLocalPath(const std::wstring& sLocal, const std::wstring& sFolder)
{
    if (sFolder.empty())
        return L"the list names no project folder to download into";
    if (!Win::PathIsInFolder(sLocal, sFolder))
        return L"the local path does not lie in the project folder " + sFolder;
    // What normalising would take away ("a/../../x" lies in the folder as text only) counts too.
    std::wstring_view rest = std::wstring_view(sLocal).substr(std::min(sLocal.size(), sFolder.size()));
    std::size_t nStart = 0;
    while (nStart < rest.size())
    {
        const std::size_t nEnd = std::min(rest.find(L'/', nStart), rest.size());
        const std::wstring_view part = rest.substr(nStart, nEnd - nStart);
        if (part == L"." || part == L"..")
            return L"the local path walks out of the project folder";
        nStart = nEnd + 1;
    }
    return {};
}

SResult EnsureLocalFolder(const std::wstring& sFolder)
{
    try
    {
        if (!Win::IsDirectory(sFolder))
            Win::CreateFolder(sFolder, true);
        return {};
    }
    catch (const std::exception& e)
    {
        return SResult::Failed(L"the folder cannot be made: " + Win::FromUtf8(e.what()));
    }
}

} // namespace

std::size_t STransferReport::Failed() const
{
    std::size_t n = 0;
    for (const SEntryResult& result : aEntries)
        n += result.bOk ? 0 : 1;
    return n;
}

STransferReport RunUpload(CRemoteClient& client, const std::vector<STransferEntry>& aList, const FProgress& fnProgress)
{
    return Run(true, client, aList, fnProgress,
               [&](const STransferEntry& entry)
               {
                   if (entry.sRemote.empty())
                       return SResult::Failed(L"no remote path");
                   if (entry.nFolder)
                       return client.MakeFolder(entry.sRemote);
                   return client.Upload(entry.sLocal, entry.sRemote);
               });
}

STransferReport RunDownload(CRemoteClient& client, const std::vector<STransferEntry>& aList,
                            const FProgress& fnProgress)
{
    // The head entry {project folder, "", 1} names the folder everything stays in.
    std::wstring sFolder;
    if (!aList.empty() && aList.front().nFolder && aList.front().sRemote.empty() && !aList.front().sLocal.empty())
        sFolder = aList.front().sLocal;
    bool bHead = true;
    return Run(false, client, aList, fnProgress,
               [&](const STransferEntry& entry)
               {
                   if (bHead && !sFolder.empty())
                   {
                       bHead = false;
                       return EnsureLocalFolder(sFolder);
                   }
                   bHead = false;
                   if (std::wstring sWhy = RefusedLocalPath(entry.sLocal, sFolder); !sWhy.empty())
                       return SResult::Failed(sWhy);
                   if (entry.nFolder)
                       return EnsureLocalFolder(entry.sLocal);
                   std::string bytes;
                   SResult result = client.Download(entry.sRemote, bytes);
                   if (!result.bOk)
                       return result;
                   if (SResult made = EnsureLocalFolder(ParentOf(entry.sLocal)); !made.bOk)
                       return made;
                   try
                   {
                       // A temporary file beside the target, renamed over it once whole.
                       Win::WriteFileAtomic(entry.sLocal, bytes);
                   }
                   catch (const std::exception& e)
                   {
                       return SResult::Failed(L"the file cannot be written: " + Win::FromUtf8(e.what()));
                   }
                   return result;
               });
}

std::wstring FailureLine(const SEntryResult& result, bool bUpload)
{
    const std::wstring& sPath = bUpload ? result.entry.sRemote : result.entry.sLocal;
    return (bUpload ? L"Upload failed: " : L"Download failed: ") + (sPath.empty() ? result.entry.sRemote : sPath) +
           L": " + result.sReason;
}

std::wstring ReportSummary(const STransferReport& report)
{
    std::wstring sText = std::wstring(report.bUpload ? L"Upload to " : L"Download from ") + report.sAddress + L": " +
                         std::to_wstring(report.Done()) + L" of " + std::to_wstring(report.aEntries.size()) +
                         L" entries done";
    if (report.Failed() == 0)
        return sText + L".";
    sText += L", " + std::to_wstring(report.Failed()) + L" failed:";
    std::size_t nShown = 0;
    for (const SEntryResult& result : report.aEntries)
    {
        if (result.bOk)
            continue;
        if (++nShown > 10)
        {
            sText += L"\n... and " + std::to_wstring(report.Failed() - 10) + L" more (see the Output bar).";
            break;
        }
        sText += L"\n" + FailureLine(result, report.bUpload);
    }
    return sText;
}

} // namespace QM::Wanderbox
