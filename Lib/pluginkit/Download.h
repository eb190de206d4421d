#pragma once
// What the framework plug-ins fetch to create a site: the frameworks' download index (ours: each
// package with its SHA-256, the whole file signed with Ed25519 by a key the program trusts), the
// release pages of a CMS read for the newest archive (accepted only over https from the CMS's
// file server, with a hash published on the same page), and the download of an archive with the
// progress window. Nothing fetched takes its name, is unpacked or run before its hash is right.
//
// Where the hosts come from (settings, each https; plain http only for this machine):
//   "Plugins\Frameworks" "IndexUrl": the index's full address, shared by every plug-in; none by
//     default, so that until a packager or the user names one (and lists the key that signs it)
//     no index is fetched;
//   "Plugins\Drupal" "CmsSite" (default www.drupal.org) and "FileServer" (ftp.drupal.org).
// The keys the index may be signed with are listed, one 64-digit hexadecimal public key a line
// ("#" starts a comment), in Plugins/trusted-keys of the program folder (the packager's, read-only
// when installed) and of the per-user data folder (the user's). No key is built in.

#include "Win/Net/Fetch.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
namespace QM::XML
{
class CXmlParser;
}
namespace Win
{
class CWnd;
}

namespace QM::PluginKit
{

// One package of the index; empty texts and 0 where the index says nothing usable.
struct SPackageInfo
{
    std::wstring sLink;
    std::uint64_t nSize = 0;
    // 64 lower-case hexadecimal digits, or empty.
    std::string sSha256;
    std::wstring sDevelopLink;
    std::string sDevelopSha256;
};

// The public keys (32 bytes each) listed in a trusted-keys file; lines that are no key are left
// out (a log line names the file and the line). Nothing when the file cannot be read.
std::vector<std::string> ReadTrustedKeys(const std::wstring& sFile);
// The trusted-keys files, the program folder's first, then the user's (when there is a per-user
// data folder).
std::vector<std::wstring> TrustedKeysFiles(QM::SDK::IApplication* pApp);
// The keys of those files.
std::vector<std::string> TrustedIndexKeys(QM::SDK::IApplication* pApp);
// Whether the detached signature (64 bytes, or their 128 hexadecimal digits with white space
// around them) is one of the bytes by one of the keys.
bool IsSignedByOneOf(const std::string& bytes, const std::string& sSignature, const std::vector<std::string>& aKeys);

// The settings key and value name of the index's address.
inline constexpr const wchar_t* kFrameworksSection = L"Plugins\\Frameworks";
inline constexpr const wchar_t* kIndexUrlSetting = L"IndexUrl";
// Whether a value of the setting "Plugins\Frameworks" "IndexUrl" is an address to fetch from: https
// (or http to this machine) with a host and without user information.
bool IsFetchableIndexUrl(const std::wstring& sValue);
// The setting "Plugins\Frameworks" "IndexUrl" when it is an address to fetch from; empty (with a
// log line when it is set but refused) otherwise.
std::wstring GetFrameworksIndexUrl(QM::SDK::IApplication* pApp);

// The index at sIndexUrl, fetched with its signature beside it (sIndexUrl + ".sig") and verified
// against the keys: its bytes, or nothing (the reason in *pWhy) when either cannot be had or the
// signature is no good.
std::optional<std::string> FetchVerifiedIndex(const std::wstring& sIndexUrl, const std::vector<std::string>& aKeys,
                                              std::wstring* pWhy = nullptr);
// The verified index of the setting's address, decoded whole as UTF-8; empty when there is none.
std::wstring FetchFrameworksIndex(QM::SDK::IApplication* pApp);

// A verified index, read once for a creation run.
class CFrameworksIndex
{
public:
    CFrameworksIndex();
    // The bytes of a verified index and the address it came from; bytes that are no XML make an
    // empty index.
    CFrameworksIndex(const std::string& bytes, std::wstring sIndexUrl);
    ~CFrameworksIndex();
    CFrameworksIndex(CFrameworksIndex&&) noexcept;
    CFrameworksIndex& operator=(CFrameworksIndex&&) noexcept;

    // The setting's index, fetched and verified; empty when there is none.
    static CFrameworksIndex Fetch(QM::SDK::IApplication* pApp);

