// The preview library PagePeek.so as the real program loads it, offscreen: the component, its
// frame storages following the document frames, the frames' mode keys, and the inspector
// manager with a plug-in's HTML manager.

#include "Interface/PagePeek/IInspectorManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Lib/handlers/ModeViewHandlerStorage.h"
#include "Lib/testing/NullChildFrame.h"
#include "PagePeek/HandlerManagement/HandlerManager.h"
#include "PagePeek/HandlerManagement/InspectorManager.h"
#include "PagePeek/HandlerManagement/PreviewDocument.h"
#include "tests/integration/pagepeek/PagePeekHost.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using namespace PagePeekTest;
using DocTest::CDocFixture;

class PagePeekHost : public CDocFixture
{
};

TEST_F(PagePeekHost, ComponentIsFoundAndHasNoFrameBeforeOne)
{
    DocTest::Manager().CloseAll()->Close();
    DocTest::Pump();
    QM::PagePeek::IWebBrowserComponent* pBrowser = Browser();
    ASSERT_NE(pBrowser, nullptr);
    EXPECT_EQ(pBrowser->GetComponentName(), L"IWebBrowserComponent");
    EXPECT_NE(pBrowser->GetHandlerManager(), nullptr);
    EXPECT_NE(pBrowser->GetInspectorManager(), nullptr);
    ASSERT_NE(pBrowser->GetUIManager(), nullptr);
    EXPECT_EQ(pBrowser->GetUIManager()->GetCurrentFrameStorage(), nullptr);
    try
    {
        pBrowser->GetCurrentInspector();
        ADD_FAILURE() << "an inspector without a frame";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Critical error: Empty  Current Frame Storage!");
        EXPECT_EQ(e.GetLine(), 157);
    }
    EXPECT_EQ(pBrowser->GetCurrentWebBrowserView(), nullptr);
    EXPECT_EQ(BrowserImpl()->GetCurrentEditView(), nullptr);
    EXPECT_NE(pBrowser->GetClassFinder(), nullptr);
}

TEST_F(PagePeekHost, EachFrameGetsOneStorageAndOnePairOfModeKeys)
{
    DocTest::Manager().CloseAll()->Close();
    DocTest::Pump();
    const std::size_t nBefore = UI()->GetFrameStorageCount();
    auto* pA = Open(L"a.html", "<p>a</p>\n");
    auto* pB = Open(L"b.css", "p {}\n");
    ASSERT_TRUE(pA && pB);
    QM::SDK::IDocument* pDocA = dynamic_cast<QM::SDK::IDocument*>(pA);
    QM::SDK::IDocument* pDocB = dynamic_cast<QM::SDK::IDocument*>(pB);
    CChildFrame* pFrameA = FrameOf(pDocA);
    CChildFrame* pFrameB = FrameOf(pDocB);
    ASSERT_TRUE(pFrameA && pFrameB);

    Activate(pDocA);
    Activate(pDocB);
    Activate(pDocA);
    EXPECT_EQ(UI()->GetFrameStorageCount(), nBefore + 2);
    QM::PagePeek::CFrameStorage* pStorageA = UI()->FindFrameStorage(pFrameA);
    ASSERT_NE(pStorageA, nullptr);
    EXPECT_EQ(CurrentStorage(), pStorageA);
    EXPECT_EQ(pStorageA->GetDocument(), pDocA);
    EXPECT_EQ(BrowserImpl()->GetCurrentEditView(), pDocA->GetActiveView());
    // The current frame's own inspector; a style sheet's frame has none.
    ASSERT_NE(pStorageA->GetPreviewDocument()->GetInspector(), nullptr);
    EXPECT_EQ(Browser()->GetCurrentInspector(), pStorageA->GetPreviewDocument()->GetInspector());
    EXPECT_EQ(UI()->FindFrameStorage(pFrameB)->GetPreviewDocument()->GetInspector(), nullptr);
    for (CChildFrame* pFrame : {pFrameA, pFrameB})
    {
        EXPECT_EQ(CountHotKeys(pFrame, L"ViewPrev"), 1);
        EXPECT_EQ(CountHotKeys(pFrame, L"ViewNext"), 1);
        for (QM::SDK::ICommand* pCmd : pFrame->GetCommands())
            if (pCmd->GetCommandName() == L"CHotKeyCmd")
            {
                const bool bNext = pCmd->GetCaption() == L"ViewNext";
                EXPECT_EQ(pCmd->GetDefaultHotKeys(),
                          (std::vector<QM::SDK::SHotKey>{{bNext ? 0x27 : 0x25, QM::SDK::kHotKeyAlt}}));
                EXPECT_EQ(pCmd->GetCategory(), L"-");
            }
    }

    // A frame that was never activated leaves everything as it is.
    QM::Testing::CNullChildFrame never;
    UI()->RemoveFrameStorage(&never);
    BrowserImpl()->OnChildFrameDestroy(&never);
    EXPECT_EQ(UI()->GetFrameStorageCount(), nBefore + 2);
    EXPECT_EQ(CurrentStorage(), pStorageA);

    // The current frame's storage going leaves no current frame storage until the next
    // activation, which builds a new one; the frame keeps its one pair of keys.
    UI()->SetCurrentChildFrame(pFrameA);
    UI()->RemoveFrameStorage(pFrameA);
    EXPECT_EQ(UI()->GetCurrentFrameStorage(), nullptr);
    EXPECT_EQ(UI()->GetFrameStorageCount(), nBefore + 1);
    EXPECT_EQ(UI()->FindFrameStorage(pFrameB) != nullptr, true);
    Activate(pDocB);
    Activate(pDocA);
    EXPECT_EQ(UI()->GetFrameStorageCount(), nBefore + 2);
    EXPECT_EQ(CountHotKeys(pFrameA, L"ViewNext"), 1);
    // Closing a frame destroys its storage.
    ASSERT_TRUE(pDocA->Close());
    DocTest::Pump();
    EXPECT_EQ(UI()->GetFrameStorageCount(), nBefore + 1);
    EXPECT_EQ(UI()->FindFrameStorage(pFrameB) != nullptr, true);
}

