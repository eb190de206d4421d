// The style sheets that pages link, in the running program: the CSS factory's registry, fed
// with links as the pages' file-browser handlers report them, keeps each linked sheet's
// selectors in the program's CSS tree while some page that links it stays open. Pages and
// sheets are real files in a folder of the test's own; pages open in real offscreen views.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IFileBrowserCtrl.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/Tree.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Synx/Components/SynxDocument/Factories/CSSCodeStructureHandler.h"
#include "Synx/Components/SynxDocument/Factories/ScriptSynxDocFactories.h"
#include "Synx/Components/SynxDocument/FileBrowserHandlers.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace LinkedStyleSheets
{

using namespace QM::SyntaxParser;
using CTree = CCodeStructureTree<CPhpMember>;

IParserComponent& Parser()
{
    auto* pComponent = dynamic_cast<IParserComponent*>(DocTest::Host().GetComponent(L"IParserComponent").get());
    if (!pComponent)
        throw QM::Base::CCriticalError(L"the program runs without its parser library", __LINE__, __FILE__);
    return *pComponent;
}

void CollectNames(CTree::node* pParent, const CSharedPath& file, std::set<std::wstring>& names)
{
    for (CTree::node* c = pParent->first_child; c; c = c->next_sibling)
    {
        if (c->data.HasLocationIn(file))
            names.insert(c->data.m_sName);
        CollectNames(c, file, names);
    }
}

// Keeps the bar's items; the handlers only need it to take them.
class CRecordingCtrl : public IFileBrowserCtrl
{
public:
    TTreeItem InsertItem(STreeInsert item) override
    {
        m_aTexts.push_back(item.sText);
        return m_aTexts.size();
    }
    int AddImage(Win::HICON) override { return 0; }
    std::vector<std::wstring> m_aTexts;
};

class LinkedStyleSheetsTest : public DocTest::CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        auto pFactory = std::dynamic_pointer_cast<CCSSSynxDocFactory>(
            Parser().GetSynxDocManager()->FindFactory(L"CSSSynxDocFactory"));
        ASSERT_NE(pFactory, nullptr);
        m_pSheets = pFactory->GetLinkedStyleSheetRegistry();
        ASSERT_NE(m_pSheets, nullptr);
        m_pTree = Parser().GetCodeStructure()->GetCssTree();
        Win::CreateFolder(File(L"site/css"), true);
        Win::CreateFolder(File(L"site/pages"), true);
        Win::WriteFileAtomic(File(L"site/css/a.css"), ".alpha { color: red; }\n#top { margin: 0; }\n");
        Win::WriteFileAtomic(File(L"site/css/b.css"), ".beta { color: blue; }\n");
        Win::WriteFileAtomic(File(L"site/css/caps.CSS"), ".shout { color: red; }\n");
    }

    // The members the CSS tree holds of the file.
    std::set<std::wstring> Members(const std::wstring& sName)
    {
        std::set<std::wstring> names;
        std::lock_guard lock(m_pTree->m_cs);
        CollectNames(m_pTree->GetRoot(), CSharedPath(File(sName)), names);
        return names;
    }
    bool Holds(const std::wstring& sName) { return !Members(sName).empty(); }

    CQuillmereDoc* OpenPage(const std::wstring& sName)
    {
        return Open(sName, "<html><head></head><body><p class=\"alpha\">x</p></body></html>\n");
    }
    static void Close(CQuillmereDoc* pHost)
    {
        pHost->Close();
        DocTest::Pump(20);
    }

    CCSSCodeStructureHandler* m_pSheets = nullptr;
    CTree* m_pTree = nullptr;
};

TEST_F(LinkedStyleSheetsTest, ASheetLinkedByTwoPagesStaysUntilTheSecondCloses)
{
    CQuillmereDoc* pFirst = OpenPage(L"site/pages/one.html");
    CQuillmereDoc* pSecond = OpenPage(L"site/two.html");
    ASSERT_TRUE(pFirst && pSecond);
    m_pSheets->AddLinkedStyleSheet(File(L"site/pages/one.html"), L"../css/a.css");
    EXPECT_EQ(Members(L"site/css/a.css"), (std::set<std::wstring>{L"alpha", L"top"}));
    // Found from the page's folder upwards, as the first page names it another way.
    m_pSheets->AddLinkedStyleSheet(File(L"site/two.html"), L"css/a.css");
    EXPECT_EQ(m_pSheets->GetReferenceCount(File(L"site/css/a.css")), 1);
    Close(pFirst);
    EXPECT_TRUE(Holds(L"site/css/a.css"));
    EXPECT_EQ(m_pSheets->GetReferenceCount(File(L"site/css/a.css")), 0);
    Close(pSecond);
    EXPECT_FALSE(Holds(L"site/css/a.css"));
    EXPECT_EQ(m_pSheets->GetReferenceCount(File(L"site/css/a.css")), -1);
}

