#pragma once
// A framework's release brought into a new site folder from the first of its sources that works:
// a fixed address, a release page, an entry of the download index (each a function giving the
// archive's address with the hash and size it publishes). A source is tried only when the
// archive's SHA-256 is known (from the source, or from the plug-in's table of known releases);
// a verified download becomes the kept archive of that package, version and hash in the
// plug-in's per-user folder, which a later site uses without a request once it hashes right
// again. A folder that already holds files is unpacked into only when the user says so, and an
// archive that is unsafe or damaged writes nothing (UnzipWithProgress judges it first).

#include "Lib/pluginkit/Unzip.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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

struct SArchiveOffer
{
    std::wstring sUrl;
    // 64 hexadecimal digits, or empty when the source publishes none.
    std::string sSha256;
    // 0 when unknown.
    std::uint64_t nSize = 0;
    // The progress bar's total while the size is unknown (a guess, never checked); 0: none.
    std::uint64_t nBarSize = 0;
    // The release's version when the source names one; empty: the acquirer's. It keys the
    // table of known releases and the kept archive.
    std::wstring sVersion;
};
// A source: its archive now, or nothing (with the reason in sWhy, which may stay empty).
using FArchiveSource = std::function<std::optional<SArchiveOffer>(std::wstring& sWhy)>;

// What a caller's own unpacking (SUnpackPlan::fnUnpack) made of a verified archive.
enum class EUnpackVerdict
{
    Done,        // the release is in place
    Damaged,     // it could not be unpacked: the next source is tried
    NotARelease, // it is no release of the package: it is not kept, and the next source is tried
    Failed       // the target could not take it: the acquisition ends
};
// sArchive: the verified archive; result: what the unpacking did (bStopped for a stop); sWhy: why
// it is not Done.
using FUnpackArchive =
    std::function<EUnpackVerdict(const std::wstring& sArchive, SUnpackResult& result, std::wstring& sWhy)>;

// Where and how a release is unpacked.
struct SUnpackPlan
{
    std::wstring sTarget;
    bool bStrip = true;
    std::wstring sSubPath;
    std::wstring sCaption = L"Unpacking files";
    // Paths below the target that a release unpacked there has ("includes/bootstrap.inc"); one
    // ending in "/" is a folder, found ignoring case ("lib/Tortel/").
    std::vector<std::wstring> aLayout;
    // A name the folder may hold already without asking (the project file the project manager made).
    std::wstring sProjectFile;
    // The caller has asked the user already (ConfirmUnpackInto) whether a folder that holds files
    // may take the release.
    bool bConfirmed = false;
    // When set, it takes each verified archive instead of the unpacking below the target and the
    // layout check there (a release of another format, or one whose parts go elsewhere than the
    // target); the target is still the folder that must be empty.
    FUnpackArchive fnUnpack;
};

// For a caller already on a worker under a progress window of its own (a site creation): the
// downloads and unpackings run right there, each beginning a step of that window, and end at the
// flag. Nothing is asked: a folder that holds files needs the plan's confirmation.
struct SOnWorker
{
    const Win::CStopFlag* pStop = nullptr;
    SWorkReports reports;
};

struct SAcquireResult
{
    bool bOk = false;
    // The index of the source used; -1 for none.
    int nSource = -1;
    // Whether the kept archive served, with no request.
    bool bFromKept = false;
    // Whether the stop flag ended it (no further source tried, nothing left in the target).
    bool bStopped = false;
    SUnpackResult unpack;
    // Each source passed over, and why.
    std::vector<std::wstring> aWarnings;

    explicit operator bool() const { return bOk; }
};

// The plug-in's table of known releases ("<release name=... version=... sha256=.../>" elements):
// (name, version) -> SHA-256 in lower case. A missing or broken file is reported as other tables
// are and gives what was read before the fault.
using KnownReleases = std::map<std::pair<std::wstring, std::wstring>, std::string>;
KnownReleases ReadKnownReleases(const std::wstring& sFile, const std::wstring& sCaption);

class CPackageAcquirer
{
public:
    CPackageAcquirer(QM::SDK::IApplication* pApp, std::wstring sPluginName, std::wstring sPackage,
                     std::wstring sVersion, KnownReleases known = {});

    // How the kept archives' names end: ".zip" unless set (".tar.gz" for a caller's own unpacking).
    void SetArchiveSuffix(std::wstring sSuffix) { m_sSuffix = std::move(sSuffix); }
    // The kept archive of this package and version (empty: the acquirer's) with that hash.
    std::wstring KeptArchive(const std::string& sSha256, const std::wstring& sVersion = {}) const;

    // Tries the sources in order; each download shows the progress window with sDownloadCaption
    // (the source's size on the bar when it gives one).
    SAcquireResult Acquire(const std::vector<FArchiveSource>& aSources, const SUnpackPlan& plan,
                           const std::wstring& sDownloadCaption, Win::CWnd* pParent = nullptr,
                           const SOnWorker* pWorker = nullptr) const;

private:
    QM::SDK::IApplication* m_pApp;
    std::wstring m_sPluginName;
    std::wstring m_sPackage;
    std::wstring m_sVersion;
    KnownReleases m_known;
    std::wstring m_sSuffix = L".zip";
};

// The download index's entry of the package (the root's child element sElement) as a source: the
// index is fetched and verified only when the source is reached. nBarBytes: the bar's total when
// the entry gives no size. *pSeenSha256, when given, receives the entry's hash.
FArchiveSource IndexArchiveSource(QM::SDK::IApplication* pApp, std::wstring sElement, std::uint64_t nBarBytes,
                                  std::shared_ptr<std::string> pSeenSha256 = nullptr);

// Whether the folder holds nothing but sAllowedName (or nothing at all, or does not exist yet).
bool FolderIsEmptyFor(const std::wstring& sFolder, const std::wstring& sAllowedName);
// User-interface thread: true when the plan's folder holds nothing but its project file, or the
// user agrees to unpack a release into it over files of the same names.
bool ConfirmUnpackInto(const SUnpackPlan& plan, const std::wstring& sPluginName, Win::CWnd* pParent);

} // namespace QM::PluginKit
