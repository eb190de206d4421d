#include "Wanderbox/Components/Transfers.h"

#include "Wanderbox/Components/RemoteClient.h"
#include "Wanderbox/Components/RemotePaths.h"
#include "Win/CodePage.h"
#include "Win/AtomicFileWriter.h"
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

// The entries below a remote folder ticked whole, listed now on the transfer's thread, each
// folder before its content: local paths below sLocal as the remote ones lie below sRemote.
// Names the server should not have listed, and folders that cannot be listed, are failures.
void ExpandWholeFolder(CRemoteClient& client, const std::wstring& sLocal, const std::wstring& sRemote,
                       std::vector<STransferEntry>& aOut, std::vector<SEntryResult>& aFailures, std::wstring& sBroken)
{
    std::vector<SListedEntry> aEntries;
    std::vector<std::pair<std::wstring, std::wstring>> aRefused;
    const SResult listed = client.List(sRemote, aEntries, aRefused);
    if (!listed.bOk)
    {
        aFailures.push_back({STransferEntry{sLocal, sRemote, 1}, false, L"the folder cannot be listed: " + listed.sReason});
        if (listed.bConnection)
            sBroken = listed.sReason;
        return;
    }
    for (const auto& [sName, sWhy] : aRefused)
        aFailures.push_back({STransferEntry{sLocal + L"/" + sName, WithSlash(sRemote) + sName, 0}, false, sWhy});
    for (const SListedEntry& entry : aEntries)
    {
        if (!sBroken.empty())
            return;
        const std::wstring sLocalPath = sLocal + L"/" + entry.sName;
        const std::wstring sRemotePath = WithSlash(sRemote) + entry.sName;
        aOut.push_back(STransferEntry{sLocalPath, sRemotePath, entry.bFolder ? 1 : 0});
        if (entry.bFolder)
            ExpandWholeFolder(client, sLocalPath, sRemotePath, aOut, aFailures, sBroken);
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

STransferReport RunDownload(CRemoteClient& client, const std::vector<STransferEntry>& aGiven,
                            const FProgress& fnProgress)
{
    // The head entry {project folder, "", 1} names the folder everything stays in.
    std::wstring sFolder;
    if (!aGiven.empty() && aGiven.front().nFolder && aGiven.front().sRemote.empty() && !aGiven.front().sLocal.empty())
        sFolder = aGiven.front().sLocal;
    // Folders ticked whole are listed here, on the transfer's thread, however much they hold.
    std::vector<STransferEntry> aList;
    std::vector<SEntryResult> aListFailures;
    std::wstring sBroken;
    for (const STransferEntry& entry : aGiven)
    {
        aList.push_back(entry);
        if (entry.nFolder != QM::Explorer::kWholeFolder)
            continue;
        aList.back().nFolder = 1;
        if (sBroken.empty() && RefusedLocalPath(entry.sLocal, sFolder).empty())
            ExpandWholeFolder(client, entry.sLocal, entry.sRemote, aList, aListFailures, sBroken);
    }
    bool bHead = true;
    STransferReport report = Run(false, client, aList, fnProgress,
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
                   if (SResult made = EnsureLocalFolder(ParentOf(entry.sLocal)); !made.bOk)
                       return made;
                   // The bytes go to a temporary file beside the target as they arrive and it is
                   // renamed over the target once whole: a download that fails on the way leaves
                   // the old file, and a large file is never held in memory.
                   std::wstring sWriteError;
                   try
                   {
                       Win::CAtomicFileWriter writer(entry.sLocal);
                       SResult result = client.Download(entry.sRemote,
                                                        [&](std::string_view bytes)
                                                        {
                                                            try
                                                            {
                                                                writer.Write(bytes);
                                                                return true;
                                                            }
                                                            catch (const std::exception& e)
                                                            {
                                                                sWriteError = Win::FromUtf8(e.what());
                                                                return false;
                                                            }
                                                        });
                       if (!sWriteError.empty())
                           return SResult::Failed(L"the file cannot be written: " + sWriteError);
                       if (!result.bOk)
                           return result;
                       writer.Commit();
                       return result;
                   }
                   catch (const std::exception& e)
                   {
                       return SResult::Failed(L"the file cannot be written: " + Win::FromUtf8(e.what()));
                   }
               });
    report.aEntries.insert(report.aEntries.end(), aListFailures.begin(), aListFailures.end());
    return report;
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