TEST_F(LinkedStyleSheetsTest, APageNamingASheetTwiceCountsOnce)
{
    CQuillmereDoc* pPage = OpenPage(L"site/pages/one.html");
    ASSERT_NE(pPage, nullptr);
    const std::wstring sPage = File(L"site/pages/one.html");
    for (const wchar_t* szLink : {L"../css/a.css", L"../css/a.css", L"./../css/a.css", L"..\\css\\a.css"})
        m_pSheets->AddLinkedStyleSheet(sPage, szLink);
    m_pSheets->AddLinkedStyleSheet(sPage, L"css/b.css");
    EXPECT_EQ(m_pSheets->GetReferenceCount(File(L"site/css/a.css")), 0);
    EXPECT_EQ(m_pSheets->GetLinkedSheets(sPage),
              (std::vector<std::wstring>{File(L"site/css/a.css"), File(L"site/css/b.css")}));
    EXPECT_EQ(Members(L"site/css/b.css"), std::set<std::wstring>{L"beta"});
    Close(pPage);
    EXPECT_FALSE(Holds(L"site/css/a.css"));
    EXPECT_FALSE(Holds(L"site/css/b.css"));
    EXPECT_TRUE(m_pSheets->GetLinkedSheets(sPage).empty());
}

// Only a link ending in ".css", in small letters, that names an existing file is followed.
TEST_F(LinkedStyleSheetsTest, OtherLinksAreNotFollowed)
{
    const std::wstring sPage = File(L"site/pages/one.html");
    for (const wchar_t* szLink : {L"../css/caps.CSS", L"../css/a.css?v=2", L"../css/a.css.map", L"../css/none.css",
                                  L"script.js", L".css", L"http://example.org/a.css", L""})
        m_pSheets->AddLinkedStyleSheet(sPage, szLink);
    EXPECT_TRUE(m_pSheets->GetLinkedSheets(sPage).empty());
    EXPECT_FALSE(Holds(L"site/css/caps.CSS"));
    // A page not saved yet has no folder to start from.
    m_pSheets->AddLinkedStyleSheet(L"Untitled1", L"site/css/a.css");
    EXPECT_TRUE(m_pSheets->GetLinkedSheets(L"Untitled1").empty());
}

TEST_F(LinkedStyleSheetsTest, ASheetOpenInTheEditorKeepsItsMembersWhileLinked)
{
    CQuillmereDoc* pPage = OpenPage(L"site/pages/one.html");
    CQuillmereDoc* pSheet = Open(L"site/css/a.css", ".alpha { color: red; }\n#top { margin: 0; }\n");
    ASSERT_TRUE(pPage && pSheet);
    // The open sheet's members come from its document, once the user pauses.
    ASSERT_TRUE(DocTest::PumpUntil([&] { return Holds(L"site/css/a.css"); }));
    m_pSheets->AddLinkedStyleSheet(File(L"site/pages/one.html"), L"../css/a.css");
    Close(pSheet);
    ASSERT_TRUE(DocTest::PumpUntil([&] { return Holds(L"site/css/a.css"); }, 3000))
        << "the sheet's members left with its document";
    EXPECT_EQ(Members(L"site/css/a.css"), (std::set<std::wstring>{L"alpha", L"top"}));
    Close(pPage);
    EXPECT_FALSE(Holds(L"site/css/a.css"));
}

