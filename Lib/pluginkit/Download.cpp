#include "Lib/pluginkit/Download.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/dbgchannel/Hmac.h"
#include "Lib/pluginkit/HostSetting.h"
#include "Lib/pluginkit/ProgressWindow.h"
#include "Lib/xml/XmlParser.h"
#include "Logger/Logger.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Path.h"

#include <charconv>
#include <regex>

namespace QM::PluginKit
{

namespace
{

constexpr const wchar_t* kDrupalSection = L"Plugins\\Drupal";
constexpr const wchar_t* kTrustedKeys = L"Plugins/trusted-keys";
// An index or a release page is a small text.
constexpr std::uint64_t kPageBound = 4u << 20;

std::string_view Trimmed(std::string_view s)
{
    const std::size_t nFirst = s.find_first_not_of(" \t\r\n");
    if (nFirst == std::string_view::npos)
        return {};
    return s.substr(nFirst, s.find_last_not_of(" \t\r\n") - nFirst + 1);
}

// 64 hexadecimal digits, lowered; empty for anything else.
std::string Sha256Text(std::wstring_view s)
{
    if (s.size() != 64)
        return {};
    const std::optional<std::string> bytes = QM::DbgChannel::FromHex(Win::ToUtf8(s));
    return bytes ? QM::DbgChannel::ToHex(*bytes) : std::string();
}

std::uint64_t SizeOf(const std::wstring& s)
{
    const std::string narrow = Win::ToUtf8(s);
    std::uint64_t n = 0;
    const auto [pEnd, ec] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), n);
    return ec == std::errc() && pEnd == narrow.data() + narrow.size() ? n : 0;
}

std::wstring Lower(std::wstring s)
{
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    return s;
}