    bool IsEmpty() const { return !m_pDoc; }
    // The package of the root's child element sElement (a name of letters, digits and "_").
    SPackageInfo Lookup(const std::wstring& sElement) const;
    SPackageInfo LookupDrupal7Package() const { return Lookup(L"drupal7"); }
    SPackageInfo LookupDrupal8Package() const { return Lookup(L"drupal81"); }
    // The index's folder (its address up to its last "/"), to which a package's link is appended.
    std::wstring GetFrameworksFolderUrl() const;
    // The address of a link of this index; empty, with the reason, for a link that is not a plain
    // relative path (empty, absolute, with a scheme, "//", "..", "\\" or a control character).
    std::wstring PackageUrl(const std::wstring& sLink, std::wstring* pWhy = nullptr) const;

private:
    std::unique_ptr<QM::XML::CXmlParser> m_pDoc;
    std::wstring m_sUrl;
};

// A release page read for an archive's address and its hash: the page (https) is fetched, the
// first match of the link pattern (its first group) gives the address, which must be https on the
// allowed host; the first match of the hash pattern (its first group, 64 hexadecimal digits) after
// the link gives the SHA-256. Without both the source is skipped (the caller goes on to the index).
class CReleasePageLookup
{
public:
    struct SFound
    {
        std::wstring sArchiveUrl;
        std::string sSha256;
    };
    // Turns the link's text into the archive's address (a CMS's rule); the identity when empty.
    using FRewrite = std::wstring (*)(const std::wstring& sLink, const std::wstring& sFileServerUrl);

    CReleasePageLookup(std::wstring sPageUrl, std::string sLinkPattern, std::string sHashPattern,
                       std::wstring sAllowedHost, int nAllowedPort = -1);

    // Fetches the page and reads it.
    std::optional<SFound> Find(FRewrite fnRewrite = nullptr, const std::wstring& sFileServerUrl = {},
                               std::wstring* pWhy = nullptr) const;
    // Reads a page already fetched.
    std::optional<SFound> FindInPage(const std::string& sPage, FRewrite fnRewrite = nullptr,
                                     const std::wstring& sFileServerUrl = {}, std::wstring* pWhy = nullptr) const;

private:
    std::wstring m_sPageUrl;
    std::string m_sLinkPattern;
    std::string m_sHashPattern;
    std::wstring m_sAllowedHost;
    int m_nAllowedPort;
};

// Drupal's rule: a release link "<project page>/releases/8.0.0-rc1" names the archive
// "<file server>/files/projects/drupal-8.0.0.rc1.zip": the version's "-" become "." (the host's
// are kept).
std::wstring Drupal8ArchiveOfReleaseLink(const std::wstring& sLink, const std::wstring& sFileServerUrl);
// The newest Drupal 8 archive of the CMS's project page with its hash; nothing when the page has
// no release link or no hash.
std::optional<CReleasePageLookup::SFound> FindDrupal8ReleaseUrl(QM::SDK::IApplication* pApp);
// The file server's address of the Drupal 7.41 archive.
std::wstring GetDrupal7FallbackUrl(QM::SDK::IApplication* pApp);

// The download of an archive without a window (the progress window's worker, the benchmark):
// refused with "No checksum for <file>" when no SHA-256 is given.
Win::SFetchResult DownloadFile(const std::wstring& sAddress, const std::wstring& sPath, std::uint64_t nExpectedSize,
                               const std::string& sSha256, const Win::CStopFlag* pStop = nullptr,
                               std::function<void(std::uint64_t, std::uint64_t)> fnProgress = {});

// Downloads the archive on a worker of the host's thread manager while the progress window
// (caption, bar, bytes and rate, Cancel) shows, and returns when the transfer has ended: only a
// 2xx answer of the expected size and hash leaves a file at sPath. nBarSize is the bar's total
// while neither the expected size nor the answer gives one (a guess, never checked).
Win::SFetchResult DownloadWithProgress(QM::SDK::IApplication* pApp, const std::wstring& sAddress,
                                       const std::wstring& sPath, const std::wstring& sCaption,
                                       std::uint64_t nExpectedSize, const std::string& sSha256,
                                       Win::CWnd* pParent, std::uint64_t nBarSize = 0);

} // namespace QM::PluginKit
