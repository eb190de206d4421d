// The frameworks' download index and the release pages: an index is taken only with a good
// Ed25519 signature by a listed key (a key pair the test makes), its packages read with their
// 64-bit sizes and hashes, its links only as plain relative paths; a release page gives the first
// archive link on the file server over https with the hash published beside it, Drupal's version
// rewritten without touching its host.

#include "Lib/dbgchannel/Hmac.h"
#include "Lib/pluginkit/Download.h"
#include "Lib/testing/FixtureHttpServer.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"

#include <sodium.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace FrameworksIndexTests
{

using QM::PluginKit::CFrameworksIndex;
using QM::PluginKit::CReleasePageLookup;
using QM::Testing::CFixtureHttpServer;

struct SKeyPair
{
    std::string sPublic;
    std::string sSecret;

    SKeyPair()
    {
        unsigned char pk[crypto_sign_PUBLICKEYBYTES];
        unsigned char sk[crypto_sign_SECRETKEYBYTES];
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(pk, sk);
        sPublic.assign(reinterpret_cast<char*>(pk), sizeof pk);
        sSecret.assign(reinterpret_cast<char*>(sk), sizeof sk);
    }

    std::string Sign(const std::string& message) const
    {
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                             reinterpret_cast<const unsigned char*>(sSecret.data()));
        return std::string(reinterpret_cast<char*>(sig), sizeof sig);
    }
};

const std::string kHash7(64, 'a');
const std::string kHash8 = std::string(32, 'B') + std::string(32, '0');

const std::string kIndex = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n"
                           "  <drupal7 link=\"drupal-7.41.zip\" size=\"3283432\" sha256=\"" + kHash7 + "\"/>\n"
                           "  <drupal81 link=\"drupal-8.1.0.zip\" size=\"5000000000\" sha256=\"" + kHash8 +
                           "\" developlink=\"dev/drupal-8.x-dev.zip\" developsha256=\"" + kHash7 + "\"/>\n"
                           "  <vellum25 link=\"vellum-2.5.zip\" size=\"12abc\" sha256=\"not-a-hash\"/>\n"
                           "</root>\n";

TEST(FrameworksIndexTest, ASignedIndexGivesItsPackagesWithTheirSizesAndHashes)
{
    const SKeyPair key;
    CFixtureHttpServer server(CFixtureHttpServer::ETransport::Tls);
    ASSERT_TRUE(server.IsUp());
    setenv("QM_TEST_CA_FILE", server.CaFile().c_str(), 1);
    server.ServeFile("/download/frameworks/frameworks.xml", kIndex);
    server.ServeFile("/download/frameworks/frameworks.xml.sig", key.Sign(kIndex));
    const std::wstring sUrl = server.Url("/download/frameworks/frameworks.xml");
    std::wstring sWhy;
    const std::optional<std::string> bytes = QM::PluginKit::FetchVerifiedIndex(sUrl, {key.sPublic}, &sWhy);
    ASSERT_TRUE(bytes) << Win::ToUtf8(sWhy);
    const CFrameworksIndex index(*bytes, sUrl);
    ASSERT_FALSE(index.IsEmpty());

    const QM::PluginKit::SPackageInfo d7 = index.LookupDrupal7Package();
    EXPECT_EQ(d7.sLink, L"drupal-7.41.zip");
    EXPECT_EQ(d7.nSize, 3283432u);
    EXPECT_EQ(d7.sSha256, kHash7);
    EXPECT_TRUE(d7.sDevelopLink.empty());
    const QM::PluginKit::SPackageInfo d8 = index.LookupDrupal8Package();
    EXPECT_EQ(d8.sLink, L"drupal-8.1.0.zip");
    EXPECT_EQ(d8.nSize, 5000000000u) << "past 32 bits";
    EXPECT_EQ(d8.sSha256, std::string(32, 'b') + std::string(32, '0')) << "lowered";
    EXPECT_EQ(d8.sDevelopLink, L"dev/drupal-8.x-dev.zip");
    EXPECT_EQ(d8.sDevelopSha256, kHash7);
    const QM::PluginKit::SPackageInfo vellum = index.Lookup(L"vellum25");
    EXPECT_EQ(vellum.sLink, L"vellum-2.5.zip");
    EXPECT_EQ(vellum.nSize, 0u) << "a size that is not a number";
    EXPECT_TRUE(vellum.sSha256.empty()) << "a hash that is no hash";
    for (const wchar_t* pszMissing : {L"smarty", L"root/drupal7", L"drupal7]|//x", L""})
    {
        const QM::PluginKit::SPackageInfo none = index.Lookup(pszMissing);
        EXPECT_TRUE(none.sLink.empty()) << Win::ToUtf8(pszMissing);
        EXPECT_EQ(none.nSize, 0u) << Win::ToUtf8(pszMissing);
    }
    EXPECT_EQ(index.GetFrameworksFolderUrl(), server.Url("/download/frameworks/"));
    EXPECT_EQ(index.PackageUrl(d7.sLink), server.Url("/download/frameworks/drupal-7.41.zip"));
    EXPECT_EQ(index.PackageUrl(d8.sDevelopLink), server.Url("/download/frameworks/dev/drupal-8.x-dev.zip"));

    // An index without drupal81 gives nothing for it.
    const CFrameworksIndex older(
        "<root><drupal7 link=\"drupal-7.41.zip\" size=\"3283432\" sha256=\"" + kHash7 + "\"/></root>", sUrl);
    EXPECT_TRUE(older.LookupDrupal8Package().sLink.empty());
    EXPECT_EQ(older.LookupDrupal8Package().nSize, 0u);
    EXPECT_TRUE(CFrameworksIndex("<root><drupal7", sUrl).IsEmpty()) << "not well-formed";
    unsetenv("QM_TEST_CA_FILE");
}

