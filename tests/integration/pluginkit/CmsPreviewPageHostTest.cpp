// The CMS preview page and its inspector handler in the running program: a fixture builder gives
// the page text and the map a plug-in's builder would, the program's parser component makes the
// page's HTML document, and the page file goes to the program's user data folder.

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/SynxStructures.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/SynxStructures/Tree.h"
#include "Lib/pluginkit/CmsPreviewPage.h"
#include "Lib/testing/TempFolder.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Path.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace
{

using QM::Base::CTextPoint;
using QM::PluginKit::CCmsInspectorHandler;
using QM::PluginKit::CCmsPreviewPage;
using QM::PluginKit::SPreviewMapEntry;

QM_RUNNING_HOST("qm_cms_preview");

QM::SyntaxParser::ISynxDocumentManager* Documents()
{
    auto* pParser = dynamic_cast<QM::SyntaxParser::IParserComponent*>(Host().Get().GetComponent(L"IParserComponent").get());
    return pParser ? pParser->GetSynxDocManager() : nullptr;
}

// Gives what it is told, as a plug-in's builder gives its last build.
class CFixtureBuilder : public QM::PluginKit::ICmsPreviewBuilder
{
public:
    void Build(std::wstring& sOut, const std::wstring&) override
    {
        ++nBuilds;
        sOut = sPage;
    }
    std::vector<SPreviewMapEntry> GetMapEntries() const override { return aEntries; }
    std::wstring GetTemplateUrl() const override { return L"file:///site/templates/t1"; }

    std::wstring sPage;
    std::vector<SPreviewMapEntry> aEntries;
    int nBuilds = 0;
};

SPreviewMapEntry Entry(int nKind, CTextPoint sourceStart, CTextPoint sourceEnd, CTextPoint anchor, CTextPoint pageStart,
                       CTextPoint pageEnd)
{
    return SPreviewMapEntry{sourceStart, sourceEnd, anchor, nKind, pageStart, pageEnd};
}

QM::PluginKit::SCmsPreviewStyle Style(const std::wstring& sPlugin = L"CmsFixture")
{
    return {sPlugin, L"/css/tempalte.css", L"_qmveltetmp", L"VellumTheme Synx Error!"};
}

std::set<std::string> Listing(const std::string& sFolder)
{
    std::set<std::string> aNames;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sFolder))
        aNames.insert(entry.path().string());
    return aNames;
}

