#include "Lib/pluginkit/PackageAcquirer.h"

#include "Lib/dbgchannel/Hmac.h"
#include "Lib/pluginkit/DataTables.h"
#include "Lib/pluginkit/Download.h"
#include "Lib/pluginkit/RandomToken.h"
#include "Lib/xml/XmlSaxParser.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Path.h"

namespace QM::PluginKit
{

namespace
{

// 64 hexadecimal digits lowered; empty for anything else.
std::string HashText(const std::string& s)
{
    if (s.size() != 64)
        return {};
    const std::optional<std::string> bytes = QM::DbgChannel::FromHex(s);
    return bytes ? QM::DbgChannel::ToHex(*bytes) : std::string();
}

// Read a block at a time: a release archive is never held whole.
std::string FileSha256(const std::wstring& sPath)
{
    try
    {
        Win::CFile file(sPath, Win::CFile::EMode::Read);
        QM::DbgChannel::CSha256 sha;
        std::string buffer(1u << 20, '\0');
        while (const std::size_t nRead = file.Read(buffer.data(), buffer.size()))
            sha.Add(std::string_view(buffer.data(), nRead));
        return QM::DbgChannel::ToHex(sha.Finish());
    }
    catch (const std::exception&)
    {
        return {};
    }
}

// Moves what sFrom holds into sTo: a folder into the folder of its name there (made when
// missing), entry by entry; a file over the file of its name. Both lie in one file system.
void MoveTreeInto(const std::wstring& sFrom, const std::wstring& sTo)
{
    for (const Win::SDirEntry& entry : Win::ListDirectory(sFrom))
    {
        const std::wstring sSource = Win::Path::Join(sFrom, entry.sName);
        const std::wstring sTarget = Win::Path::Join(sTo, entry.sName);
        if (entry.bIsFolder && Win::IsDirectory(sTarget))
            MoveTreeInto(sSource, sTarget);
        else
            Win::RenameFile(sSource, sTarget);
    }
}

// The first path below sTo where the tree of sFrom has a folder and sTo a file or the other way
// round, which the move could not replace; empty when there is none.
std::wstring FirstKindConflict(const std::wstring& sFrom, const std::wstring& sTo)
{
    for (const Win::SDirEntry& entry : Win::ListDirectory(sFrom))
    {
        const std::wstring sTarget = Win::Path::Join(sTo, entry.sName);
        if (!Win::EntryExists(sTarget))
            continue;
        const bool bTargetFolder = Win::IsDirectory(sTarget) && !Win::IsSymbolicLink(sTarget);
        if (entry.bIsFolder != bTargetFolder)
            return sTarget;
        if (entry.bIsFolder)
            if (std::wstring sConflict = FirstKindConflict(Win::Path::Join(sFrom, entry.sName), sTarget);
                !sConflict.empty())
                return sConflict;
    }
    return {};
}

// A folder of its own inside the target, where a release is unpacked and checked before any of
// it reaches the target.
std::wstring MakeStagingFolder(const std::wstring& sTarget)
{
    Win::CreateFolder(sTarget, true);
    const std::wstring sStaging =
        Win::Path::Join(sTarget, L".qm-unpack-" + RandomToken(L"abcdefghijklmnopqrstuvwxyz0123456789", 12));
    Win::CreateFolder(sStaging, false, 0700);
    return sStaging;
}

// A layout entry: a file at that path, or with a trailing "/" a folder whose names are found
// ignoring case (a framework that spelled its library folder differently between releases).
bool HasLayoutEntry(const std::wstring& sRoot, const std::wstring& sEntry)
{
    if (sEntry.empty() || sEntry.back() != L'/')
        return Win::IsFile(Win::Path::Join(sRoot, sEntry));
    auto folded = [](std::wstring s)
    {
        for (wchar_t& c : s)
            if (c >= L'A' && c <= L'Z')
                c = wchar_t(c - L'A' + L'a');
        return s;
    };
    std::wstring sAt = sRoot;
    std::size_t nStart = 0;
    while (nStart < sEntry.size())
    {
        const std::size_t nEnd = sEntry.find(L'/', nStart);
        const std::wstring sName = sEntry.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        if (sName.empty())
            continue;
        std::wstring sFound;
        try
        {
            for (const Win::SDirEntry& entry : Win::ListDirectory(sAt))
                if (entry.bIsFolder && folded(entry.sName) == folded(sName))
                {
                    sFound = entry.sName;
                    if (entry.sName == sName)
                        break;
                }
        }
        catch (const std::exception&)
        {
            return false;
        }
        if (sFound.empty())
            return false;
        sAt = Win::Path::Join(sAt, sFound);
    }
    return true;
}

void RemoveQuietly(const std::wstring& sFolder)
{
    try
    {
        if (Win::EntryExists(sFolder))
            Win::RemoveFolder(sFolder, true);
    }
    catch (const std::exception&)
    {
    }
}

class CReleasesReader final : public QM::XML::IXmlElementHandler
{
public:
    explicit CReleasesReader(KnownReleases& known) : m_known(known) {}
    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override
    {
        if (element.m_sName != L"release")
            return nullptr;
        const std::string sHash = HashText(Win::ToUtf8(element.GetAttribute(L"sha256")));
        if (!sHash.empty())
            m_known[{element.GetAttribute(L"name"), element.GetAttribute(L"version")}] = sHash;
        return nullptr;
    }
    void OnElementEnd(const QM::XML::SXmlElement&) override {}
    void Release() override {}

private:
    KnownReleases& m_known;
};

} // namespace

KnownReleases ReadKnownReleases(const std::wstring& sFile, const std::wstring& sCaption)
{
    KnownReleases known;
    CReleasesReader reader(known);
    LoadTable(sFile, &reader, sCaption);
    return known;
}

bool FolderIsEmptyFor(const std::wstring& sFolder, const std::wstring& sAllowedName)
{
    Win::CFolderReader reader(sFolder);
    Win::SFolderItem item;
    while (reader.Next(item))
        if (sAllowedName.empty() || item.sName != sAllowedName)
            return false;
    return true;
}

bool ConfirmUnpackInto(const SUnpackPlan& plan, const std::wstring& sPluginName, Win::CWnd* pParent)
{
    return FolderIsEmptyFor(plan.sTarget, plan.sProjectFile) ||
           Win::MessageBox(
               pParent,
               L"The folder " + plan.sTarget +
                   L" is not empty. Unpack the release into it and replace files of the same names?",
               sPluginName, Win::MB_YESNO | Win::MB_ICONQUESTION) == Win::IDYES;
}

FArchiveSource IndexArchiveSource(QM::SDK::IApplication* pApp, std::wstring sElement, std::uint64_t nBarBytes,
                                  std::shared_ptr<std::string> pSeenSha256)
{
    return [pApp, sElement = std::move(sElement), nBarBytes,
            pSeenSha256 = std::move(pSeenSha256)](std::wstring& sWhy) -> std::optional<SArchiveOffer>
    {
        const CFrameworksIndex index = CFrameworksIndex::Fetch(pApp);
        if (index.IsEmpty())
        {
            sWhy = L"No verified download index to take " + sElement + L" from";
            return std::nullopt;
        }
        const SPackageInfo info = index.Lookup(sElement);
        if (info.sLink.empty())
        {
            sWhy = L"The download index has no " + sElement;
            return std::nullopt;
        }
        SArchiveOffer offer;
        offer.sUrl = index.PackageUrl(info.sLink, &sWhy);
        if (offer.sUrl.empty())
            return std::nullopt;
        offer.sSha256 = info.sSha256;
        offer.nSize = info.nSize;
        offer.nBarSize = info.nSize >= 1 ? info.nSize : nBarBytes;
        if (pSeenSha256)
            *pSeenSha256 = HashText(info.sSha256);
        return offer;
    };
}

CPackageAcquirer::CPackageAcquirer(QM::SDK::IApplication* pApp, std::wstring sPluginName, std::wstring sPackage,
                                   std::wstring sVersion, KnownReleases known)
    : m_pApp(pApp), m_sPluginName(std::move(sPluginName)), m_sPackage(std::move(sPackage)),
      m_sVersion(std::move(sVersion)), m_known(std::move(known))
{
}

std::wstring CPackageAcquirer::KeptArchive(const std::string& sSha256, const std::wstring& sVersion) const
{
    const std::wstring sKept = Win::Path::Join(StateFolder(m_sPluginName), L"kept");
    Win::CreateFolder(sKept, false, 0700);
    return Win::Path::Join(sKept, m_sPackage + L"-" + (sVersion.empty() ? m_sVersion : sVersion) + L"-" +
                                      Win::FromUtf8(sSha256) + m_sSuffix);
}

SAcquireResult CPackageAcquirer::Acquire(const std::vector<FArchiveSource>& aSources, const SUnpackPlan& plan,
                                         const std::wstring& sDownloadCaption, Win::CWnd* pParent,
                                         const SOnWorker* pWorker) const
{
    SAcquireResult result;
    const bool bMayUnpack = plan.bConfirmed || (pWorker ? FolderIsEmptyFor(plan.sTarget, plan.sProjectFile)
                                                        : ConfirmUnpackInto(plan, m_sPluginName, pParent));
    const auto stopped = [pWorker] { return pWorker && pWorker->pStop && pWorker->pStop->IsSet(); };
    if (!bMayUnpack)
    {
        result.aWarnings.push_back(L"The folder " + plan.sTarget + L" is not empty; nothing was unpacked into it");
        return result;
    }
    for (std::size_t n = 0; n < aSources.size(); ++n)
    {
        std::wstring sWhy;
        const std::optional<SArchiveOffer> offer = aSources[n] ? aSources[n](sWhy) : std::nullopt;
        if (!offer)
        {
            if (!sWhy.empty())
                result.aWarnings.push_back(sWhy);
            continue;
        }
        // A version name that could leave the kept folder is none.
        const bool bOwnVersion = offer->sVersion.empty() || offer->sVersion.find_first_of(L"/\\") != std::wstring::npos;
        const std::wstring sVersion = bOwnVersion ? m_sVersion : offer->sVersion;
        std::string sSha256 = HashText(offer->sSha256);
        if (const auto known = m_known.find({m_sPackage, sVersion}); sSha256.empty() && known != m_known.end())
            sSha256 = known->second;
        if (sSha256.empty())
        {
            result.aWarnings.push_back(L"No checksum for " + m_sPackage + L" " + sVersion);
            continue;
        }
        const std::wstring sKept = KeptArchive(sSha256, sVersion);
        // A kept archive serves only when it still is what its name says.
        const bool bFromKept = Win::IsFile(sKept) && FileSha256(sKept) == sSha256;
        if (!bFromKept)
        {
            Win::SFetchResult fetched;
            if (pWorker)
            {
                pWorker->reports.fnStep(sDownloadCaption, offer->nSize > 0 ? offer->nSize : offer->nBarSize);
                fetched = DownloadFile(offer->sUrl, sKept, offer->nSize, sSha256, pWorker->pStop,
                                       pWorker->reports.fnProgress);
            }
            else
                fetched = DownloadWithProgress(m_pApp, offer->sUrl, sKept, sDownloadCaption, offer->nSize,
                                               sSha256, pParent, offer->nBarSize);
            if (fetched.eError == Win::EFetchError::Stopped || stopped())
            {
                // Cancel ends the acquisition: it is no reason to try the next source.
                result.bStopped = true;
                result.aWarnings.push_back(fetched.sMessage);
                return result;
            }
            if (!fetched.Ok())
            {
                result.aWarnings.push_back(fetched.sMessage);
                continue;
            }
            Win::MakePrivateFile(sKept);
        }
        if (plan.fnUnpack)
        {
            SUnpackResult unpack;
            std::wstring sWhy;
            const EUnpackVerdict verdict = plan.fnUnpack(sKept, unpack, sWhy);
            if (unpack.bStopped || stopped())
            {
                result.bStopped = true;
                result.unpack = std::move(unpack);
                return result;
            }
            if (verdict == EUnpackVerdict::Done)
            {
                result.bOk = true;
                result.nSource = static_cast<int>(n);
                result.bFromKept = bFromKept;
                result.unpack = std::move(unpack);
                return result;
            }
            if (!sWhy.empty())
                result.aWarnings.push_back(sWhy);
            if (verdict == EUnpackVerdict::Failed)
            {
                result.unpack = std::move(unpack);
                return result;
            }
            if (verdict == EUnpackVerdict::NotARelease)
                try
                {
                    Win::RemoveFile(sKept);
                }
                catch (const std::exception&)
                {
                }
            continue;
        }
        // Unpacked aside and checked there: a release that fails, or lacks its layout, leaves
        // nothing in the site, and what the site held stays as it was.
        std::wstring sStaging;
        try
        {
            sStaging = MakeStagingFolder(plan.sTarget);
        }
        catch (const std::exception& error)
        {
            result.aWarnings.push_back(plan.sTarget + L": " + Win::FromUtf8(error.what()));
            return result;
        }
        SUnpackResult unpack;
        if (pWorker)
        {
            pWorker->reports.fnStep(plan.sCaption, 0);
            unpack = UnzipArchive(sKept, sStaging, plan.bStrip, plan.sSubPath, {}, pWorker->pStop,
                                  pWorker->reports.fnProgress);
        }
        else
            unpack = UnzipWithProgress(m_pApp, sKept, sStaging, plan.bStrip, plan.sSubPath, plan.sCaption,
                                       pParent);
        if (unpack.bStopped || stopped())
        {
            RemoveQuietly(sStaging);
            result.bStopped = true;
            result.unpack = std::move(unpack);
            return result;
        }
        if (!unpack.bOk)
        {
            RemoveQuietly(sStaging);
            result.aWarnings.push_back(sKept + L": " + unpack.sFailedEntry + L": " + unpack.sReason);
            continue;
        }
        std::wstring sMissing;
        for (const std::wstring& sPath : plan.aLayout)
            if (!HasLayoutEntry(sStaging, sPath))
                sMissing += (sMissing.empty() ? L"" : L", ") + sPath;
        if (!sMissing.empty())
        {
            // Not a release of this package whatever its source vouched for: it is not kept for
            // another site, and the next source may have the real one.
            RemoveQuietly(sStaging);
            try
            {
                Win::RemoveFile(sKept);
            }
            catch (const std::exception&)
            {
            }
            result.aWarnings.push_back(L"The release of " + offer->sUrl + L" lacks " + sMissing);
            continue;
        }
        try
        {
            // Judged whole before anything moves, so that a site is never left half replaced.
            if (const std::wstring sConflict = FirstKindConflict(sStaging, plan.sTarget); !sConflict.empty())
            {
                RemoveQuietly(sStaging);
                result.aWarnings.push_back(L"The release cannot replace " + sConflict +
                                           L": a file and a folder of the same name");
                result.unpack = std::move(unpack);
                return result;
            }
            MoveTreeInto(sStaging, plan.sTarget);
            Win::RemoveFolder(sStaging, true);
        }
        catch (const std::exception& error)
        {
            RemoveQuietly(sStaging);
            result.aWarnings.push_back(plan.sTarget + L": " + Win::FromUtf8(error.what()));
            result.unpack = std::move(unpack);
            return result;
        }
        result.bOk = true;
        result.nSource = static_cast<int>(n);
        result.bFromKept = bFromKept;
        result.unpack = std::move(unpack);
        return result;
    }
    return result;
}

} // namespace QM::PluginKit
