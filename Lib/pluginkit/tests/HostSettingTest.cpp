// The rule a host setting of a plug-in obeys: a host only, https unless it is this machine.

#include "Lib/pluginkit/HostSetting.h"
#include "Lib/pluginkit/PluginException.h"
#include "Lib/pluginkit/tests/SiteApplication.h"
#include "Lib/testing/FakeApplication.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using QM::PluginKit::ParseHostSetting;

TEST(HostSetting, TakesAHostAndBuildsItsAddressesFromItsPartsAlone)
{
    struct SCase
    {
        const wchar_t* pszValue;
        const wchar_t* pszScheme;
        const wchar_t* pszHostAndPort;
        const wchar_t* pszSiteUrl; // Url(L"/node/feed/")
    };
    const SCase aCases[] = {
        {L"www.drupal.org", L"https", L"www.drupal.org", L"https://www.drupal.org/node/feed/"},
        {L"https://www.Drupal.org", L"https", L"www.drupal.org", L"https://www.drupal.org/node/feed/"},
        {L"https://www.drupal.org/", L"https", L"www.drupal.org", L"https://www.drupal.org/node/feed/"},
        {L"files.example.org:8443", L"https", L"files.example.org:8443", L"https://files.example.org:8443/node/feed/"},
        // Plain http only for a test's server on this machine.
        {L"http://127.0.0.1:41234", L"http", L"127.0.0.1:41234", L"http://127.0.0.1:41234/node/feed/"},
        {L"http://LOCALHOST:8080/", L"http", L"localhost:8080", L"http://localhost:8080/node/feed/"},
        {L"http://[::1]:9", L"http", L"[::1]:9", L"http://[::1]:9/node/feed/"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.pszValue)));
        std::wstring sReason;
        const auto address = ParseHostSetting(c.pszValue, &sReason);
        ASSERT_TRUE(address.has_value()) << testing::PrintToString(sReason);
        EXPECT_EQ(address->sScheme, c.pszScheme);
        EXPECT_EQ(address->HostAndPort(), c.pszHostAndPort);
        EXPECT_EQ(address->Url(L"/node/feed/"), c.pszSiteUrl);
        EXPECT_EQ(address->Url(L"node"), address->Url(L"/node"));
        // The root is the same address with no path at all, not even the slash.
        EXPECT_EQ(address->Root() + L"/node/feed/", c.pszSiteUrl);
    }
}

TEST(HostSetting, RefusesPathsCredentialsOtherSchemesAndPlainHttpToOtherHosts)
{
    struct SCase
    {
        const wchar_t* pszValue;
        const wchar_t* pszReasonPart;
    };
    const SCase aCases[] = {
        {L"http://evil/x", L"path"},
        {L"http://evil", L"plain http"},
        {L"http://127.0.0.2/", L"plain http"},
        {L"http://localhost.evil.org/", L"plain http"},
        {L"user:pw@host", L"user information"},
        {L"https://user:pw@host/", L"user information"},
        {L"https://@host", L"user information"},
        {L"https://host/x", L"path"},
        {L"https://host?q=1", L"path"},
        {L"https://host#top", L"path"},
        {L"ftp://files.example.org", L"scheme"},
        {L"javascript://x", L"scheme"},
        {L"", L"empty"},
        {L"exa mple.org", L"no host"},
        {L"host:99999", L"no host"},
        {L"host\\x", L"no host"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.pszValue)));
        std::wstring sReason;
        EXPECT_FALSE(ParseHostSetting(c.pszValue, &sReason).has_value());
        EXPECT_NE(sReason.find(c.pszReasonPart), std::wstring::npos) << testing::PrintToString(sReason);
    }
}

TEST(HostSetting, AStoreWithoutTheValueGivesTheHttpsDefaultAndAPlugInMustShipOne)
{
    const QM::PluginKit::SSiteAddress site =
        QM::PluginKit::ReadHostSetting(nullptr, L"Plugins\\Fixture", L"Site", L"https://fixture.example.org", L"Fixture");
    EXPECT_EQ(site.Url(), L"https://fixture.example.org/");
    for (const wchar_t* pszDefault : {L"http://fixture.example.org", L"http://127.0.0.1:80", L"https://x/y", L""})
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(pszDefault)));
        EXPECT_THROW(QM::PluginKit::ReadHostSetting(nullptr, L"Plugins\\Fixture", L"Site", pszDefault, L"Fixture"),
                     QM::PluginKit::CPluginException);
    }
}

// A path setting (a news feed's) stays a path on the site: what would leave it gives the default.
TEST(HostSetting, APathSettingIsAPathOnTheSiteOrTheDefault)
{
    class CApp final : public QM::Testing::CFakeApplication
    {
    public:
        QM::SDK::IQMRegistryManager* GetRegistryManager() override { return &m_store; }
        PluginKitTests::CSettings m_store;
    } app;
    const std::pair<const wchar_t*, const wchar_t*> aCases[] = {
        {L"", L"/news/feed/"},
        {L"/blog/feed/", L"/blog/feed/"},
        {L"/feed?type=rss", L"/feed?type=rss"},
        {L"feed/", L"/news/feed/"},
        {L"//evil.example/feed", L"/news/feed/"},
        {L"https://evil.example/feed", L"/news/feed/"},
        {L"/a/../../feed", L"/news/feed/"},
        {L"/a/%2e%2E/feed", L"/news/feed/"},
        {L"/feed\\x", L"/news/feed/"},
        {L"/feed\r\nHost: evil.example", L"/news/feed/"},
    };
    for (const auto& [pszValue, pszPath] : aCases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(pszValue)));
        app.m_store.Put(L"Fixture", L"FeedPath", pszValue);
        EXPECT_EQ(QM::PluginKit::ReadPathSetting(&app, L"Fixture", L"FeedPath", L"/news/feed/", L"Fixture"), pszPath);
    }
    EXPECT_EQ(QM::PluginKit::ReadPathSetting(nullptr, L"Fixture", L"FeedPath", L"/news/feed/", L"Fixture"), L"/news/feed/");
}

} // namespace
