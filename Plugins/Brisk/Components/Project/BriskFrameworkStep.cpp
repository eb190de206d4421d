// The creator's framework step: the chosen template's release found, verified, unpacked aside,
// checked and copied into the project, and the framework's generator run.

#include "Plugins/Brisk/Components/Project/BriskProjectCreator.h"

#include "Interface/SDK/IDocBarManager.h"
#include "Lib/pluginkit/ConsoleProcess.h"
#include "Lib/pluginkit/DataTables.h"
#include "Lib/pluginkit/Download.h"
#include "Lib/pluginkit/RandomToken.h"
#include "Lib/pluginkit/Texts.h"
#include "Plugins/Brisk/Components/BriskEndpoints.h"
#include "Plugins/Brisk/Components/Project/BriskArchive.h"
#include "Plugins/Brisk/Components/Project/BriskProjectWizard.h"
#include "Win/CodePage.h"
#include "Win/ConfinedTree.h"
#include "Win/File.h"
#include "Win/Net/Fetch.h"
#include "Win/Path.h"

#include <boost/regex.hpp>

#include <atomic>
#include <memory>

namespace Brisk
{

namespace
{

using QM::PluginKit::EUnpackVerdict;
using QM::PluginKit::SArchiveOffer;

// The bar's total while a download's size is unknown.
constexpr std::uint64_t kGuessedBytes = 2600000;
// A download page longer than this is no page of the site.
constexpr std::uint64_t kPageBound = 4u << 20;
// A generator that has not ended by then waits for something that will not come.
constexpr unsigned kGeneratorTimeoutMs = 15u * 60u * 1000u;

[[noreturn]] void Raise(const std::wstring& sText, int nLine)
{
    throw CBriskProjectExeption(sText, nLine, __FILE__);
}

// The file of the unpacked release each code's later steps need; a release without it is no
// release of that template.
const wchar_t* LayoutFileOf(const std::wstring& sVersion)
{
    if (sVersion == kBrisk1)
        return L"framework/briskc.php";
    if (sVersion == kBrisk2Advanced)
        return L"init";
    return L"config/web.php";
}

// How the code's archives are named: the start of the file name and its end.
std::pair<std::wstring, std::wstring> ArchiveNameOf(const std::wstring& sVersion)
{
    if (sVersion == kBrisk1)
        return {L"brisk-", L".tar.gz"};
    if (sVersion == kBrisk2Advanced)
        return {L"brisk-advanced", L".tgz"};
    return {L"brisk-basic", L".tgz"};
}

std::wstring FailureList(const std::vector<Win::STreeFailure>& aFailures)
{
    std::wstring s;
    for (const Win::STreeFailure& failure : aFailures)
        s += L"\n" + failure.sPath + L": " + failure.sReason;
    return s;
}

// Ends whatever waits on the flag's companion at a Set of the flag.
struct SStopMirror
{
    std::atomic<bool> bStop{false};
    Win::CStopFlag::CWake wake;
    explicit SStopMirror(const Win::CStopFlag& stop) : wake(stop, [this] { bStop.store(true); })
    {
        if (stop.IsSet())
            bStop.store(true);
    }
};

std::wstring Lower(std::wstring s)
{
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    return s;
}

} // namespace

std::wstring CBriskProjectCreator::PackageOf(const std::wstring& sVersion)
{
    if (sVersion == kBrisk1)
        return L"brisk";
    if (sVersion == kBrisk2Advanced)
        return L"brisk2a";
    return L"brisk2b";
}

std::wstring CBriskProjectCreator::ReleaseOfArchive(const std::wstring& sUrl, const std::wstring& sVersion)
{
    const std::size_t nSlash = sUrl.find_last_of(L'/');
    std::wstring sName = nSlash == std::wstring::npos ? sUrl : sUrl.substr(nSlash + 1);
    const auto [sStart, sEnd] = ArchiveNameOf(sVersion);
    if (sName.size() <= sStart.size() + sEnd.size() || sName.compare(0, sStart.size(), sStart) != 0 ||
        sName.compare(sName.size() - sEnd.size(), sEnd.size(), sEnd) != 0)
        return {};
    std::wstring sRelease = sName.substr(sStart.size(), sName.size() - sStart.size() - sEnd.size());
    if (!sRelease.empty() && sRelease.front() == L'-')
        sRelease.erase(0, 1);
    // A release name is a file name's part: nothing that could leave the kept folder.
    if (sRelease.empty() || sRelease.find_first_of(L"/\\") != std::wstring::npos || sRelease == L"..")
        return {};
    return sRelease;
}

std::wstring CBriskProjectCreator::FindReleaseLinkIn(const std::string& sPage, std::wstring* pWhy) const
{
    const std::wstring sVersion = m_pWizard ? m_pWizard->GetVersion() : std::wstring(kBrisk2Basic);
    const char* pszPattern = sVersion == kBrisk1 ? R"re(<a\s*.*href="(https[^"]*/brisk-[^"]*\.tar\.gz)")re"
                             : sVersion == kBrisk2Advanced ? R"re(<a\s*.*href="(https[^"]*/brisk-advanced[^"]*\.tgz)")re"
                                                           : R"re(<a\s*.*href="(https[^"]*/brisk-basic[^"]*\.tgz)")re";
    auto none = [pWhy](std::wstring sWhy)
    {
        if (pWhy)
            *pWhy = std::move(sWhy);
        return std::wstring();
    };
    boost::smatch match;
    try
    {
        // Perl syntax, where "." takes line ends too: the greedy ".*" makes the capture the last
        // fitting link of the page.
        if (!boost::regex_search(sPage, match, boost::regex(pszPattern)) || match.size() < 2)
            return none(L"The Brisk download page names no archive of the template");
    }
    catch (const std::runtime_error&)
    {
        return none(L"The Brisk download page is too complex to search");
    }
    const std::wstring sLink = Win::FromUtf8(match[1].str());
    const QM::PluginKit::SSiteAddress files = FileHost(m_pApp);
    Win::Path::SUrlParts parts;
    if (!Win::Path::ParseUrl(sLink, parts) || Lower(parts.sScheme) != L"https" || parts.bHasUserInfo ||
        parts.sHost.empty() || Lower(parts.sHost) != Lower(files.sHost) || parts.nPort != files.nPort)
        return none(L"The Brisk download page's archive is not on the file host over https (" + sLink + L")");
    return sLink;
}

std::wstring CBriskProjectCreator::FindReleaseLink(const Win::CStopFlag* pStop, std::wstring* pWhy) const
{
    const std::wstring sPage = DownloadPageUrl(m_pApp);
    Win::Path::SUrlParts parts;
    if (!Win::Path::ParseUrl(sPage, parts) || Lower(parts.sScheme) != L"https")
    {
        if (pWhy)
            *pWhy = L"The Brisk download page is read over https only: " + sPage;
        return {};
    }
    Win::SFetch request;
    request.sUrl = sPage;
    request.nMaxBytes = kPageBound;
    request.nTotalTimeoutMs = 60000;
    request.pStop = pStop;
    const Win::SFetchResult page = Win::Fetch(request);
    if (!page.Ok())
    {
        if (pWhy)
            *pWhy = page.sMessage;
        return {};
    }
    return FindReleaseLinkIn(page.text, pWhy);
}

std::optional<SArchiveOffer> CBriskProjectCreator::ReadIndexEntry(std::wstring& sWhy) const
{
    const std::wstring sVersion = m_pWizard ? m_pWizard->GetVersion() : std::wstring(kBrisk2Basic);
    std::optional<SArchiveOffer> offer =
        QM::PluginKit::IndexArchiveSource(m_pApp, PackageOf(sVersion), kGuessedBytes)(sWhy);
    if (offer)
        offer->sVersion = ReleaseOfArchive(offer->sUrl, sVersion);
    return offer;
}

EUnpackVerdict CBriskProjectCreator::UnpackFramework(const std::wstring& sArchive, const std::wstring& sFolder,
                                                     const Win::CStopFlag* pStop,
                                                     const QM::PluginKit::SWorkReports& reports,
                                                     QM::PluginKit::SUnpackResult& result, std::wstring& sWhy)
{
    const std::wstring sVersion = m_pWizard ? m_pWizard->GetVersion() : std::wstring(kBrisk2Basic);
    // A folder of this run's own, private to the user: nothing another run or user put there is
    // unpacked over or copied from.
    std::wstring sState;
    std::wstring sPrivate;
    try
    {
        sState = QM::PluginKit::StateFolder(L"Brisk");
        sPrivate = L"unpack-" + QM::PluginKit::RandomToken(L"abcdefghijklmnopqrstuvwxyz0123456789", 12);
        Win::CreateFolder(Win::Path::Join(sState, sPrivate), false, 0700);
    }
    catch (const std::exception& error)
    {
        sWhy = Win::FromUtf8(error.what());
        return EUnpackVerdict::Failed;
    }
    struct SRemove
    {
        const std::wstring& sState;
        const std::wstring& sPrivate;
        ~SRemove()
        {
            try
            {
                std::vector<Win::STreeFailure> aIgnored;
                Win::CConfinedTree(sState).RemoveTree(sPrivate, aIgnored);
            }
            catch (const std::exception&)
            {
            }
        }
    } remove{sState, sPrivate};

    const std::wstring sUnpacked = Win::Path::Join(sState, sPrivate);
    if (reports.fnStep)
        reports.fnStep(QM::PluginKit::Tr("Unpacking files"), 0);
    result = UnpackTarArchive(sArchive, sUnpacked, L"brisk", pStop, reports.fnProgress);
    if (result.bStopped)
        return EUnpackVerdict::Damaged;
    if (!result.bOk)
    {
        sWhy = sArchive + L": " + result.sFailedEntry + L": " + result.sReason;
        return EUnpackVerdict::Damaged;
    }
    const std::wstring sRelease = Win::Path::Join(sUnpacked, L"brisk");
    if (!Win::IsFile(Win::Path::Join(sRelease, LayoutFileOf(sVersion))))
    {
        sWhy = L"The archive " + sArchive + L" lacks " + LayoutFileOf(sVersion);
        return EUnpackVerdict::NotARelease;
    }

    std::wstring sTarget = sFolder;
    const std::wstring sSource = sVersion == kBrisk1 ? Win::Path::Join(sRelease, L"framework") : sRelease;
    if (sVersion == kBrisk1 && sFolder.find(L"/framework") == std::wstring::npos)
        sTarget = Win::Path::Join(sFolder, L"framework");
    if (reports.fnStep)
        reports.fnStep(QM::PluginKit::Tr("Copying files"), 0);
    std::vector<Win::STreeFailure> aFailures;
    bool bCopied = false;
    try
    {
        Win::CreateFolder(sTarget, true);
        SStopMirror mirror(pStop ? *pStop : Win::CStopFlag());
        Win::STreeCopyOptions options;
        options.pStop = &mirror.bStop;
        bCopied = Win::CConfinedTree(sTarget).CopyTree(sSource, L"", aFailures, options);
    }
    catch (const std::exception& error)
    {
        aFailures.push_back({sTarget, Win::FromUtf8(error.what())});
    }
    if (!bCopied && aFailures.empty())
    {
        result.bStopped = true;
        return EUnpackVerdict::Damaged;
    }
    m_sTarget = sTarget;
    if (!aFailures.empty())
    {
        sWhy = L"Cannot copy the framework into " + sTarget + L":" + FailureList(aFailures);
        return EUnpackVerdict::Failed;
    }
    return EUnpackVerdict::Done;
}

void CBriskProjectCreator::ObtainFramework(const std::wstring& sFolder, const Win::CStopFlag& stop,
                                           const QM::PluginKit::SWorkReports& reports)
{
    const std::wstring sVersion = m_pWizard ? m_pWizard->GetVersion() : std::wstring(kBrisk2Basic);
    const std::wstring sPackage = PackageOf(sVersion);
    std::vector<QM::PluginKit::FArchiveSource> aSources;
    // The offer of the source the acquirer tried last: the one that served when it succeeded.
    auto pServed = std::make_shared<std::optional<SArchiveOffer>>();
    const auto noting = [pServed](QM::PluginKit::FArchiveSource fnSource) -> QM::PluginKit::FArchiveSource
    {
        return [pServed, fnSource = std::move(fnSource)](std::wstring& sWhy)
        {
            *pServed = fnSource(sWhy);
            return *pServed;
        };
    };
    // The archive this run of the program kept for the template; the acquirer hashes it again.
    aSources.push_back(noting(
        [this, sPackage](std::wstring&) -> std::optional<SArchiveOffer>
        {
            const auto it = m_kept.find(sPackage);
            if (it == m_kept.end())
                return std::nullopt;
            return it->second;
        }));
    aSources.push_back(noting(
        [this, &stop, sVersion](std::wstring& sWhy) -> std::optional<SArchiveOffer>
        {
            const std::wstring sLink = FindReleaseLink(&stop, &sWhy);
            if (sLink.empty())
                return std::nullopt;
            SArchiveOffer offer;
            offer.sUrl = sLink;
            offer.nBarSize = kGuessedBytes;
            offer.sVersion = ReleaseOfArchive(sLink, sVersion);
            if (offer.sVersion.empty())
            {
                sWhy = L"The Brisk download page's archive has no release name: " + sLink;
                return std::nullopt;
            }
            return offer;
        }));
    aSources.push_back(noting([this](std::wstring& sWhy) { return ReadIndexEntry(sWhy); }));

    QM::PluginKit::SUnpackPlan plan;
    plan.sTarget = sFolder;
    plan.bConfirmed = true;
    plan.fnUnpack = [&](const std::wstring& sArchive, QM::PluginKit::SUnpackResult& result, std::wstring& sWhy)
    { return UnpackFramework(sArchive, sFolder, &stop, reports, result, sWhy); };
    const QM::PluginKit::KnownReleases known =
        QM::PluginKit::ReadKnownReleases(QM::PluginKit::DataFile(m_pApp, L"BriskData/releases.xml"), L"Brisk");
    QM::PluginKit::CPackageAcquirer acquirer(m_pApp, L"Brisk", sPackage, sVersion, known);
    acquirer.SetArchiveSuffix(L".tar.gz");
    const QM::PluginKit::SOnWorker onWorker{&stop, reports};
    const QM::PluginKit::SAcquireResult acquired =
        acquirer.Acquire(aSources, plan, L"Downloading Brisk", nullptr, &onWorker);
    if (acquired.bStopped || stop.IsSet())
        Raise(L"Cancelled", __LINE__);
    if (!acquired.bOk)
    {
        std::wstring sText = m_sTarget.empty() ? QM::PluginKit::Tr("Cannot download Brisk") : std::wstring();
        for (const std::wstring& sWarning : acquired.aWarnings)
            sText += (sText.empty() ? L"" : L"\n") + sWarning;
        Raise(sText, __LINE__);
    }
    // What served is kept for the template's next site in this run of the program.
    if (*pServed)
    {
        SArchiveOffer kept = **pServed;
        if (kept.sSha256.empty())
            if (const auto it = known.find({sPackage, kept.sVersion}); it != known.end())
                kept.sSha256 = it->second;
        kept.sUrl.clear();
        m_kept[sPackage] = std::move(kept);
    }
}

void CBriskProjectCreator::GenerateApplication(const std::wstring& sFolder, const std::wstring& sInterpreter,
                                               const Win::CStopFlag& stop) const
{
    if (sInterpreter.empty() || !Win::IsFile(sInterpreter))
        Raise(QM::PluginKit::Tr("Cannot generate application") + L"\r\n" + QM::PluginKit::Tr("Cannot find php.exe") +
                  L"\r\n" + QM::PluginKit::Tr("You must type it in Tools/Preferences/Brisk") + L"\r\n",
              __LINE__);
    const std::wstring sVersion = m_pWizard ? m_pWizard->GetVersion() : std::wstring(kBrisk2Basic);
    QM::PluginKit::SConsoleOptions options;
    if (sVersion == kBrisk1)
        options.aArgs = {sInterpreter, Win::Path::Join(m_sTarget.empty() ? sFolder : m_sTarget, L"briskc.php"),
                         L"webapp", sFolder};
    else
        options.aArgs = {sInterpreter, Win::Path::Join(sFolder, L"init")};
    options.sWorkingFolder = sFolder;
    options.nTimeoutMs = kGeneratorTimeoutMs;
    QM::SDK::IOutputBar* pBar = m_pOutput;
    QM::PluginKit::CConsoleProcess process;
    try
    {
        process.Start(std::move(options),
                      [pBar](std::vector<std::wstring>&& aLines)
                      {
                          if (pBar)
                              pBar->AddLines(std::move(aLines), -1);
                      });
    }
    catch (const std::exception& error)
    {
        Raise(QM::PluginKit::Tr("Cannot generate application") + L": " + Win::FromUtf8(error.what()), __LINE__);
    }
    std::optional<QM::PluginKit::SConsoleResult> result;
    {
        Win::CStopFlag::CWake wake(stop, [&process] { process.RequestStop(); });
        if (stop.IsSet())
            process.RequestStop();
        result = process.Wait();
    }
    if (!result || result->bStopped || stop.IsSet())
    {
        if (pBar)
            pBar->AddLine(QM::PluginKit::Tr("Generator stopped"), 1);
        Raise(L"Cancelled", __LINE__);
    }
    std::wstring sEnd;
    if (result->bTimedOut)
        sEnd = QM::PluginKit::Tr("The generator did not end in 15 minutes");
    else if (result->nSignal != 0)
        sEnd = QM::PluginKit::Tr("The generator was ended by signal") + L" " + std::to_wstring(result->nSignal);
    else
        sEnd = QM::PluginKit::Tr("Generator finished with exit code") + L" " + std::to_wstring(result->nExitCode);
    const bool bFailed = result->bTimedOut || result->nSignal != 0 || result->nExitCode != 0;
    if (pBar)
        pBar->AddLine(sEnd, bFailed ? 1 : -1);
    if (bFailed)
        Raise(QM::PluginKit::Tr("Cannot generate application") + L": " + sEnd, __LINE__);
}

} // namespace Brisk
