// The path rules of file-path completion over a real folder tree: which text before the caret
// is a path, which folder a path names for a document (relative ones looked for from the
// document's folder up to the root), and how a relative path resolves.
#include "Synx/Components/AutoComplete/FilePathACHandler.h"

#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <gtest/gtest.h>

#include <string>

namespace FilePathRules
{

using QM::SyntaxParser::CFilePathACHandler;

// root/site/{img/{a.png,b.gif},css/main.css,pages/deep/index.html}, root/shared/lib.js
class FilePathRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const wchar_t* szFolder : {L"/site/img", L"/site/css", L"/site/pages/deep", L"/shared"})
            Win::CreateFolder(Root() + szFolder, true);
        for (const wchar_t* szFile : {L"/site/img/a.png", L"/site/img/b.gif", L"/site/css/main.css",
                                      L"/site/pages/deep/index.html", L"/shared/lib.js"})
            Win::WriteFileAtomic(Root() + szFile, "x");
    }

    std::wstring Root() const { return m_root.W(); }
    std::wstring Page() const { return Root() + L"/site/pages/deep/index.html"; }

    QM::Testing::CTempFolder m_root{"qm_filepath"};
};

TEST_F(FilePathRulesTest, ThePathIsTheTrimmedTextAfterTheNearestQuoteWithSlashes)
{
    const struct
    {
        const wchar_t* szLine;
        bool bPath;
        const wchar_t* szPath;
    } aCases[] = {
        {L"<img src=\"img/a", true, L"img/a"},
        {L"<img src='img/", true, L"img/"},
        {L"include \"  img/ ", true, L"img/"},
        {L"<a b=\"x\" c=\"css\\sub\\", true, L"css/sub/"},
        {L"<a href=\"x\" title='", true, L""},
        {L"no quote here/", false, L""},
        {L"", false, L""},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.szLine));
        std::wstring sPath = L"left over";
        EXPECT_EQ(CFilePathACHandler::PathBeforeCaret(c.szLine, sPath), c.bPath);
        if (c.bPath)
        {
            EXPECT_EQ(sPath, c.szPath);
        }
    }
}

TEST_F(FilePathRulesTest, EachPathNamesTheFolderFoundFromTheDocumentUpwards)
{
    const std::wstring sDeep = Root() + L"/site/pages/deep";
    const struct
    {
        std::wstring sPath;
        std::wstring sDocument;
        std::wstring sFolder; // empty: no folder
    } aCases[] = {
        // Not in the page's folder nor in "pages": found in "site".
        {L"img/", Page(), Root() + L"/site/img"},
        {L"img/a", Page(), Root() + L"/site/img"},
        // Three folders up.
        {L"shared/", Page(), Root() + L"/shared"},
        // The page's own folder.
        {L"./", Page(), sDeep},
        {L"./ind", Page(), sDeep},
        {L"/", Page(), sDeep},
        {L"../deep/", Page(), sDeep},
        // A path from the site's root, written with a leading slash, is looked for upwards too.
        {L"/img/", Page(), Root() + L"/site/img"},
        // Absolute and existing: as typed.
        {Root() + L"/site/css/", Page(), Root() + L"/site/css"},
        {Root() + L"/site/css/", L"Untitled1", Root() + L"/site/css"},
        // An address without its scheme is no file.
        {L"//cdn.example.org/", Page(), L""},
        {L"//", Page(), L""},
        // A name alone is left to the list's filter, with no folder to list.
        {L"img", Page(), L""},
        {L"", Page(), L""},
        {L"nowhere/", Page(), L""},
        // An unsaved document has a title, not a folder.
        {L"img/", L"Untitled1", L""},
        {L"./", L"Untitled1", L""},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.sPath + L" in " + c.sDocument));
        std::wstring sFolder = L"left over";
        EXPECT_EQ(CFilePathACHandler::FolderOfPath(c.sPath, c.sDocument, sFolder), !c.sFolder.empty());
        EXPECT_EQ(sFolder, c.sFolder);
    }
}

TEST_F(FilePathRulesTest, ResolveTriesTheBaseThenEachFolderAboveItUpToTheRoot)
{
    const struct
    {
        std::wstring sBase;
        std::wstring sRelative;
        std::wstring sResult;
    } aCases[] = {
        // A page's path as the base: its folder, then the folders above.
        {Page(), L"css/main.css", Root() + L"/site/css/main.css"},
        {Page(), L"../../css/main.css", Root() + L"/site/css/main.css"},
        {Page(), L"./index.html", Root() + L"/site/pages/deep/index.html"},
        {Root() + L"/site", L"img", Root() + L"/site/img"},
        {Root() + L"/site/", L"img\\a.png", Root() + L"/site/img/a.png"},
        {Root() + L"\\site\\pages", L"shared\\lib.js", Root() + L"/shared/lib.js"},
        // The root's own entries are reached last.
        {Root() + L"/site", Root().substr(1) + L"/shared", Root() + L"/shared"},
        // ".." stops at the root instead of failing.
        {L"/", L"../../..", L"/"},
        {Root(), L"../../../../../../../.." + Root() + L"/shared", Root() + L"/shared"},
        {Page(), L"css/none.css", L""},
        // A relative base would be read from the program's current folder: nothing.
        {L"site/pages", L"img", L""},
        {L"", L"img", L""},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.sRelative + L" from " + c.sBase));
        EXPECT_EQ(CFilePathACHandler::Resolve(c.sBase, c.sRelative), c.sResult);
    }
}

// The joined path may be longer than any fixed buffer.
TEST_F(FilePathRulesTest, ALongPathResolves)
{
    std::wstring sRelative;
    for (int i = 0; i < 8; ++i)
        sRelative += L"/" + std::wstring(60, static_cast<wchar_t>(L'a' + i));
    Win::CreateFolder(Root() + L"/site" + sRelative, true);
    ASSERT_GT(Root().size() + sRelative.size(), 480u);
    EXPECT_EQ(CFilePathACHandler::Resolve(Page(), sRelative.substr(1)), Root() + L"/site" + sRelative);
    std::wstring sFolder;
    EXPECT_TRUE(CFilePathACHandler::FolderOfPath(sRelative.substr(1) + L"/", Page(), sFolder));
    EXPECT_EQ(sFolder, Root() + L"/site" + sRelative);
}

} // namespace FilePathRules
