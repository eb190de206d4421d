#pragma once
// A transfer list carried out over one connection: every entry gets a result, a failed entry
// its reason, and what failed is never counted as done.

#include "Interface/Explorer/IExplorer.h"

#include <functional>
#include <string>
#include <vector>

namespace QM::Wanderbox
{

class CRemoteClient;

struct SEntryResult
{
    QM::Explorer::STransferEntry entry;
    bool bOk = false;
    std::wstring sReason;
};

struct STransferReport
{
    bool bUpload = true;
    std::wstring sAddress; // without credentials
    std::vector<SEntryResult> aEntries;

    std::size_t Failed() const;
    std::size_t Done() const { return aEntries.size() - Failed(); }
};

// Called before each entry: how many are done so far, how many there are, the entry's path.
using FProgress = std::function<void(std::size_t nDone, std::size_t nTotal, const std::wstring& sPath)>;

// Folder entries make the remote folder; file entries send the local file to the remote path.
STransferReport RunUpload(CRemoteClient& client, const std::vector<QM::Explorer::STransferEntry>& aList,
                          const FProgress& fnProgress);

// The list starts with {local folder, "", 1}: the folder the download keeps within, made when
// missing. Folder entries make local folders, file entries fetch the remote file into a
// temporary file beside the local path and rename it over the path. A local path that does not
// lie in the first entry's folder, or walks out of it, fails and nothing is written for it.
STransferReport RunDownload(CRemoteClient& client, const std::vector<QM::Explorer::STransferEntry>& aList,
                            const FProgress& fnProgress);

// The lines a user reads: one per failed entry ("<path>: <reason>"), and the sum of the list.
std::wstring FailureLine(const SEntryResult& result, bool bUpload);
std::wstring ReportSummary(const STransferReport& report);

} // namespace QM::Wanderbox