// A plug-in that takes over the preview of ".tpl" files.
struct SCounts
{
    int nInspectorWrappers = 0;
    int nPreviewWrappers = 0;
    int nAsked = 0;
};

class CTplInspector : public QM::PagePeek::IHTMLInspectorHandlerWraper
{
public:
    explicit CTplInspector(SCounts* p) : m_p(p) { ++m_p->nInspectorWrappers; }
    ~CTplInspector() override { --m_p->nInspectorWrappers; }
    bool IsEnabled() override { return true; }
    std::wstring GetText(QM::SyntaxParser::CIterator, QM::SyntaxParser::CIterator) override { return {}; }
    std::wstring GetAllText() override { return {}; }
    QM::SyntaxParser::tree<QM::SyntaxParser::SSemanticTreeNode>* GetTextSource() override { return nullptr; }
    void MapToSourcePosition(QM::SyntaxParser::CIterator&, int, int) override {}
    void MapFromSourcePosition(QM::SyntaxParser::CIterator& pos, int x, int y) override
    {
        pos.x = x + 1;
        pos.y = y + 1;
    }
    void OnTextChanged(int, std::shared_ptr<QM::PagePeek::IContentNode>) override {}
    void ApplyChanges() override {}

private:
    SCounts* m_p;
};

class CTplPreview : public QM::PagePeek::IHTMLPreviewHandlerWraper
{
public:
    explicit CTplPreview(SCounts* p) : m_p(p) { ++m_p->nPreviewWrappers; }
    ~CTplPreview() override { --m_p->nPreviewWrappers; }
    void GetPreviewUrl(std::wstring& sUrl) override { sUrl = L"http://127.0.0.1/rendered.html"; }

private:
    SCounts* m_p;
};

class CTplManager : public QM::PagePeek::IHTMLManager
{
public:
    explicit CTplManager(SCounts* p) : m_p(p) {}
    bool AttachDocument(QM::SDK::IDocument* pDocument) override
    {
        ++m_p->nAsked;
        const std::wstring sPath = pDocument->GetTitle();
        return sPath.size() > 4 && sPath.compare(sPath.size() - 4, 4, L".tpl") == 0;
    }
    QM::PagePeek::IHTMLInspectorHandlerWraper* CreateInspectorHandler(QM::SDK::IDocument*) override
    {
        return new CTplInspector(m_p);
    }
    QM::PagePeek::IHTMLPreviewHandlerWraper* CreatePreviewHandler(QM::SDK::IDocument*) override
    {
        return new CTplPreview(m_p);
    }

private:
    SCounts* m_p;
};

