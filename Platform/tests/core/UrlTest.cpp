// The layer's address parser and builder, and the "file:" address of a path.

#include "Win/CodePage.h"
#include "Win/Path.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Win::Path::SUrlParts;

struct SUrlCase
{
    const wchar_t* pszUrl;
    const wchar_t* pszScheme;
    const wchar_t* pszUserInfo; // null: none written
    const wchar_t* pszHost;
    int nPort;
    const wchar_t* pszPath;
    const wchar_t* pszQuery;    // null: none written
    const wchar_t* pszFragment; // null: none written
};

TEST(UrlParts, SplitsAddressesIntoTheirPartsAndBuildsThemBack)
{
    const SUrlCase aCases[] = {
        {L"https://www.drupal.org", L"https", nullptr, L"www.drupal.org", -1, L"", nullptr, nullptr},
        {L"HTTPS://WWW.Example.ORG/", L"https", nullptr, L"www.example.org", -1, L"/", nullptr, nullptr},
        {L"http://127.0.0.1:8080/node/feed/", L"http", nullptr, L"127.0.0.1", 8080, L"/node/feed/", nullptr, nullptr},
        {L"http://[::1]:9/x", L"http", nullptr, L"::1", 9, L"/x", nullptr, nullptr},
        {L"https://[2001:DB8::1]/", L"https", nullptr, L"2001:db8::1", -1, L"/", nullptr, nullptr},
        // The last "@" ends the user information: a password may hold one.
        {L"ftp://user:p@ss@files.example.org:21/a", L"ftp", L"user:p@ss", L"files.example.org", 21, L"/a", nullptr, nullptr},
        {L"https://@host/", L"https", L"", L"host", -1, L"/", nullptr, nullptr},
        {L"https://host/a/b?x=1&y=%202#top", L"https", nullptr, L"host", -1, L"/a/b", L"x=1&y=%202", L"top"},
        {L"https://host?#", L"https", nullptr, L"host", -1, L"", L"", L""},
        {L"https://host/p%C3%A4th/\u00E9", L"https", nullptr, L"host", -1, L"/p%C3%A4th/\u00E9", nullptr, nullptr},
        {L"https://host:0/", L"https", nullptr, L"host", 0, L"/", nullptr, nullptr},
        {L"https://host:65535", L"https", nullptr, L"host", 65535, L"", nullptr, nullptr},
        {L"file:///tmp/a%20b", L"file", nullptr, L"", -1, L"/tmp/a%20b", nullptr, nullptr},
    };
    for (const SUrlCase& c : aCases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.pszUrl)));
        SUrlParts parts;
        ASSERT_TRUE(Win::Path::ParseUrl(c.pszUrl, parts));
        EXPECT_EQ(parts.sScheme, c.pszScheme);
        EXPECT_EQ(parts.bHasUserInfo, c.pszUserInfo != nullptr);
        EXPECT_EQ(parts.sUserInfo, c.pszUserInfo ? c.pszUserInfo : L"");
        EXPECT_EQ(parts.sHost, c.pszHost);
        EXPECT_EQ(parts.nPort, c.nPort);
        EXPECT_EQ(parts.sPath, c.pszPath);
        EXPECT_EQ(parts.bHasQuery, c.pszQuery != nullptr);
        EXPECT_EQ(parts.sQuery, c.pszQuery ? c.pszQuery : L"");
        EXPECT_EQ(parts.bHasFragment, c.pszFragment != nullptr);
        EXPECT_EQ(parts.sFragment, c.pszFragment ? c.pszFragment : L"");
        // Built back, the address parses to the same parts.
        SUrlParts again;
        ASSERT_TRUE(Win::Path::ParseUrl(Win::Path::BuildUrl(parts), again));
        EXPECT_EQ(Win::Path::BuildUrl(again), Win::Path::BuildUrl(parts));
        EXPECT_EQ(again.sHost, parts.sHost);
        EXPECT_EQ(again.nPort, parts.nPort);
        EXPECT_EQ(again.sUserInfo, parts.sUserInfo);
    }
}

TEST(UrlParts, RefusesTextsThatAreNoAddressAndLeavesThePartsAsTheyWere)
{
    const wchar_t* const aBad[] = {
        L"",
        L"www.example.org",          // no scheme
        L"user:pw@host",             // "user" reads as a scheme, but no "//" follows
        L"mailto:a@b.org",           // no authority
        L"C://x",                    // a drive letter, not a scheme
        L"https://",                 // no host
        L"https:///path",            // no host
        L"https://exa mple.org/",    // a blank
        L"https://host/a b",         // a blank in the path
        L"https://host\\evil/",      // a backslash
        L"https://host/\n",          // a control character
        L"https://h\u00F6st/",       // a host that is not ASCII
        L"https://host%2f/",         // an escape in the host
        L"https://host:/",           // a colon without a port
        L"https://host:65536/",      // past the last port
        L"https://host:123456/",     // too many digits
        L"https://host:8a/",         // not a number
        L"https://host:1:2/",        // two colons
        L"https://[::1/",            // an open bracket
        L"https://[::1]x/",          // something after the bracket
        L"https://[evil.org]/",      // a bracket that holds no IPv6 literal
    };
    for (const wchar_t* pszBad : aBad)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(pszBad)));
        SUrlParts parts;
        parts.sHost = L"kept";
        parts.nPort = 7;
        EXPECT_FALSE(Win::Path::ParseUrl(pszBad, parts));
        EXPECT_EQ(parts.sHost, L"kept");
        EXPECT_EQ(parts.nPort, 7);
    }
}

TEST(UrlParts, AFileAddressOfAPathIsPercentEncodedAndLeadsBackToThePath)
{
    EXPECT_EQ(Win::Path::FileUrlOfPath(L"/srv/a b/#1?x%.php"), L"file:///srv/a%20b/%231%3Fx%25.php");
    EXPECT_EQ(Win::Path::FileUrlOfPath(L"/t/\u00E4-\u20AC~_.x"), L"file:///t/%C3%A4-%E2%82%AC~_.x");
    // A byte that is no UTF-8 goes as itself.
    const std::wstring sOdd = L"/t/" + Win::FromUtf8("caf\xE9") + L".txt";
    EXPECT_EQ(Win::Path::FileUrlOfPath(sOdd), L"file:///t/caf%E9.txt");
    const std::wstring aPaths[] = {L"/srv/a b/#1?x%.php", L"/t/\u00E4-\u20AC~_.x", L"/t/semi;colon&amp=1",
                                   L"/t/\U0001F600 emoji"};
    for (const std::wstring& sPath : aPaths)
    {
        SCOPED_TRACE(testing::PrintToString(sPath));
        const std::wstring sUrl = Win::Path::FileUrlOfPath(sPath);
        SUrlParts parts;
        ASSERT_TRUE(Win::Path::ParseUrl(sUrl, parts));
        EXPECT_EQ(parts.sScheme, L"file");
        EXPECT_EQ(parts.sHost, L"");
        EXPECT_FALSE(parts.bHasQuery);
        EXPECT_FALSE(parts.bHasFragment);
        EXPECT_EQ(Win::Path::LocalFileOfUrl(sUrl), sPath);
    }
    // A relative path is taken from the current folder.
    EXPECT_EQ(Win::Path::FileUrlOfPath(L"x.txt"), Win::Path::FileUrlOfPath(Win::Path::CurrentFolder() + L"/x.txt"));
}

} // namespace