// A page renamed while it links a sheet still lets go of the sheet when it closes under its new
// name; a sheet both names link counts once for the page.
TEST_F(LinkedStyleSheetsTest, ARenamedPageKeepsItsLinks)
{
    CQuillmereDoc* pPage = OpenPage(L"site/pages/one.html");
    CQuillmereDoc* pOther = OpenPage(L"site/pages/two.html");
    ASSERT_TRUE(pPage && pOther);
    m_pSheets->AddLinkedStyleSheet(File(L"site/pages/one.html"), L"../css/a.css");
    m_pSheets->AddLinkedStyleSheet(File(L"site/pages/renamed.html"), L"../css/a.css");
    m_pSheets->AddLinkedStyleSheet(File(L"site/pages/two.html"), L"../css/b.css");
    ASSERT_TRUE(pPage->Rename(File(L"site/pages/renamed.html")));
    EXPECT_TRUE(m_pSheets->GetLinkedSheets(File(L"site/pages/one.html")).empty());
    EXPECT_EQ(m_pSheets->GetLinkedSheets(File(L"site/pages/renamed.html")),
              std::vector<std::wstring>{File(L"site/css/a.css")});
    EXPECT_EQ(m_pSheets->GetReferenceCount(File(L"site/css/a.css")), 0);
    Close(pPage);
    EXPECT_FALSE(Holds(L"site/css/a.css"));
    EXPECT_TRUE(Holds(L"site/css/b.css"));
    Close(pOther);
    EXPECT_FALSE(Holds(L"site/css/b.css"));
}

// A sheet whose last link went while the editor still has it open keeps its members until the
// editor closes it.
TEST_F(LinkedStyleSheetsTest, AnOpenSheetOutlivesItsLastLink)
{
    CQuillmereDoc* pSheet = Open(L"site/css/b.css", ".beta { color: blue; }\n");
    CQuillmereDoc* pPage = OpenPage(L"site/pages/one.html");
    ASSERT_TRUE(pPage && pSheet);
    ASSERT_TRUE(DocTest::PumpUntil([&] { return Holds(L"site/css/b.css"); }));
    m_pSheets->AddLinkedStyleSheet(File(L"site/pages/one.html"), L"../css/b.css");
    Close(pPage);
    EXPECT_TRUE(Holds(L"site/css/b.css"));
    Close(pSheet);
    EXPECT_FALSE(Holds(L"site/css/b.css"));
}

TEST_F(LinkedStyleSheetsTest, ASheetLinkedAgainAfterItsLastLinkClosedComesBack)
{
    for (int nRound = 0; nRound < 3; ++nRound)
    {
        SCOPED_TRACE(nRound);
        CQuillmereDoc* pPage = OpenPage(L"site/pages/one.html");
        ASSERT_NE(pPage, nullptr);
        m_pSheets->AddLinkedStyleSheet(File(L"site/pages/one.html"), L"../css/a.css");
        const std::set<std::wstring> expected =
            nRound == 0 ? std::set<std::wstring>{L"alpha", L"top"}
                        : std::set<std::wstring>{L"alpha" + std::to_wstring(nRound - 1)};
        EXPECT_EQ(Members(L"site/css/a.css"), expected);
        Close(pPage);
        EXPECT_FALSE(Holds(L"site/css/a.css"));
        // The file changes while nobody links it: the next link reads it as it is then.
        Win::WriteFileAtomic(File(L"site/css/a.css"), ".alpha" + std::to_string(nRound) + " { color: red; }\n");
    }
    CQuillmereDoc* pPage = OpenPage(L"site/pages/one.html");
    ASSERT_NE(pPage, nullptr);
    m_pSheets->AddLinkedStyleSheet(File(L"site/pages/one.html"), L"../css/a.css");
    EXPECT_EQ(Members(L"site/css/a.css"), std::set<std::wstring>{L"alpha2"});
}