TEST_F(PagePeekHost, PluginManagerAdaptsTheDocumentsItAccepts)
{
    // The manager stays registered after the test (plug-ins never leave): its counts outlive it.
    static SCounts counts;
    counts = SCounts();
    auto pManager = std::make_shared<CTplManager>(&counts);
    Browser()->GetInspectorManager()->AddHandler(pManager);
    QM::PagePeek::CInspectorManager* pInspectors = BrowserImpl()->GetInspectorManagerImpl();
    QM::PagePeek::CModeViewHandlerStorage* pPreviewMode = Browser()->GetHandlerManager()->GetPreviewHandlers();
    ASSERT_NE(pPreviewMode, nullptr);
    const std::size_t nPreviewHandlers = pPreviewMode->GetHandlers().size();

    auto* pTpl = dynamic_cast<QM::SDK::IDocument*>(Open(L"page.tpl", "<p>{$title}</p>\n"));
    auto* pHtml = dynamic_cast<QM::SDK::IDocument*>(Open(L"page.html", "<p>x</p>\n"));
    ASSERT_TRUE(pTpl && pHtml);
    Activate(pTpl);
    Activate(pHtml);
    EXPECT_GE(counts.nAsked, 2);

    // The accepted document has both adapters, the preview one in the "Preview" mode storage.
    auto pInspecting = pInspectors->GetInspectorHandler(pTpl);
    auto pPreview = pInspectors->GetPreviewHandler(pTpl);
    ASSERT_NE(pInspecting, nullptr);
    ASSERT_NE(pPreview, nullptr);
    EXPECT_EQ(counts.nInspectorWrappers, 1);
    EXPECT_EQ(counts.nPreviewWrappers, 1);
    EXPECT_EQ(pPreviewMode->GetHandlers().size(), nPreviewHandlers + 1);
    QM::SyntaxParser::CIterator pos;
    pInspecting->MapFromSourcePosition(pos, 3, 4);
    EXPECT_EQ(pos.x, 4);
    EXPECT_EQ(pos.y, 5);
    // Its preview handler answers only while its document is the active one.
    EXPECT_FALSE(pPreview->IsEnabled());
    Activate(pTpl);
    EXPECT_TRUE(pPreview->IsEnabled());
    // Shown in the preview mode, it sends the frame's preview to the plug-in's rendering, not
    // through the web server.
    QM::PagePeek::CNavigateToolBar* pNavigate = CurrentStorage()->GetNavigateToolBar();
    ASSERT_TRUE(pNavigate && pNavigate->GetUrlBox());
    pNavigate->SetViaWebServer(true);
    pPreviewMode->OnModeActivated(pTpl);
    EXPECT_EQ(pNavigate->GetUrlBox()->GetText(), L"http://127.0.0.1/rendered.html");
    EXPECT_FALSE(pNavigate->IsViaWebServer());
    // The rejected one has none.
    EXPECT_EQ(pInspectors->GetInspectorHandler(pHtml), nullptr);
    EXPECT_EQ(pInspectors->GetPreviewHandler(pHtml), nullptr);

    // A second frame storage for the same document: its preview adapter goes at once, its
    // inspector adapter stays with the new frame; the first adapters keep serving.
    CChildFrame* pFrame = FrameOf(pTpl);
    ASSERT_NE(pFrame, nullptr);
    UI()->RemoveFrameStorage(pFrame);
    UI()->SetCurrentChildFrame(pFrame);
    EXPECT_EQ(pInspectors->GetInspectorHandler(pTpl), pInspecting);
    EXPECT_EQ(pInspectors->GetPreviewHandler(pTpl), pPreview);
    EXPECT_EQ(counts.nPreviewWrappers, 1);
    EXPECT_EQ(counts.nInspectorWrappers, 2);
    EXPECT_EQ(CurrentStorage()->GetPreviewDocument()->GetHeldInspectorHandlerCount(), 1u);
    EXPECT_EQ(pPreviewMode->GetHandlers().size(), nPreviewHandlers + 1);

    // Closing the rejected document changes nothing; closing the accepted one erases both.
    ASSERT_TRUE(pHtml->Close());
    DocTest::Pump();
    EXPECT_EQ(pInspectors->GetPreviewHandler(pTpl), pPreview);
    pInspecting.reset();
    pPreview.reset();
    ASSERT_TRUE(pTpl->Close());
    DocTest::Pump();
    EXPECT_EQ(counts.nInspectorWrappers, 0);
    EXPECT_EQ(counts.nPreviewWrappers, 0);
    EXPECT_EQ(pPreviewMode->GetHandlers().size(), nPreviewHandlers);
}

} // namespace
