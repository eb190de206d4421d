// The CSS document opener through the wired inspector in the running host: the style sheets a
// page names found from the page's folder and opened (or taken as they are open), each bound with
// its own content, filler manager and view content manager, kept over rebinds and dropped when
// the page no longer names them; and the preview component's list of CSS parser documents.

#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/BufferCSSFillers.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/DynCSSCodeToBufferCSSChanger.h"
#include "PagePeek/components/WebBrowserComponent.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Quillmere/ChildFrame/ChildFrame.h"
#include "Win/CodePage.h"
#include "Win/Gui/Messages.h"
#include "tests/integration/pagepeek/InspectorWiringHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace CSSOpenerTest
{

using namespace InspectorWiringTest;

using CSSOpenerHost = InspectorWiringHost;

TEST_F(CSSOpenerHost, ReferencesFromThePagesFolderOpenTheirFilesAndAddressesOpenNothing)
{
    Write(L"site/css/my style.css", "p { color: red }\n");
    Write(L"shared/site.css", "p { margin: 0 }\n");
    Write(L"site/UPPER.CSS", "p { padding: 0 }\n");
    Write(L"site/a.css.bak.css", "p { padding: 0 }\n");
    Write(L"site/.css", "p { padding: 0 }\n");
    ASSERT_TRUE(OpenPage(L"site/page.html",
                         "<!DOCTYPE html>\n<html><head>\n"
                         "<link rel=\"stylesheet\" href=\"css/my%20style.css\">\n"
                         "<link rel=\"stylesheet\" href=\"../shared/site.css\">\n"
                         "<link rel=\"stylesheet\" href=\"http://example.invalid/remote.css\">\n"
                         "<link rel=\"stylesheet\" href=\"UPPER.CSS\">\n"
                         "<link rel=\"stylesheet\" href=\"a.css.bak.css\">\n"
                         "<link rel=\"stylesheet\" href=\".css\">\n"
                         "</head><body><p id=\"last\">x</p></body></html>\n"));
    ASSERT_TRUE(Wire());
    EXPECT_EQ(BoundNames(), (std::vector<std::wstring>{L"my style.css", L"site.css"}));
    EXPECT_NE(OpenDocumentOf(L"site/css/my style.css"), nullptr);
    EXPECT_NE(OpenDocumentOf(L"shared/site.css"), nullptr);
    for (const wchar_t* sName : {L"site/UPPER.CSS", L"site/a.css.bak.css", L"site/.css"})
        EXPECT_EQ(OpenDocumentOf(sName), nullptr) << Narrow(sName);
}

// The fillers of one name in a manager.
int CountFillers(CContentFillerManager* pManager, const std::wstring& sName)
{
    const auto& aFillers = pManager->GetFillers();
    return int(std::count_if(aFillers.begin(), aFillers.end(), [&](const auto& p) { return p->GetName() == sName; }));
}

int RuleCount(CCSSDocOpener* pOpener, QM::SDK::IDocument* pDocument)
{
    CStaticCSSCodeViewContentManager* pManager = pOpener->FindManager(pDocument);
    return pManager ? int(pManager->GetStaticContent()->GetStyleSheet()->GetCodeRules().size()) : -1;
}

TEST_F(CSSOpenerHost, AnAttributeValueATextAndAnImportEndingInCssAreReferences)
{
    Write(L"theme/dark.css", "p { color: red }\n");
    Write(L"notes.css", "p { margin: 0 }\n");
    Write(L"imported.css", "p { padding: 0 }\n");
    ASSERT_TRUE(OpenPage(L"page.html", "<!DOCTYPE html>\n<html><head>\n"
                                       "<style>@import \"imported.css\";\np { border: 0 }</style>\n"
                                       "</head><body><div data-theme=\"theme/dark.css\">a</div>\n"
                                       "<p id=\"last\">notes.css</p></body></html>\n"));
    ASSERT_TRUE(Wire());
    std::vector<std::wstring> aNames = BoundNames();
    std::sort(aNames.begin(), aNames.end());
    EXPECT_EQ(aNames, (std::vector<std::wstring>{L"dark.css", L"imported.css", L"notes.css"}));
}

TEST_F(CSSOpenerHost, AnOpenSheetAndANewOneAreFilledAtOnceAndClosingItsFrameHidesIt)
{
    Write(L"fresh.css", "p { color: red }\n");
    QM::SDK::IDocument* pOpen = dynamic_cast<QM::SDK::IDocument*>(Open(L"open.css", "p { margin: 0 }\nb { x: y }\n"));
    ASSERT_NE(pOpen, nullptr);
    ASSERT_TRUE(InspectorTest::ParseNow(pOpen, L"CSS"));
    ASSERT_TRUE(OpenPage(L"page.html", "<!DOCTYPE html>\n<html><head>\n"
                                       "<link rel=\"stylesheet\" href=\"open.css\">\n"
                                       "<link rel=\"stylesheet\" href=\"fresh.css\">\n"
                                       "</head><body><p id=\"last\">x</p></body></html>\n"));
    m_pMain = std::make_unique<CContentFillerManager>(&m_binds, nullptr, &DocTest::Host());
    m_pMain->Init();
    m_pStorage = std::make_unique<CViewContentManagerStorageWithCSS>(&m_binds, m_pMain.get(), m_pFrame, nullptr);
    m_pStorage->Bind(m_pFrame->GetTextView());
    m_pStorage->Activate();
    // The activation leaves the files the page names until the page has been shown (no page is
    // built here): they are bound at once now, as a pick binds them.
    EXPECT_EQ(OpenDocumentOf(L"fresh.css"), nullptr);
    ASSERT_TRUE(Opener()->AreFilesWaiting());
    Opener()->BindWaitingFiles();
    QM::SDK::IDocument* pFresh = OpenDocumentOf(L"fresh.css");
    ASSERT_NE(pFresh, nullptr);
    // Bound, and without a turn of the loop: the open sheet has its rules, and so has the new
    // one, parsed as it was opened; its background pass later leaves them as they are.
    EXPECT_EQ(RuleCount(Opener(), pOpen), 2);
    EXPECT_EQ(RuleCount(Opener(), pFresh), 1);
    DocTest::Pump(100);
    EXPECT_EQ(RuleCount(Opener(), pFresh), 1);

    // The user closes the new sheet's frame: it hides, the document stays bound.
    CChildFrame* pFrame = FrameOf(pFresh);
    ASSERT_NE(pFrame, nullptr);
    pFrame->SendMessage(Win::WM_CLOSE);
    DocTest::Pump();
    EXPECT_TRUE(pFrame->IsHidden());
    EXPECT_EQ(OpenDocumentOf(L"fresh.css"), pFresh);
    EXPECT_NE(Opener()->FindManager(pFresh), nullptr);
}

TEST_F(CSSOpenerHost, RebindsKeepOneChangerAndOneManagerPerFileAndDropAFileNoLongerNamed)
{
    Write(L"a.css", "p { color: red }\n");
    Write(L"b.css", "p { margin: 0 }\n");
    const std::string sHead = "<!DOCTYPE html>\n<html><head>\n<link rel=\"stylesheet\" href=\"a.css\">\n";
    ASSERT_TRUE(OpenPage(L"page.html", sHead + "<link rel=\"stylesheet\" href=\"b.css\">\n"
                                               "</head><body><p id=\"last\">x</p></body></html>\n"));
    ASSERT_TRUE(Wire());
    const std::size_t nManagers = m_pStorage->GetManagers().size();
    const std::size_t nMainFillers = m_pMain->GetFillers().size();
    CContentFillerManager* pCSS = m_pStorage->GetCSSFillerManager();
    const std::wstring sChanger = L"DynCSSCodeToBufferCSSContentChanger";
    // The page's rule changer's and the opener's.
    ASSERT_EQ(CountFillers(pCSS, sChanger), 2);
    ASSERT_EQ(nManagers, 5u);
    QM::SDK::IDocument* pB = OpenDocumentOf(L"b.css");
    CStaticCSSCodeViewContentManager* pBManager = Opener()->FindManager(pB);
    ASSERT_NE(pBManager, nullptr);
    for (int i = 0; i < 2; ++i)
        Opener()->Rebind(true);
    EXPECT_EQ(CountFillers(pCSS, sChanger), 2);
    EXPECT_EQ(m_pStorage->GetManagers().size(), nManagers);
    EXPECT_EQ(m_pMain->GetFillers().size(), nMainFillers);
    EXPECT_EQ(Opener()->FindManager(pB), pBManager);
    EXPECT_EQ(Opener()->GetDOMToCodeFiller()->GetStaticContents().size(), 3u);

    // The user takes the second link's line out of the page: its rebind drops b.css's manager.
    QM::Editor::IDocBuffer* pBuffer = InspectorTest::BufferOf(m_pDoc);
    QM::Editor::CTextIterator from = pBuffer->Begin();
    from.SetPos(0, 3);
    QM::Editor::CTextIterator to = from;
    to.SetPos(0, 4);
    pBuffer->DeleteText(from, to);
    EXPECT_TRUE(DocTest::PumpUntil([&] { return BoundNames() == std::vector<std::wstring>{L"a.css"}; }))
        << Narrow(TextOf(m_pDocument));
    EXPECT_EQ(Opener()->FindManager(pB), nullptr);
    EXPECT_EQ(m_pStorage->GetManagers().size(), nManagers - 1);
    EXPECT_EQ(CountFillers(pCSS, sChanger), 2);
}

// A filler that rebinds the opener while the main manager's refresh runs, as a rebind comes when
// the page's build waits for the page and the page's parse arrives meanwhile.
class CRebindingFiller : public IContentFiller
{
public:
    CRebindingFiller(IContent* pContent, CCSSDocOpener* pOpener) : m_pContent(pContent), m_pOpener(pOpener) {}
    void Unbind() override {}
    std::shared_ptr<IContentNode> Refill() override
    {
        m_pOpener->Rebind(true);
        return nullptr;
    }
    IContent* GetSourceContent() override { return m_pContent; }
    IContent* GetDestContent() override { return m_pContent; }
    std::wstring GetName() override { return L"Rebinding"; }
    void OnRefreshDone() override {}
    void SetDocumentPath(const std::wstring&) override {}

private:
    IContent* m_pContent;
    CCSSDocOpener* m_pOpener;
};

TEST_F(CSSOpenerHost, ARebindDuringARefreshLeavesTheRefreshsFillersTheirContents)
{
    Write(L"a.css", "p { color: red }\n");
    ASSERT_TRUE(OpenPage(L"page.html", "<!DOCTYPE html>\n<html><head><style>p { margin: 0 }\nb { x: y }</style>\n"
                                       "<link rel=\"stylesheet\" href=\"a.css\">\n"
                                       "</head><body><p id=\"last\">x</p></body></html>\n"));
    ASSERT_TRUE(Wire());
    CBufferCSSContent changed;
    changed.Init();
    m_pMain->AddFiller(std::make_shared<CRebindingFiller>(&changed, Opener()));
    // The refresh starts at the rebinding filler; the page's own style blocks' filler runs after it.
    m_pMain->Refresh(&changed, nullptr, true);
    m_pMain->Refresh(&changed, nullptr, true);
    ASSERT_NE(Opener()->GetOwnContent(), nullptr);
    EXPECT_EQ(Opener()->GetOwnContent()->GetStyleSheet()->GetCodeRules().size(), 2u);
    EXPECT_EQ(BoundNames(), std::vector<std::wstring>{L"a.css"});
}

TEST_F(CSSOpenerHost, TheIncludeManagerListsCSSParserDocumentsUntilTheirViewArrives)
{
    CCSSIncludeManager* pIncludes = BrowserImpl()->GetCSSIncludeManager();
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        DocTest::Host().GetComponent(L"IParserComponent"));
    ASSERT_TRUE(pParser);
    QM::SyntaxParser::ISynxDocumentManager* pManager = pParser->GetSynxDocManager();
    // A file's parser document without a view stays listed under its path; a name whose
    // first ".css" is not at its end is not listed.
    Write(L"lib/site.css", "p { color: red }\n");
    Write(L"lib/site.css.bak.css", "p { color: red }\n");
    const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pFile = pManager->GetFileDocument(File(L"lib/site.css"), nullptr);
    const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pBak =
        pManager->GetFileDocument(File(L"lib/site.css.bak.css"), nullptr);
    ASSERT_TRUE(pFile && pBak);
    EXPECT_EQ(pIncludes->Find(pFile->GetPathName()), pFile);
    EXPECT_EQ(pIncludes->Find(pBak->GetPathName()), nullptr);

    // A sheet opened in the editor is listed as its parser document is set up, and dropped when
    // its view arrives.
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pListed;
    boost::signals2::scoped_connection c = pManager->sigDocumentInitialized.connect(
        [&](std::shared_ptr<QM::SyntaxParser::ISynxDocument> p) { pListed = pIncludes->Find(p->GetPathName()); });
    QM::SDK::IDocument* pOpen = dynamic_cast<QM::SDK::IDocument*>(Open(L"opened.css", "b { x: y }\n"));
    ASSERT_NE(pOpen, nullptr);
    ASSERT_NE(pListed, nullptr);
    EXPECT_EQ(pIncludes->Find(pListed->GetPathName()), nullptr);
    EXPECT_EQ(pIncludes->Find(pFile->GetPathName()), pFile);
}

} // namespace CSSOpenerTest