std::string EscapeForRegex(const std::string& s)
{
    std::string out;
    for (char c : s)
    {
        if (std::string_view("\\^$.|?*+()[]{}/").find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

void Log(const std::wstring& sText)
{
    QM::Log::CMessageWriter(__FILE__, __LINE__, sText);
}

std::wstring FileNameOf(const std::wstring& sAddress)
{
    std::wstring s = sAddress.substr(0, sAddress.find_first_of(L"?#"));
    const std::size_t nSep = s.rfind(L'/');
    return nSep == std::wstring::npos ? s : s.substr(nSep + 1);
}

Win::SFetchResult Refused(Win::EFetchError e, std::wstring sMessage)
{
    Win::SFetchResult result;
    result.eError = e;
    result.sMessage = std::move(sMessage);
    return result;
}

SSiteAddress Site(QM::SDK::IApplication* pApp, const wchar_t* pszName, const wchar_t* pszDefault)
{
    return ReadHostSetting(pApp, kDrupalSection, pszName, pszDefault, L"Drupal");
}

std::wstring Base(const SSiteAddress& site)
{
    return site.sScheme + L"://" + site.HostAndPort();
}

} // namespace

std::vector<std::string> ReadTrustedKeys(const std::wstring& sFile)
{
    std::vector<std::string> aKeys;
    std::string text;
    try
    {
        text = Win::ReadWholeFile(sFile);
    }
    catch (const std::exception&)
    {
        return aKeys;
    }
    std::size_t nLine = 0;
    for (std::size_t nStart = 0; nStart <= text.size();)
    {
        std::size_t nEnd = text.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = text.size();
        ++nLine;
        std::string_view line = std::string_view(text).substr(nStart, nEnd - nStart);
        line = Trimmed(line.substr(0, line.find('#')));
        nStart = nEnd + 1;
        if (line.empty())
            continue;
        std::optional<std::string> key = line.size() == 64 ? QM::DbgChannel::FromHex(line) : std::nullopt;
        if (key)
            aKeys.push_back(std::move(*key));
        else
            Log(L"The trusted keys of " + sFile + L": line " + std::to_wstring(nLine) +
                L" is no key of 64 hexadecimal digits and is left out");
    }
    return aKeys;
}

std::vector<std::wstring> TrustedKeysFiles(QM::SDK::IApplication* pApp)
{
    std::vector<std::wstring> aFiles;
    if (pApp)
        aFiles.push_back(Win::Path::Join(pApp->GetProgramFolder(), kTrustedKeys));
    const std::wstring sUser = Win::GetUserDataFolder();
    if (!sUser.empty())
        aFiles.push_back(Win::Path::Join(sUser, kTrustedKeys));
    return aFiles;
}

std::vector<std::string> TrustedIndexKeys(QM::SDK::IApplication* pApp)
{
    std::vector<std::string> aKeys;
    for (const std::wstring& sFile : TrustedKeysFiles(pApp))
        for (std::string& key : ReadTrustedKeys(sFile))
            aKeys.push_back(std::move(key));
    return aKeys;
}

bool IsSignedByOneOf(const std::string& bytes, const std::string& sSignature, const std::vector<std::string>& aKeys)
{
    std::optional<std::string> signature;
    if (sSignature.size() == 64)
        signature = sSignature;
    else
        signature = QM::DbgChannel::FromHex(Trimmed(sSignature));
    if (!signature || signature->size() != 64)
        return false;
    for (const std::string& key : aKeys)
        if (Win::VerifySignature(bytes, *signature, key))
            return true;
    return false;
}

bool IsFetchableIndexUrl(const std::wstring& sValue)
{
    Win::Path::SUrlParts parts;
    if (!Win::Path::ParseUrl(sValue, parts) || parts.bHasUserInfo || parts.sHost.empty())
        return false;
    const std::wstring sScheme = Lower(parts.sScheme);
    return sScheme == L"https" || (sScheme == L"http" && IsLoopbackHost(parts.sHost));
}

std::wstring GetFrameworksIndexUrl(QM::SDK::IApplication* pApp)
{
    QM::SDK::IQMRegistryManager* pStore = pApp ? pApp->GetRegistryManager() : nullptr;
    const std::wstring sValue = pStore ? pStore->ReadString(kFrameworksSection, kIndexUrlSetting) : std::wstring();
    if (sValue.empty())
        return {};
    if (IsFetchableIndexUrl(sValue))
        return sValue;
    // The value is left out of the line: a refused one may hold a password.
    Log(std::wstring(L"The setting ") + kFrameworksSection +
        L"\\IndexUrl is refused: it is no https address (nor http to this machine) without user information");
    return {};
}

std::optional<std::string> FetchVerifiedIndex(const std::wstring& sIndexUrl, const std::vector<std::string>& aKeys,
                                              std::wstring* pWhy)
{
    auto fail = [pWhy](std::wstring sWhy) -> std::optional<std::string>
    {
        if (pWhy)
            *pWhy = std::move(sWhy);
        return std::nullopt;
    };
    if (aKeys.empty())
        return fail(L"No key to check the frameworks' index with is listed (Plugins/trusted-keys)");
    Win::SFetch request;
    request.sUrl = sIndexUrl;
    request.nMaxBytes = kPageBound;
    request.nTotalTimeoutMs = 60000;
    Win::SFetchResult index = Win::Fetch(request);
    if (!index.Ok())
        return fail(index.sMessage);
    request.sUrl = sIndexUrl + L".sig";
    request.nMaxBytes = 1024;
    const Win::SFetchResult signature = Win::Fetch(request);
    if (!signature.Ok())
        return fail(signature.sMessage);
    if (!IsSignedByOneOf(index.text, signature.text, aKeys))
        return fail(L"The frameworks' index is not signed by a trusted key: " + sIndexUrl);
    return std::move(index.text);
}

namespace
{

// The setting's index, verified, with its address; nothing (a log line says why) without one.
std::optional<std::string> FetchSettingsIndex(QM::SDK::IApplication* pApp, std::wstring& sUrl)
{
    sUrl = GetFrameworksIndexUrl(pApp);
    if (sUrl.empty())
        return std::nullopt;
    std::wstring sWhy;
    std::optional<std::string> bytes = FetchVerifiedIndex(sUrl, TrustedIndexKeys(pApp), &sWhy);
    if (!bytes)
        Log(sWhy);
    return bytes;
}

} // namespace

std::wstring FetchFrameworksIndex(QM::SDK::IApplication* pApp)
{
    std::wstring sUrl;
    const std::optional<std::string> bytes = FetchSettingsIndex(pApp, sUrl);
    return bytes ? Win::FromUtf8(*bytes) : std::wstring();
}

// CFrameworksIndex ------------------------------------------------------------------------------

CFrameworksIndex::CFrameworksIndex() = default;
CFrameworksIndex::~CFrameworksIndex() = default;
CFrameworksIndex::CFrameworksIndex(CFrameworksIndex&&) noexcept = default;
CFrameworksIndex& CFrameworksIndex::operator=(CFrameworksIndex&&) noexcept = default;

CFrameworksIndex::CFrameworksIndex(const std::string& bytes, std::wstring sIndexUrl) : m_sUrl(std::move(sIndexUrl))
{
    auto pDoc = std::make_unique<QM::XML::CXmlParser>();
    try
    {
        pDoc->LoadBytes(bytes);
        if (!pDoc->GetNodeXml(L"/root").empty())
            m_pDoc = std::move(pDoc);
    }
    catch (const QM::XML::CXmlError&)
    {
    }
}

CFrameworksIndex CFrameworksIndex::Fetch(QM::SDK::IApplication* pApp)
{
    std::wstring sUrl;
    const std::optional<std::string> bytes = FetchSettingsIndex(pApp, sUrl);
    return bytes ? CFrameworksIndex(*bytes, sUrl) : CFrameworksIndex();
}

SPackageInfo CFrameworksIndex::Lookup(const std::wstring& sElement) const
{
    SPackageInfo info;
    if (!m_pDoc || sElement.empty())
        return info;
    for (wchar_t c : sElement)
        if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_'))
            return info;
    const std::wstring sPath = L"/root/" + sElement + L"/@";
    try
    {
        info.sLink = m_pDoc->GetNodeText(sPath + L"link");
        info.nSize = SizeOf(m_pDoc->GetNodeText(sPath + L"size"));
        info.sSha256 = Sha256Text(m_pDoc->GetNodeText(sPath + L"sha256"));
        info.sDevelopLink = m_pDoc->GetNodeText(sPath + L"developlink");
        info.sDevelopSha256 = Sha256Text(m_pDoc->GetNodeText(sPath + L"developsha256"));
    }
    catch (const QM::XML::CXmlError&)
    {
        return {};
    }
    return info;
}

std::wstring CFrameworksIndex::GetFrameworksFolderUrl() const
{
    const std::size_t nSep = m_sUrl.rfind(L'/');
    return nSep == std::wstring::npos ? std::wstring() : m_sUrl.substr(0, nSep + 1);
}

std::wstring CFrameworksIndex::PackageUrl(const std::wstring& sLink, std::wstring* pWhy) const
{
    auto refuse = [&](const wchar_t* pszWhy)
    {
        if (pWhy)
            *pWhy = L"The index's link \"" + sLink + L"\" is refused: " + pszWhy;
        return std::wstring();
    };
    if (sLink.empty())
        return refuse(L"it is empty");
    if (sLink.front() == L'/')
        return refuse(L"it is no relative path");
    for (wchar_t c : sLink)
        if (c < 0x20 || c == 0x7f || c == L'\\' || c == L' ')
            return refuse(L"it holds a character no link has");
    const std::size_t nColon = sLink.find(L':');
    if (nColon != std::wstring::npos && nColon < sLink.find(L'/'))
        return refuse(L"it names a scheme");
    for (std::size_t nStart = 0; nStart <= sLink.size();)
    {
        std::size_t nEnd = sLink.find(L'/', nStart);
        if (nEnd == std::wstring::npos)
            nEnd = sLink.size();
        if (sLink.compare(nStart, nEnd - nStart, L"..") == 0)
            return refuse(L"it leaves the index's folder");
        nStart = nEnd + 1;
    }
    const std::wstring sFolder = GetFrameworksFolderUrl();
    if (sFolder.empty())
        return refuse(L"the index has no address");
    return sFolder + sLink;
}

// CReleasePageLookup ----------------------------------------------------------------------------

CReleasePageLookup::CReleasePageLookup(std::wstring sPageUrl, std::string sLinkPattern, std::string sHashPattern,
                                       std::wstring sAllowedHost, int nAllowedPort)
    : m_sPageUrl(std::move(sPageUrl)), m_sLinkPattern(std::move(sLinkPattern)), m_sHashPattern(std::move(sHashPattern)),
      m_sAllowedHost(std::move(sAllowedHost)), m_nAllowedPort(nAllowedPort)
{
}

std::optional<CReleasePageLookup::SFound> CReleasePageLookup::Find(FRewrite fnRewrite,
                                                                    const std::wstring& sFileServerUrl,
                                                                    std::wstring* pWhy) const
{
    Win::Path::SUrlParts parts;
    if (!Win::Path::ParseUrl(m_sPageUrl, parts) || Lower(parts.sScheme) != L"https")
    {
        if (pWhy)
            *pWhy = L"A release page is read over https only: " + m_sPageUrl;
        return std::nullopt;
    }
    Win::SFetch request;
    request.sUrl = m_sPageUrl;
    request.nMaxBytes = kPageBound;
    request.nTotalTimeoutMs = 60000;
    const Win::SFetchResult page = Win::Fetch(request);
    if (!page.Ok())
    {
        if (pWhy)
            *pWhy = page.sMessage;
        return std::nullopt;
    }
    return FindInPage(page.text, fnRewrite, sFileServerUrl, pWhy);
}

std::optional<CReleasePageLookup::SFound> CReleasePageLookup::FindInPage(const std::string& sPage, FRewrite fnRewrite,
                                                                          const std::wstring& sFileServerUrl,
                                                                          std::wstring* pWhy) const
{
    auto skip = [&](std::wstring sWhy) -> std::optional<SFound>
    {
        if (pWhy)
            *pWhy = std::move(sWhy) + L": " + m_sPageUrl;
        return std::nullopt;
    };
    std::smatch link, hash;
    try
    {
        const std::regex linkPattern(m_sLinkPattern);
        if (!std::regex_search(sPage, link, linkPattern) || link.size() < 2)
            return skip(L"The release page names no archive");
        const std::regex hashPattern(m_sHashPattern, std::regex::icase);
        if (!std::regex_search(link[0].second, sPage.end(), hash, hashPattern) || hash.size() < 2)
            return skip(L"The release page gives no SHA-256 for its archive");
    }
    catch (const std::regex_error&)
    {
        return skip(L"The release page's patterns are no regular expressions");
    }
    SFound found;
    found.sArchiveUrl = Win::FromUtf8(link[1].str());
    if (fnRewrite)
        found.sArchiveUrl = fnRewrite(found.sArchiveUrl, sFileServerUrl);
    found.sSha256 = Sha256Text(Win::FromUtf8(hash[1].str()));
    if (found.sSha256.empty())
        return skip(L"The release page's SHA-256 is no hash");
    Win::Path::SUrlParts parts;
    if (!Win::Path::ParseUrl(found.sArchiveUrl, parts) || Lower(parts.sScheme) != L"https" || parts.bHasUserInfo ||
        Lower(parts.sHost) != Lower(m_sAllowedHost) || parts.nPort != m_nAllowedPort)
        return skip(L"The release page's archive is not on the file server over https (" + found.sArchiveUrl + L")");
    return found;
}

std::wstring Drupal8ArchiveOfReleaseLink(const std::wstring& sLink, const std::wstring& sFileServerUrl)
{
    const std::wstring sMark = L"/releases/";
    const std::size_t nMark = sLink.find(sMark);
    if (nMark == std::wstring::npos)
        return {};
    std::wstring sVersion = sLink.substr(nMark + sMark.size());
    for (wchar_t& c : sVersion)
        if (c == L'-')
            c = L'.';
    return sFileServerUrl + L"/files/projects/drupal-" + sVersion + L".zip";
}

std::optional<CReleasePageLookup::SFound> FindDrupal8ReleaseUrl(QM::SDK::IApplication* pApp)
{
    const SSiteAddress cms = Site(pApp, L"CmsSite", L"https://www.drupal.org");
    const SSiteAddress files = Site(pApp, L"FileServer", L"https://ftp.drupal.org");
    const std::wstring sPage = Base(cms) + L"/project/drupal";
    const std::string sLinkPattern = "<a href=\"(" + EscapeForRegex(Win::ToUtf8(sPage)) + "/releases/8[^\"]*)\">";
    const std::string sHashPattern = R"(SHA-?256[^0-9a-f<]*(?:<[^>]*>\s*)*([0-9a-f]{64}))";
    CReleasePageLookup lookup(sPage, sLinkPattern, sHashPattern, files.sHost, files.nPort);
    std::wstring sWhy;
    std::optional<CReleasePageLookup::SFound> found = lookup.Find(&Drupal8ArchiveOfReleaseLink, Base(files), &sWhy);
    if (!found)
        Log(sWhy);
    return found;
}

std::wstring GetDrupal7FallbackUrl(QM::SDK::IApplication* pApp)
{
    return Base(Site(pApp, L"FileServer", L"https://ftp.drupal.org")) + L"/files/projects/drupal-7.41.zip";
}

// Downloads -------------------------------------------------------------------------------------

Win::SFetchResult DownloadFile(const std::wstring& sAddress, const std::wstring& sPath, std::uint64_t nExpectedSize,
                               const std::string& sSha256, const Win::CStopFlag* pStop,
                               std::function<void(std::uint64_t, std::uint64_t)> fnProgress)
{
    if (Sha256Text(Win::FromUtf8(sSha256)).empty())
        return Refused(Win::EFetchError::Hash, L"No checksum for " + FileNameOf(sAddress));
    Win::SFetch request;
    request.sUrl = sAddress;
    request.sTargetPath = sPath;
    request.nExpectedSize = nExpectedSize;
    request.sExpectedSha256 = sSha256;
    request.pStop = pStop;
    request.fnProgress = std::move(fnProgress);
    return Win::Fetch(request);
}

Win::SFetchResult DownloadWithProgress(QM::SDK::IApplication* pApp, const std::wstring& sAddress,
                                       const std::wstring& sPath, const std::wstring& sCaption,
                                       std::uint64_t nExpectedSize, const std::string& sSha256, Win::CWnd* pParent,
                                       std::uint64_t nBarSize)
{
    if (Sha256Text(Win::FromUtf8(sSha256)).empty())
        return Refused(Win::EFetchError::Hash, L"No checksum for " + FileNameOf(sAddress));
    Win::SFetchResult result;
    if (!RunWithProgressWindow(pApp, sCaption, nExpectedSize > 0 ? nExpectedSize : nBarSize, pParent,
                               [&](const Win::CStopFlag& stop, const FProgress& fnProgress)
                               { result = DownloadFile(sAddress, sPath, nExpectedSize, sSha256, &stop, fnProgress); }))
        return Refused(Win::EFetchError::Network, L"The download has no worker to run on: " + sAddress);
    return result;
}

} // namespace QM::PluginKit