std::string ReadBytes(const std::wstring& sPath)
{
    std::ifstream in(Win::ToUtf8(sPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

unsigned ModeOf(const std::wstring& sPath)
{
    struct stat st{};
    return ::stat(Win::ToUtf8(sPath).c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

class CmsPreviewPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Documents(), nullptr);
        m_site.Write("templates/t1/index.php", "<?php echo 1; ?>\n");
        m_sTemplate = m_site.W() + L"/templates/t1/index.php";
    }

    // The fixture's builder, which the test keeps.
    std::shared_ptr<QM::PluginKit::ICmsPreviewBuilder> Builder() { return {std::shared_ptr<void>(), &m_builder}; }

    QM::Testing::CTempFolder m_site{"qm_cms_site"};
    std::wstring m_sTemplate;
    CFixtureBuilder m_builder;
};

// The page is wrapped when it has no html element (exact, case-sensitive forms), the map moves
// down by the lines put in front (the base line always), and the end is added when missing.
TEST_F(CmsPreviewPage, TheWrapperAndTheBaseLineMoveEveryEntryDown)
{
    const std::wstring sBase = L"<base href=\"" + Win::Path::FileUrlOfPath(m_site.W() + L"/templates/t1") + L"/\">\n";
    const std::wstring sLink = L"<link rel=\"stylesheet\" href=\"file:///site/templates/t1/css/tempalte.css\" type=\"text/css\" />\n";
    const struct
    {
        const wchar_t* szPage;
        std::wstring sFront;
        int nLines;
        const wchar_t* szEnd;
    } aCases[] = {
        {L"<div>a</div>", L"<html>\n" + sLink + L"<body>\n", 4, L"\n</body>\n</html>"},
        {L"<body><div>a</div></body>", L"<html>\n" + sLink, 3, L""},
        {L"<BODY><div>a</div></BODY>", L"<html>\n" + sLink, 3, L""},
        {L"<html><body>a</body></html>", L"", 1, L""},
        {L"<HTML><BODY>a</BODY></HTML>", L"", 1, L""},
        // "<Html" is neither form: wrapped, as the template's own text would not be recognised.
        {L"<Html><Body>a</Body></Html>", L"<html>\n" + sLink + L"<body>\n", 4, L"\n</body>\n</html>"},
    };
    for (const auto& c : aCases)
    {
        m_builder.sPage = c.szPage;
        m_builder.aEntries = {Entry(SPreviewMapEntry::Copied, {0, 0}, {3, 0}, {0, 0}, {0, 0}, {3, 0}),
                              Entry(SPreviewMapEntry::Generated, {3, 0}, {9, 1}, {5, 0}, {3, 0}, {2, 2})};
        CCmsPreviewPage page(Builder(), Documents(), m_sTemplate, Style());
        const std::wstring sPage = page.Render();
        EXPECT_EQ(sPage, sBase + c.sFront + c.szPage + c.szEnd) << Win::ToUtf8(c.szPage);
        ASSERT_EQ(page.GetMap().Entries().size(), 2u);
        EXPECT_EQ(page.GetMap().Entries()[0].m_pageStart, CTextPoint(0, c.nLines)) << Win::ToUtf8(c.szPage);
        EXPECT_EQ(page.GetMap().Entries()[0].m_pageEnd, CTextPoint(3, c.nLines));
        EXPECT_EQ(page.GetMap().Entries()[1].m_pageEnd, CTextPoint(2, 2 + c.nLines));
        EXPECT_EQ(page.GetMap().Entries()[1].m_sourceEnd, CTextPoint(9, 1)) << "the source side stays";
    }
}

// The page file: private, UTF-8 with its mark, a number when the name is taken, gone with the
// page; the site folder sees nothing at any step.
TEST_F(CmsPreviewPage, PagesAreWrittenPrivatelyOutsideTheSiteAndGoWithThePage)
{
    const std::set<std::string> aBefore = Listing(m_site.Path());
    m_builder.sPage = L"<html><body><p>Grüße ἀ</p></body></html>";
    std::wstring sFirstPath;
    {
        CCmsPreviewPage first(Builder(), Documents(), m_sTemplate, Style());
        // A template of the same name in the same folder (index.phtml) and one elsewhere.
        CCmsPreviewPage second(Builder(), Documents(), m_site.W() + L"/templates/t1/index.phtml", Style());
        const std::wstring sUrl = first.GetPreviewUrl();
        second.Render();
        sFirstPath = first.GetTempPath();
        EXPECT_EQ(Win::Path::FileName(first.GetTempPath()), L"index_qmveltetmp.html");
        EXPECT_EQ(Win::Path::FileName(second.GetTempPath()), L"index_qmveltetmp0.html");
        EXPECT_EQ(Win::Path::Folder(first.GetTempPath()), Win::Path::Folder(second.GetTempPath()));
        EXPECT_EQ(sUrl, Win::Path::FileUrlOfPath(first.GetTempPath()));
        EXPECT_EQ(first.GetTempPath().rfind(Win::GetUserDataFolder() + L"/Plugins/CmsFixture/preview/", 0), 0u)
            << Win::ToUtf8(first.GetTempPath());
        EXPECT_EQ(ReadBytes(first.GetTempPath()), "\xEF\xBB\xBF" + Win::ToUtf8(first.Render()));
        EXPECT_EQ(ModeOf(first.GetTempPath()), 0600u);
        EXPECT_EQ(ModeOf(Win::Path::Folder(first.GetTempPath())), 0700u);
        EXPECT_EQ(Listing(m_site.Path()), aBefore) << "nothing written into the site";
    }
    EXPECT_FALSE(Win::EntryExists(sFirstPath)) << "the page file goes with its page";
    EXPECT_EQ(Listing(m_site.Path()), aBefore);
}

// A page that cannot be written shows why in the preview, never the page of the last rendering.
TEST_F(CmsPreviewPage, AFailedWriteShowsAnErrorPageNamingTheFile)
{
    m_builder.sPage = L"<html><body>new</body></html>";
    CCmsPreviewPage page(Builder(), Documents(), m_sTemplate, Style());
    ASSERT_EQ(page.GetPreviewUrl().rfind(L"file://", 0), 0u);
    // A folder where the page file was: neither made private nor replaced.
    Win::RemoveFile(page.GetTempPath());
    Win::CreateFolder(page.GetTempPath(), false);
    const std::wstring sUrl = page.GetPreviewUrl();
    Win::RemoveFolder(page.GetTempPath(), false);
    EXPECT_EQ(sUrl.rfind(L"data:text/html;charset=utf-8,", 0), 0u) << Win::ToUtf8(sUrl);
    EXPECT_NE(sUrl.find(L"index_qmveltetmp.html"), std::wstring::npos) << "the file named";
    EXPECT_FALSE(page.GetWriteError().empty());
}

// The pages of a run that ended are removed when the next run first asks for its folder; a run
// still going keeps its own.
TEST_F(CmsPreviewPage, PagesOfEndedRunsAreRemoved)
{
    const std::wstring sPreview = Win::EnsureUserDataFolder() + L"/Plugins/CmsLeftovers/preview";
    Win::CreateFolder(sPreview + L"/999999999/abc", true);
    std::ofstream(Win::ToUtf8(sPreview + L"/999999999/abc/index_qmveltetmp.html")) << "old";
    Win::CreateFolder(sPreview + L"/1", true); // the first process never ends
    const std::wstring sRun = CCmsPreviewPage::PageFolder(L"CmsLeftovers");
    EXPECT_FALSE(Win::EntryExists(sPreview + L"/999999999"));
    EXPECT_TRUE(Win::IsDirectory(sPreview + L"/1"));
    EXPECT_TRUE(Win::IsDirectory(sRun));
}

class CmsInspector : public CmsPreviewPage
{
};

// The inspector's copy of the page tree: only "html" among the top node's children (the base line
// is not part of the page the inspector shows), every element closed: one the page leaves open
// gets a last "/name" node at its end.
TEST_F(CmsInspector, TheTreeCopyClosesEachElementAtItsEnd)
{
    m_builder.sPage = L"<html><body>\n<div class=\"a\"><p>x</p></div>\n<ul><li>one<li>two</ul><img src=\"a.png\">\n</body></html>";
    auto pPage = std::make_shared<CCmsPreviewPage>(Builder(), Documents(), m_sTemplate, Style());
    pPage->GetPreviewUrl();
    CCmsInspectorHandler handler(pPage);
    CCmsInspectorHandler::TTree* pTree = handler.GetTextSource();
    ASSERT_NE(pTree, nullptr);
    ASSERT_NE(pTree->begin(), nullptr);
    std::vector<std::wstring> aTop;
    for (auto* p = pTree->begin()->first_child; p; p = p->next_sibling)
        aTop.push_back(p->data.m_sName);
    EXPECT_EQ(aTop, std::vector<std::wstring>{L"html"});
    // The list items the page leaves open get their closing node; the elements closed in the
    // page keep their closing tag.
    int nAdded = 0;
    for (auto* p = pTree->begin(); p; p = CCmsInspectorHandler::TTree::next(p))
    {
        EXPECT_NE(p->data.m_Data, QM::SyntaxParser::XML_ELEMENT) << Win::ToUtf8(p->data.m_sName) << " left open";
        if (p->data.m_Data != QM::SyntaxParser::XML_CLOSED_ELEMENT)
            continue;
        ASSERT_NE(p->last_child, nullptr) << Win::ToUtf8(p->data.m_sName);
        EXPECT_EQ(p->last_child->data.m_sName, L"/" + p->data.m_sName);
        if (p->last_child->data.m_Data != QM::SyntaxParser::GENERIC_NODE)
            continue;
        ++nAdded;
        EXPECT_EQ(p->data.m_sName, L"li");
        EXPECT_EQ(p->last_child->data.m_ptStart, p->data.m_ptEnd);
        EXPECT_EQ(p->last_child->data.m_ptEnd, p->data.m_ptEnd);
    }
    EXPECT_EQ(nAdded, 2) << "the two list items";
    EXPECT_EQ(handler.GetAllText(), pPage->GetReader()->GetText());
    EXPECT_EQ(handler.GetText(CTextPoint(0, 2), CTextPoint(4, 2)), L"<div");
}

// Page to source and back through the map: a copied element maps to the place after "<" and its
// name in the template, a generated one to its anchor, a place outside every entry to (0, 0); a
// source place inside a copied stretch finds the element there, one inside a generated stretch
// its first element, one outside every entry the page's first element.
TEST_F(CmsInspector, PositionsMapBetweenThePageAndTheTemplate)
{
    // Template: line 0 "<html><body>", line 1 "    <div>a</div>", line 2 "<?php echo box(); ?>",
    // line 3 "</body></html>". The page replaces line 2 with the box.
    m_builder.sPage = L"<html><body>\n    <div>a</div>\n<span class=\"box\">B</span>\n</body></html>";
    m_builder.aEntries = {
        Entry(SPreviewMapEntry::Copied, {0, 0}, {0, 2}, {0, 0}, {0, 0}, {0, 2}),
        Entry(SPreviewMapEntry::Generated, {0, 2}, {20, 2}, {6, 2}, {0, 2}, {28, 2}),
        Entry(SPreviewMapEntry::Copied, {20, 2}, {14, 3}, {20, 2}, {28, 2}, {14, 3}),
    };
    auto pPage = std::make_shared<CCmsPreviewPage>(Builder(), Documents(), m_sTemplate, Style());
    pPage->GetPreviewUrl();
    CCmsInspectorHandler handler(pPage);
    // The page's lines are one further down (the base line).
    QM::SyntaxParser::CIterator position(-1, -1);
    handler.MapToSourcePosition(position, 4, 2);
    EXPECT_EQ(position, CTextPoint(8, 1)) << "after \"<div\" in the template";
    handler.MapToSourcePosition(position, 0, 3);
    EXPECT_EQ(position, CTextPoint(6, 2)) << "the box: its statement's anchor";
    handler.MapToSourcePosition(position, 0, 40);
    EXPECT_EQ(position, CTextPoint(0, 0)) << "outside every entry";

    handler.MapFromSourcePosition(position, 6, 1);
    EXPECT_EQ(position, CTextPoint(5, 2)) << "the div's name";
    handler.MapFromSourcePosition(position, 10, 2);
    EXPECT_EQ(position, CTextPoint(1, 3)) << "the box's first element's name";
    const auto* pFirst = handler.ElementForSource(CTextPoint(0, 30));
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->data.m_sName, L"html") << "outside every entry: the page's first element";
}

// A page without an HTML document (no parser component) still renders and is written, but has
// no tree: the handler cannot be made, with the style's error text.
TEST_F(CmsInspector, APageWithoutAnHtmlDocumentRendersButHasNoInspector)
{
    m_builder.sPage = L"<html><body><p>a</p></body></html>";
    auto pPage = std::make_shared<CCmsPreviewPage>(Builder(), nullptr, m_sTemplate, Style());
    EXPECT_EQ(pPage->GetPreviewUrl(), Win::Path::FileUrlOfPath(pPage->GetTempPath()));
    try
    {
        CCmsInspectorHandler handler(pPage);
        ADD_FAILURE() << "a handler without a tree";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_NE(e.GetMessage().find(L"VellumTheme Synx Error!"), std::wstring::npos) << Win::ToUtf8(e.GetMessage());
    }
}

// A handler made before the page was first shown takes the page's tree once it is.
TEST_F(CmsInspector, AHandlerMadeBeforeTheFirstRenderingReadsThePageShownAfter)
{
    m_builder.sPage = L"<html><body><p>a</p></body></html>";
    auto pPage = std::make_shared<CCmsPreviewPage>(Builder(), Documents(), m_sTemplate, Style());
    CCmsInspectorHandler handler(pPage);
    EXPECT_EQ(m_builder.nBuilds, 0) << "nothing rendered for the handler";
    pPage->GetPreviewUrl();
    bool bP = false;
    for (auto* p = handler.GetTextSource()->begin(); p; p = CCmsInspectorHandler::TTree::next(p))
        bP = bP || p->data.m_sName == L"p";
    EXPECT_TRUE(bP);
}

// ApplyChanges renders again only after a change was reported, and takes the new tree.
TEST_F(CmsInspector, ApplyChangesRendersOnlyAfterAChange)
{
    m_builder.sPage = L"<html><body><p>a</p></body></html>";
    auto pPage = std::make_shared<CCmsPreviewPage>(Builder(), Documents(), m_sTemplate, Style());
    pPage->GetPreviewUrl();
    CCmsInspectorHandler handler(pPage);
    const int nBuilds = m_builder.nBuilds;
    handler.ApplyChanges();
    EXPECT_EQ(m_builder.nBuilds, nBuilds) << "no change reported";
    m_builder.sPage = L"<html><body><p>a</p><div>b</div></body></html>";
    handler.OnTextChanged(0, nullptr);
    EXPECT_TRUE(handler.IsChanged());
    handler.ApplyChanges();
    EXPECT_EQ(m_builder.nBuilds, nBuilds + 1);
    EXPECT_FALSE(handler.IsChanged());
    bool bDiv = false;
    for (auto* p = handler.GetTextSource()->begin(); p; p = CCmsInspectorHandler::TTree::next(p))
        bDiv = bDiv || p->data.m_sName == L"div";
    EXPECT_TRUE(bDiv) << "the new page's tree";
    EXPECT_NE(ReadBytes(pPage->GetTempPath()).find("<div>b</div>"), std::string::npos) << "the file rewritten";
    handler.ApplyChanges();
    EXPECT_EQ(m_builder.nBuilds, nBuilds + 1) << "once per change";
}

} // namespace