TEST(FrameworksIndexTest, AnIndexWhoseSignatureFailsIsNoIndex)
{
    const SKeyPair trusted;
    const SKeyPair stranger;
    CFixtureHttpServer server;
    ASSERT_TRUE(server.IsUp());
    std::string changed = kIndex;
    changed[changed.find("3283432")] = '4';
    struct SCase
    {
        const char* szWhat;
        std::string index;
        std::string signature;
        std::vector<std::string> aKeys;
        bool bTaken;
    };
    const SCase aCases[] = {
        {"signed by the trusted key", kIndex, trusted.Sign(kIndex), {trusted.sPublic}, true},
        {"its signature as hexadecimal text", kIndex, QM::DbgChannel::ToHex(trusted.Sign(kIndex)) + "\n", {trusted.sPublic}, true},
        {"one of several keys", kIndex, trusted.Sign(kIndex), {stranger.sPublic, trusted.sPublic}, true},
        {"a changed byte", changed, trusted.Sign(kIndex), {trusted.sPublic}, false},
        {"signed by a key nobody listed", kIndex, stranger.Sign(kIndex), {trusted.sPublic}, false},
        {"no key listed", kIndex, trusted.Sign(kIndex), {}, false},
        {"a signature cut short", kIndex, trusted.Sign(kIndex).substr(0, 63), {trusted.sPublic}, false},
        {"no signature", kIndex, "", {trusted.sPublic}, false},
    };
    int n = 0;
    for (const SCase& c : aCases)
    {
        const std::string sPath = "/f" + std::to_string(++n) + "/frameworks.xml";
        server.ServeFile(sPath, c.index);
        if (!c.signature.empty())
            server.ServeFile(sPath + ".sig", c.signature);
        std::wstring sWhy;
        const std::optional<std::string> bytes =
            QM::PluginKit::FetchVerifiedIndex(server.Url(sPath), c.aKeys, &sWhy);
        EXPECT_EQ(bytes.has_value(), c.bTaken) << c.szWhat;
        if (bytes)
        {
            EXPECT_EQ(*bytes, c.index) << c.szWhat;
        }
        else
        {
            EXPECT_FALSE(sWhy.empty()) << c.szWhat;
        }
    }
}

