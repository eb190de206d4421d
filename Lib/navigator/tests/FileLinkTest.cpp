// Link texts as documents write them: escapes, anchors, outside addresses and the path
// functions that the copy-path commands and the tooltips use.

#include "Lib/navigator/FileLink.h"

#include "Lib/testing/TempUserData.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

using namespace QM::SDK;

namespace
{
const auto* g_pUserData = ::testing::AddGlobalTestEnvironment(new QM::Testing::CTempUserData);
} // namespace

TEST(FileLinkTest, UrlDecodeHandlesEscapesTheWayLinksNeedIt)
{
    struct SCase
    {
        std::wstring sIn, sOut;
    };
    const std::vector<SCase> aCases = {
        {L"a%20b", L"a b"},
        {L"%2541", L"%41"},             // decoded once: an encoded "%" starts no new escape
        {L"%252e%252e/x", L"%2e%2e/x"}, // so a double-encoded ".." cannot climb a folder
        {L"50%", L"50%"},               // too short: the whole text stays as it was
        {L"a%20b%4", L"a%20b%4"},
        {L"caf%C3%A9.png", L"caf\u00e9.png"}, // UTF-8 bytes make one character
        {L"%E9t%E9", L"\xDCE9t\xDCE9"},       // bytes that are not UTF-8 convert back to themselves
        {L"", L""},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(UrlDecode(c.sIn), c.sOut) << std::string(c.sIn.begin(), c.sIn.end());
    EXPECT_THROW(UrlDecode(L"%zz"), CUrlDecodeError);
    EXPECT_THROW(MakeFileLink(L"a%g1", EFileLinkMode::Parse, nullptr), CUrlDecodeError);
}

TEST(FileLinkTest, ModesDecideDecodingAnchorsAndOutsideAddresses)
{
    CFileLink plain = MakeFileLink(L"a%20b#x", EFileLinkMode::Plain, nullptr);
    EXPECT_EQ(plain.m_sPath, L"a%20b#x");
    EXPECT_EQ(plain.m_bExternal, 0);

    CFileLink external = MakeFileLink(L"a%20b", EFileLinkMode::External, nullptr);
    EXPECT_EQ(external.m_sPath, L"a%20b");
    EXPECT_EQ(external.m_bExternal, 1);

    CFileLink mail = MakeFileLink(L"mailto:a#b", EFileLinkMode::Parse, nullptr);
    EXPECT_EQ(mail.m_sPath, L"mailto:a");
    EXPECT_EQ(mail.m_sAnchor, L"b");
    EXPECT_EQ(mail.m_bExternal, 1);

    CFileLink web = MakeFileLink(L"  https://example.org/p%20q#top ", EFileLinkMode::Parse, nullptr);
    EXPECT_EQ(web.m_sPath, L"https://example.org/p q");
    EXPECT_EQ(web.m_sAnchor, L"top");
    EXPECT_EQ(web.m_bExternal, 1);

    // Absolute, drive and network paths are taken as they are.
    for (const std::wstring& s : {std::wstring(L"/srv/www/a.png"), std::wstring(L"C:\\a.png"),
                                  std::wstring(L"\\\\server\\share\\a.png")})
    {
        CFileLink link = MakeFileLink(s, EFileLinkMode::Parse, nullptr);
        EXPECT_EQ(link.m_sPath, s);
        EXPECT_EQ(link.m_bExternal, 0);
    }
    // Without an active document a relative path cannot be resolved and stays as it is.
    CFileLink relative = MakeFileLink(L" ./img/a.png#top ", EFileLinkMode::Parse, nullptr);
    EXPECT_EQ(relative.m_sPath, L"img/a.png");
    EXPECT_EQ(relative.m_sAnchor, L"top");
    // Too short to parse further.
    EXPECT_EQ(MakeFileLink(L"./a", EFileLinkMode::Parse, nullptr).m_sPath, L"a");
}

// One scheme table, two rules: a clicked text knows ftp and file addresses too, in any letter
// case; links in pages know the web, mail and call schemes as written in lower case only.
TEST(FileLinkTest, ClicksAndPageLinksTellOutsideAddressesApart)
{
    struct SCase
    {
        const wchar_t* szText;
        bool bOutside;
        bool bPageLink;
    };
    const SCase aCases[] = {
        {L"http://a.org/", true, true},  {L"https://a.org/", true, true}, {L"mailto:a@b", true, true},
        {L"callto:a", true, true},       {L"skype:a", true, true},        {L"ftp://a.org/x", true, false},
        {L"file:///etc/x", true, false}, {L"HTTP://a.org/", true, false}, {L"Mailto:a@b", true, false},
        {L"http:/a.org", false, false},  {L"lib/a.php", false, false},    {L"", false, false},
    };
    for (const SCase& c : aCases)
    {
        const std::string sWhat(c.szText, c.szText + std::wcslen(c.szText));
        EXPECT_EQ(IsOutsideAddress(c.szText), c.bOutside) << sWhat;
        EXPECT_EQ(IsPageLinkAddress(c.szText), c.bPageLink) << sWhat;
        EXPECT_EQ(MakeFileLink(c.szText, EFileLinkMode::Parse, nullptr).m_bExternal, c.bPageLink ? 1 : 0)
            << sWhat;
    }
}

TEST(FileLinkTest, PathFunctions)
{
    EXPECT_EQ(NormalizeSlashes(L"a\\b/c\\"), L"a/b/c");
    EXPECT_EQ(NormalizeSlashes(L"/"), L"/");
    EXPECT_EQ(NormalizeSlashes(L""), L"");

    EXPECT_EQ(NormalizePath(L"/site/img/../a.png"), L"/site/a.png");
    EXPECT_EQ(NormalizePath(L"C:\\site\\img\\..\\a.png"), L"C:/site/a.png");
    EXPECT_EQ(NormalizePath(L"C:\\..\\a"), L"C:/a"); // never above the drive
    EXPECT_EQ(NormalizePath(L"/../a"), L"/a");
    EXPECT_EQ(NormalizePath(L"//server/share/x/../a"), L"//server/share/a");
    EXPECT_EQ(NormalizePath(L"/a//b/"), L"/a/b");

    EXPECT_EQ(GetFolder(L"/site/a.png"), L"/site");
    EXPECT_EQ(GetFolder(L"/site/Makefile"), L"/site/Makefile"); // no extension: a folder
    EXPECT_EQ(GetFolder(L"/site.d/img"), L"/site.d/img");

    EXPECT_EQ(GetFileName(L"/site/a.png"), L"a.png");
    EXPECT_EQ(GetFileName(L"C:\\site\\a.png"), L"a.png");
    EXPECT_EQ(GetFileName(L"/site/img/"), L"img");
    EXPECT_EQ(GetFileName(L"a.png"), L"a.png");
    EXPECT_EQ(GetFileName(L""), L"");

    EXPECT_EQ(SplitPath(L"a;;b;", L";"), (std::vector<std::wstring>{L"a", L"", L"b"}));
    EXPECT_EQ(SplitPath(L"a::b", L"::"), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(TrimLeft(L"  a ", L" "), L"a ");
    EXPECT_EQ(TrimRight(L"  a ", L" "), L"  a");
    EXPECT_EQ(TrimLeft(L"   ", L" "), L"   "); // only trimmed characters: unchanged
}

TEST(FileLinkTest, TheFileAndLineOfPhpsMessages)
{
    const struct
    {
        const wchar_t* pszText;
        const wchar_t* pszPath; // null: none found
        int nLine;              // zero-based
    } aCases[] = {
        {L"PHP Warning:  Undefined variable $a in /site/warn.php on line 3", L"/site/warn.php", 2},
        {L"Error: PHP Fatal error:  Uncaught Error: Call to f() in /site/my pages/fatal.php:12\r",
         L"/site/my pages/fatal.php", 11},
        {L"  thrown in /site/fatal.php on line 2\r", L"/site/fatal.php", 1},
        {L"PHP Parse error:  syntax error, unexpected token \"}\" in /a:b/x.php on line 40", L"/a:b/x.php", 39},
        {L"Stack trace:", nullptr, 0},
        {L"#0 {main}", nullptr, 0},
        {L"PHP Notice:  in relative/x.php on line 4", nullptr, 0},
        {L"PHP Warning:  in /site/x.php on line ", nullptr, 0},
    };
    for (const auto& c : aCases)
    {
        CFileLink link;
        link.m_sPath = L"unchanged";
        const bool bFound = FindFileAndLine(c.pszText, link);
        EXPECT_EQ(bFound, c.pszPath != nullptr) << c.pszText;
        if (!c.pszPath)
        {
            EXPECT_EQ(link.m_sPath, L"unchanged");
            continue;
        }
        EXPECT_EQ(link.m_sPath, c.pszPath);
        EXPECT_EQ(link.m_nLine, c.nLine);
        EXPECT_FALSE(link.m_bExternal);
    }
}