// The page's own file-browser handler reports each link it shows to the registry, on every
// rebuild of the bar; the bar here is a recording control.
TEST_F(LinkedStyleSheetsTest, TheHtmlFileBrowserHandlerReportsThePagesLinks)
{
    CQuillmereDoc* pPage = OpenPage(L"site/pages/one.html");
    ASSERT_NE(pPage, nullptr);
    std::shared_ptr<ISynxDocument> pDocument = Parser().GetSynxDocManager()->GetDocument(pPage);
    ASSERT_NE(pDocument, nullptr);
    CDefRegions* pRegions = Parser().GetDefRegions();
    CHtmlFileBrowserHandler prototype(pRegions, m_pSheets);
    std::shared_ptr<CFileBrowserHandler> pHandler = prototype.Clone(pDocument->GetSemanticParser(L"HTML"));
    pHandler->InitComponent(pDocument.get());
    ISynRegion* pLink = pRegions->m_pXml->m_pElement->m_pAttribute->m_pLinkValue;
    tree<SSemanticTreeNode> page;
    auto root = page.append_top(SSemanticTreeNode(L"--XML--", nullptr, 0, 0, 1, 0, GENERIC_NODE));
    int nLine = 1;
    for (const wchar_t* szLink : {L"../css/a.css", L"../css/caps.CSS", L"app.js", L"../css/b.css"})
    {
        page.append_child(root, SSemanticTreeNode(szLink, pLink, 0, nLine, 1, nLine, XML_ATTRIBUTE_VALUE));
        ++nLine;
    }
    for (int nRebuild = 0; nRebuild < 2; ++nRebuild)
    {
        CRecordingCtrl bar;
        pHandler->AddHeading(&bar);
        for (auto n = page.begin(); n; n = tree<SSemanticTreeNode>::next(n))
            if (n->parent)
            {
                STreeInsert item;
                pHandler->FillInsertStruct(item, n, kTreeRoot);
                if (!item.sText.empty())
                    bar.InsertItem(item);
            }
        EXPECT_EQ(bar.m_aTexts.size(), 6u);
    }
    EXPECT_EQ(m_pSheets->GetLinkedSheets(File(L"site/pages/one.html")),
              (std::vector<std::wstring>{File(L"site/css/a.css"), File(L"site/css/b.css")}));
    EXPECT_EQ(m_pSheets->GetReferenceCount(File(L"site/css/a.css")), 0);
    EXPECT_TRUE(Holds(L"site/css/a.css"));
    EXPECT_TRUE(Holds(L"site/css/b.css"));
    EXPECT_FALSE(Holds(L"site/css/caps.CSS"));
    Close(pPage);
    EXPECT_FALSE(Holds(L"site/css/a.css"));
    EXPECT_FALSE(Holds(L"site/css/b.css"));
}

// Links and closings of pages in a seeded random order, against a model that says which sheets
// some open page links: a sheet is in the tree exactly while it is linked.
TEST_F(LinkedStyleSheetsTest, RandomLinksAndClosingsKeepExactlyTheLinkedSheets)
{
    const std::vector<std::wstring> aSheets = {L"a.css", L"b.css", L"c.css"};
    Win::WriteFileAtomic(File(L"site/css/c.css"), ".gamma { top: 0; }\n");
    // Pages at three depths; each names the sheets its own way.
    const std::vector<std::pair<std::wstring, std::wstring>> aPages = {
        {File(L"site/p0.html"), L"css/"},
        {File(L"site/pages/p1.html"), L"../css/"},
        {File(L"site/pages/p2.html"), L"./../css/"},
        {File(L"site/pages/deep/p3.html"), L"css/"}};
    std::map<std::wstring, std::set<std::wstring>> model;
    std::mt19937 random(109);
    for (int nStep = 0; nStep < 300; ++nStep)
    {
        const std::size_t nPage = random() % aPages.size();
        const auto& [sPage, sPrefix] = aPages[nPage];
        if (random() % 3 == 0)
        {
            m_pSheets->OnDocumentClosed(sPage);
            model.erase(sPage);
        }
        else
        {
            const std::wstring& sSheet = aSheets[random() % aSheets.size()];
            m_pSheets->AddLinkedStyleSheet(sPage, sPrefix + sSheet);
            model[sPage].insert(sSheet);
        }
        for (const std::wstring& sSheet : aSheets)
        {
            int nPairs = 0;
            for (const auto& [sLinking, sheets] : model)
                nPairs += int(sheets.count(sSheet));
            SCOPED_TRACE("step " + std::to_string(nStep) + " " + Win::ToUtf8(sSheet));
            ASSERT_EQ(Holds(L"site/css/" + sSheet), nPairs > 0);
            ASSERT_EQ(m_pSheets->GetReferenceCount(File(L"site/css/" + sSheet)), nPairs - 1);
        }
    }
    for (const auto& [sPage, sPrefix] : aPages)
        m_pSheets->OnDocumentClosed(sPage);
    for (const std::wstring& sSheet : aSheets)
        EXPECT_FALSE(Holds(L"site/css/" + sSheet));
}

} // namespace LinkedStyleSheets