TEST(FrameworksIndexTest, TheTrustedKeysAreReadFromTheirListAndALinkIsOnlyAPlainRelativePath)
{
    const SKeyPair key;
    QM::Testing::CTempFolder folder("qm_fwindex");
    const std::string sFile = folder.Path() + "/trusted-keys";
    std::ofstream(sFile) << "# the packager's release key\n" << QM::DbgChannel::ToHex(key.sPublic) << "  # added 2026-12-31\n"
                         << "not a key\n\n" << QM::DbgChannel::ToHex(key.sPublic).substr(0, 62) << "\n";
    const std::vector<std::string> aKeys = QM::PluginKit::ReadTrustedKeys(Win::FromUtf8(sFile));
    ASSERT_EQ(aKeys.size(), 1u);
    EXPECT_EQ(aKeys.front(), key.sPublic);
    EXPECT_TRUE(QM::PluginKit::ReadTrustedKeys(Win::FromUtf8(folder.Path() + "/none")).empty());

    const CFrameworksIndex index("<root/>", L"https://get.example.org/download/frameworks/frameworks.xml");
    struct SCase
    {
        const wchar_t* pszLink;
        const wchar_t* pszUrl;
    };
    const SCase aCases[] = {
        {L"drupal-7.41.zip", L"https://get.example.org/download/frameworks/drupal-7.41.zip"},
        {L"old/drupal-6.zip", L"https://get.example.org/download/frameworks/old/drupal-6.zip"},
        {L"../x", L""},
        {L"a/../../x", L""},
        {L"..", L""},
        {L"//host/x", L""},
        {L"/download/x", L""},
        {L"https://other/x", L""},
        {L"javascript:alert(1)", L""},
        {L"a\\..\\x", L""},
        {L"", L""},
    };
    for (const SCase& c : aCases)
    {
        std::wstring sWhy;
        EXPECT_EQ(index.PackageUrl(c.pszLink, &sWhy), c.pszUrl) << Win::ToUtf8(c.pszLink);
        EXPECT_EQ(sWhy.empty(), *c.pszUrl != 0) << Win::ToUtf8(c.pszLink);
    }
}

const char kHashPattern[] = R"(SHA-?256[^0-9a-f<]*(?:<[^>]*>\s*)*([0-9a-f]{64}))";

std::string LinkPattern(const std::string& sPage)
{
    std::string s;
    for (char c : sPage)
    {
        if (std::string_view("\\^$.|?*+()[]{}/").find(c) != std::string_view::npos)
            s += '\\';
        s += c;
    }
    return "<a href=\"(" + s + "/releases/8[^\"]*)\">";
}

