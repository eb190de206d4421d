// Link texts as documents write them, read into links and into the files they open, over a
// real folder tree: a site whose page lies two folders below the site's root.
#include "Synx/Components/FileBrowser/FileLinkText.h"

#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using QM::SyntaxParser::FindInFolderOrAbove;
using QM::SyntaxParser::GetLinkTarget;
using QM::SyntaxParser::ParseLinkText;

namespace
{

class FileLinkText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_sRoot = m_folder.W();
        for (const wchar_t* szFile : {L"/site/inc/config.php", L"/site/pages/blog/post.php", L"/site/pages/blog/a b.css",
                                      L"/site/css/main.css", L"/site/pages/local.php", L"/site/100%.txt"})
        {
            const std::wstring sPath = m_sRoot + szFile;
            Win::CreateFolder(sPath.substr(0, sPath.rfind(L'/')), true);
            std::ofstream(Win::ToUtf8(sPath)) << "x";
        }
        m_sPage = m_sRoot + L"/site/pages/blog/post.php";
    }

    QM::Testing::CTempFolder m_folder{"qm_linktext"};
    std::wstring m_sRoot;
    std::wstring m_sPage;
};

TEST_F(FileLinkText, TextsReadAsLinksAndTheFilesTheyOpen)
{
    struct SCase
    {
        const wchar_t* szText;
        // The link's path ("@" stands for the temporary root), anchor and outside flag.
        const wchar_t* szPath;
        const wchar_t* szAnchor;
        int bExternal;
        // What the outline's entry opens; "" for nothing.
        const wchar_t* szTarget;
    };
    const SCase aCases[] = {
        // Beside the page, with blanks, "./" and an escaped blank.
        {L"  ./a%20b.css ", L"@/site/pages/blog/a b.css", L"", 0, L"@/site/pages/blog/a b.css"},
        // Found two folders up, where the site's root is; a Windows separator reads as one.
        {L"inc\\config.php", L"@/site/inc/config.php", L"", 0, L"@/site/inc/config.php"},
        {L"css/main.css?ver=5.8", L"@/site/css/main.css", L"", 0, L"@/site/css/main.css"},
        // ".." from the page's folder; the anchor goes apart.
        {L"../local.php#top", L"@/site/pages/local.php", L"top", 0, L"@/site/pages/local.php"},
        // Nowhere up the folders: the link still says where it would be, and opens nothing.
        {L"missing.php", L"@/site/pages/blog/missing.php", L"", 0, L""},
        // An escape decoded once only: "%2541" is the file "%41" (missing), never "A".
        {L"%2541.php", L"@/site/pages/blog/%41.php", L"", 0, L""},
        // A "%" that starts no escape stays as written.
        {L"100%.txt", L"@/site/100%.txt", L"", 0, L"@/site/100%.txt"},
        // An absolute path as it is, existing or not; a drive letter is no root here.
        {L"@/site/inc/config.php", L"@/site/inc/config.php", L"", 0, L"@/site/inc/config.php"},
        {L"@/site/css/main.css?v=2", L"@/site/css/main.css?v=2", L"", 0, L"@/site/css/main.css"},
        {L"C:\\web\\x.php", L"@/site/pages/blog/C:/web/x.php", L"", 0, L""},
        // Outside addresses, any case, for the desktop; anchors still go apart.
        {L"http://example.org/a#b", L"http://example.org/a", L"b", 1, L"http://example.org/a"},
        {L"HTTPS://example.org/", L"HTTPS://example.org/", L"", 1, L"HTTPS://example.org/"},
        {L"mailto:dev@example.org", L"mailto:dev@example.org", L"", 1, L"mailto:dev@example.org"},
        {L"callto:123", L"callto:123", L"", 1, L"callto:123"},
        {L"skype:someone", L"skype:someone", L"", 1, L"skype:someone"},
        // Other schemes are no outside addresses: they name no file either.
        {L"javascript:alert(1)", L"@/site/pages/blog/javascript:alert(1)", L"", 0, L""},
        {L"file:///etc/passwd", L"@/site/pages/blog/file:/etc/passwd", L"", 0, L""},
        // Only an anchor, or nothing.
        {L"#section", L"", L"section", 0, L""},
        {L"   ", L"", L"", 0, L""},
    };
    const auto At = [&](const wchar_t* sz)
    {
        std::wstring s = sz;
        if (!s.empty() && s[0] == L'@')
            s.replace(0, 1, m_sRoot);
        return s;
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.szText));
        const QM::SDK::CFileLink link = ParseLinkText(At(c.szText), m_sPage);
        EXPECT_EQ(link.m_sPath, At(c.szPath));
        EXPECT_EQ(link.m_sAnchor, c.szAnchor);
        EXPECT_EQ(link.m_bExternal, c.bExternal);
        EXPECT_EQ(link.m_nLine, -1);
        EXPECT_EQ(link.m_nColumn, -1);
        EXPECT_EQ(GetLinkTarget(At(c.szText), m_sPage), At(c.szTarget));
    }
}

TEST_F(FileLinkText, WithoutADocumentARelativePathStaysRelativeAndOpensNothing)
{
    const QM::SDK::CFileLink link = ParseLinkText(L"./inc/config.php", L"");
    EXPECT_EQ(link.m_sPath, L"inc/config.php");
    EXPECT_EQ(GetLinkTarget(L"inc/config.php", L""), L"");
    // The search up the folders ends at the root.
    EXPECT_EQ(FindInFolderOrAbove(L"no-such-file.php", m_sRoot + L"/site/pages/blog"), L"");
    EXPECT_EQ(FindInFolderOrAbove(L"inc", m_sRoot + L"/site/pages"), m_sRoot + L"/site/inc");
}

} // namespace