TEST(FrameworksIndexTest, AReleasePageGivesItsFirstArchiveOnTheFileServerWithTheHashBesideIt)
{
    const std::string sRc = std::string(64, 'c');
    const std::string sOther = std::string(64, 'd');
    const std::string sPage = "https://my-host/project/drupal";
    const std::string sManyLinks =
        "<ul><li><a href=\"" + sPage + "/releases/8.0.0-rc1\">8.0.0-rc1</a> <dl><dt>SHA-256</dt><dd>" + sRc +
        "</dd></dl></li>\n<li><a href=\"" + sPage + "/releases/8.0.0-beta2\">8.0.0-beta2</a> SHA256: " + sOther +
        "</li></ul>";
    struct SCase
    {
        const char* szWhat;
        std::string sHtml;
        std::wstring sHost;
        std::wstring sArchive;
        std::string sSha256;
    };
    const SCase aCases[] = {
        {"the first of several links", sManyLinks, L"files.my-host",
         L"https://files.my-host/files/projects/drupal-8.0.0.rc1.zip", sRc},
        {"a link to another host", sManyLinks, L"files.other-host", L"", ""},
        {"a page without a hash", "<a href=\"" + sPage + "/releases/8.1.2\">8.1.2</a>", L"files.my-host", L"", ""},
        {"a page without a release link", "<a href=\"" + sPage + "/releases/7.41\">7.41</a> SHA-256: " + sRc,
         L"files.my-host", L"", ""},
    };
    for (const SCase& c : aCases)
    {
        // The file server the setting names is the host the archive must be on.
        const CReleasePageLookup lookup(Win::FromUtf8(sPage), LinkPattern(sPage), kHashPattern, c.sHost);
        std::wstring sWhy;
        const auto found =
            lookup.FindInPage(c.sHtml, &QM::PluginKit::Drupal8ArchiveOfReleaseLink, L"https://files.my-host", &sWhy);
        if (c.sArchive.empty())
        {
            EXPECT_FALSE(found) << c.szWhat;
            EXPECT_FALSE(sWhy.empty()) << c.szWhat;
            continue;
        }
        ASSERT_TRUE(found) << c.szWhat << ": " << Win::ToUtf8(sWhy);
        EXPECT_EQ(found->sArchiveUrl, c.sArchive) << c.szWhat;
        EXPECT_EQ(found->sSha256, c.sSha256) << c.szWhat;
    }
    // A scraper that takes the page's own archive address: only https on the file server.
    const std::string sHash = " sha256: " + sRc;
    const std::pair<std::string, bool> aLinks[] = {
        {"https://files.my-host/get/smarty-4.3.zip", true},
        {"https://FILES.my-host/get/smarty-4.3.zip", true},
        {"http://files.my-host/get/smarty-4.3.zip", false},
        {"https://files.my-host:8443/get/smarty-4.3.zip", false},
        {"https://user@files.my-host/get/smarty-4.3.zip", false},
        {"https://files.my-host.evil.example/get/smarty-4.3.zip", false},
    };
    for (const auto& [sLink, bTaken] : aLinks)
    {
        const CReleasePageLookup lookup(L"https://my-host/download", "href=\"([^\"]+\\.zip)\"", kHashPattern,
                                        L"files.my-host");
        const auto found = lookup.FindInPage("<a href=\"" + sLink + "\">get</a>" + sHash);
        EXPECT_EQ(found.has_value(), bTaken) << sLink;
    }
    EXPECT_EQ(QM::PluginKit::Drupal8ArchiveOfReleaseLink(L"https://my-host/project/drupal/releases/8.0.0-rc1",
                                                         L"https://ftp.my-host"),
              L"https://ftp.my-host/files/projects/drupal-8.0.0.rc1.zip");
}

TEST(FrameworksIndexTest, AReleasePageIsFetchedOverHttpsOnly)
{
    CFixtureHttpServer tls(CFixtureHttpServer::ETransport::Tls);
    CFixtureHttpServer plain;
    ASSERT_TRUE(tls.IsUp() && plain.IsUp());
    setenv("QM_TEST_CA_FILE", tls.CaFile().c_str(), 1);
    const std::string sBase = Win::ToUtf8(tls.Url(""));
    const std::string sHtml = "<a href=\"" + sBase + "/project/drupal/releases/8.2.0\">8.2.0</a> SHA-256 " +
                              std::string(64, 'e');
    tls.ServeFile("/project/drupal", sHtml);
    plain.ServeFile("/project/drupal", sHtml);
    const auto lookup = [&](const std::wstring& sPageUrl)
    {
        return CReleasePageLookup(sPageUrl, LinkPattern(sBase + "/project/drupal"), kHashPattern, L"127.0.0.1",
                                  tls.Port())
            .Find(&QM::PluginKit::Drupal8ArchiveOfReleaseLink, tls.Url(""));
    };
    const auto found = lookup(tls.Url("/project/drupal"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->sArchiveUrl, tls.Url("/files/projects/drupal-8.2.0.zip"));
    EXPECT_EQ(found->sSha256, std::string(64, 'e'));
    EXPECT_FALSE(lookup(plain.Url("/project/drupal"))) << "a page over plain http";
    unsetenv("QM_TEST_CA_FILE");
}

} // namespace FrameworksIndexTests
