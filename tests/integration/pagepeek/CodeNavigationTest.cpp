// The HTML source pane's controller and navigator over the page's document in the running host,
// its real editor view and parser: caret moves navigate the element under the caret once per
// element, a refill's end, a CSS filler's end, a stopped navigator, a suspended caret sync, the
// refresh machine while it refreshes, typing while the inspector is out of sight, and a plug-in's
// template taking the caret's navigation.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IView.h"
#include "PagePeek/HandlerManagement/InspectorManager.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerManager.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/HighLighterManager.h"
#include "PagePeek/components/Inspector/ContentManagment/Navigation/ContentNavigator.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/CodeContentView.h"
#include "tests/integration/pagepeek/PageBuilderHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CodeNavigationTest
{

using namespace PagePeekTest;
using namespace QM::PagePeek;
using InspectorTest::Narrow;
using PageBuilderTest::PageBuilderHost;

const char* const kPage = "<!DOCTYPE html>\n<html><head><title>n</title></head>\n<body>\n"
                          "<p id=\"a\">one <b>two</b></p>\n<div id=\"c\">three</div>\n</body></html>\n";

// Every navigation of the source pane, and the panes' announcements.
class CWatch : public IContentNavigatorHandler, public CContentFillerManagerHandlerImpl
{
public:
    CWatch() { m_nEnabled = 1; }
    bool IsEnabled() override { return true; }
    void Navigate(std::shared_ptr<IContentNode> pNode, std::wstring sReason) override
    {
        a.push_back(sReason);
        aNodes.push_back(pNode);
    }
    void OnContentChanged(IContent*, std::shared_ptr<IContentNode>) override { a.push_back(L"changed"); }
    std::vector<std::wstring> Take()
    {
        aNodes.clear();
        return std::exchange(a, {});
    }
    std::vector<std::wstring> a;
    std::vector<std::shared_ptr<IContentNode>> aNodes;
};

// A filler after the code filler, doing what its test asks while the refresh runs.
class CProbeFiller : public IContentFiller
{
public:
    explicit CProbeFiller(IContent* pContent) : m_pContent(pContent) {}
    void Unbind() override {}
    std::shared_ptr<IContentNode> Refill() override
    {
        if (onRefill)
            onRefill();
        return nullptr;
    }
    IContent* GetSourceContent() override { return m_pContent; }
    IContent* GetDestContent() override { return m_pContent; }
    std::wstring GetName() override { return L"Probe"; }
    void OnRefreshDone() override {}
    void SetDocumentPath(const std::wstring&) override {}
    std::function<void()> onRefill;

private:
    IContent* m_pContent;
};

class CodeNavigationHost : public PageBuilderHost
{
protected:
    void SetUp() override
    {
        PageBuilderHost::SetUp();
        ASSERT_TRUE(OpenInspected(L"nav.html", kPage));
        ASSERT_TRUE(Build());
        m_pView = m_pDocument->GetActiveView();
        m_manager.Init();
        m_pFiller = std::make_shared<CHTMLCodeContentFiller>(&m_binds, m_code.get());
        m_pProbe = std::make_shared<CProbeFiller>(m_code.get());
        m_manager.AddFiller(m_pFiller);
        m_manager.AddFiller(m_pProbe);
        m_pController =
            std::make_unique<CHTMLCodeViewController>(m_pView, &m_manager, m_code.get(), m_pStorage, nullptr);
        m_pNavigator = std::make_unique<CCodeContentNavigator>(&m_navigators, &m_highlighters, &m_manager,
                                                               m_pController.get());
        m_pController->SetNavigator(m_pNavigator.get());
        m_pNavigator->Init();
        m_pNavigator->SetCodeContent(m_code.get());
        m_pNavigator->SetPaneContent(m_code.get());
        m_pNavigator->GetHandlerStorage()->AddHandlerTo(
            &m_watch, m_pNavigator->GetHandlerStorage()->GetBroadcastHandlers());
        m_navigators.AddNavigator(m_pNavigator.get());
        // The pane wiring: the controller hears the manager's notices, and attaches.
        auto* pStorage = m_manager.GetHandlerStorage();
        pStorage->AddHandlerTo(&m_watch, pStorage->GetBroadcastHandlers());
        pStorage->AddHandlerTo(m_pController.get(), pStorage->GetBroadcastHandlers());
        m_pController->Attach();
        ASSERT_TRUE(Reparse());
        m_watch.Take();
    }
    void TearDown() override
    {
        m_pController.reset();
        PageBuilderHost::TearDown();
    }
    bool Reparse()
    {
        return InspectorTest::ParseCaughtUp(m_pDocument, InspectorTest::BufferOf(m_pDoc), L"HTML", true);
    }
    void PutCaret(int x, int y)
    {
        QM::Editor::IViewEdit* pEdit = m_pView->GetViewEdit();
        QM::Editor::CTextIterator pos = pEdit->GetDocBuffer()->Begin();
        pos.SetPos(x, y);
        pEdit->GetTextProcessor()->GetSelection()->SetSel(
            QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(pos, pos)), true);
    }
    std::wstring TagOf(const std::shared_ptr<IContentNode>& pNode)
    {
        auto* pCode = dynamic_cast<ICodeContentNode*>(pNode.get());
        return pCode && pCode->GetCodeIterator() ? pCode->GetCodeIterator()->data.m_sName : L"?";
    }

    QM::SDK::IStandartView* m_pView = nullptr;
    CContentFillerManager m_manager{&m_binds, nullptr, &DocTest::Host()};
    CHighLighterManager m_highlighters{&m_binds};
    CNavigatorCollection m_navigators;
    CWatch m_watch;
    std::shared_ptr<CHTMLCodeContentFiller> m_pFiller;
    std::shared_ptr<CProbeFiller> m_pProbe;
    std::unique_ptr<CHTMLCodeViewController> m_pController;
    std::unique_ptr<CCodeContentNavigator> m_pNavigator;
};

using V = std::vector<std::wstring>;

TEST_F(CodeNavigationHost, ACaretMoveNavigatesEachElementOnceAndAStartedNavigatorHooksTheCaretOnce)
{
    PutCaret(1, 3);
    EXPECT_EQ(m_watch.Take(), V{});
    m_pNavigator->Start();
    m_pNavigator->Stop();
    m_pNavigator->Start();
    EXPECT_TRUE(m_pController->IsCaretHooked());
    // Starting navigates the caret's element once, the second start not again.
    EXPECT_EQ(m_watch.Take(), V{L"ChangeCaret"});
    const struct
    {
        int x, y;
        const wchar_t* pszTag;
    } aMoves[] = {{3, 3, nullptr},  {12, 3, nullptr}, {15, 3, L"b"},
                  {16, 3, nullptr}, {2, 4, L"div"},   {12, 3, L"p"}};
    for (const auto& m : aMoves)
    {
        PutCaret(m.x, m.y);
        const std::vector<std::shared_ptr<IContentNode>> aNodes = m_watch.aNodes;
        const V aSeen = m_watch.Take();
        if (m.pszTag)
        {
            ASSERT_EQ(aSeen, V{L"ChangeCaret"}) << m.x << "," << m.y;
            EXPECT_EQ(TagOf(aNodes[0]), m.pszTag);
        }
        else
            EXPECT_EQ(aSeen, V{}) << m.x << "," << m.y;
    }
    // With the caret sync suspended a move reaches no navigator.
    m_pController->SetCaretSyncSuspended(1);
    PutCaret(2, 4);
    EXPECT_EQ(m_watch.Take(), V{});
    m_pController->SetCaretSyncSuspended(0);
    // A stopped navigator ignores the caret but follows a CSS filler's end; forgotten, the
    // last node goes through again.
    m_pNavigator->Stop();
    PutCaret(15, 3);
    EXPECT_EQ(m_watch.Take(), V{});
    m_pNavigator->OnFillerFinished();
    EXPECT_EQ(m_watch.Take(), V{L"PostFill"});
}

TEST_F(CodeNavigationHost, ARefillEndsInTheCaretsElementAndCaretMovesDuringTheRefreshAreNotFollowed)
{
    m_pNavigator->Start();
    PutCaret(15, 3);
    m_watch.Take();
    int nDuring = -1;
    m_pProbe->onRefill = [&]
    {
        // The refresh machine is in Filled: the caret sync stays still.
        PutCaret(2, 4);
        nDuring = int(m_watch.a.size());
    };
    QM::Editor::IDocBuffer* pBuffer = InspectorTest::BufferOf(m_pDoc);
    QM::Editor::CTextIterator at = pBuffer->Begin();
    at.SetPos(0, 5);
    pBuffer->InsertText(at, L"<hr>\n");
    ASSERT_TRUE(Reparse());
    EXPECT_EQ(nDuring, 0);
    // The refill's end navigates the caret's element (the DIV by now), even if it is the last one.
    const std::vector<std::shared_ptr<IContentNode>> aNodes = m_watch.aNodes;
    V aSeen = m_watch.Take();
    std::sort(aSeen.begin(), aSeen.end());
    EXPECT_EQ(aSeen, (V{L"EndFill", L"changed"}));
    ASSERT_EQ(aNodes.size(), 1u);
    EXPECT_EQ(TagOf(aNodes[0]), L"div");
}

TEST_F(CodeNavigationHost, TypingWhileTheInspectorIsOutOfSightRebuildsTheContentAndLeavesTheRefillPending)
{
    m_pStorage->SwitchToGroup(0);
    ASSERT_FALSE(m_pStorage->IsInspectorActive());
    m_pStorage->SetRefreshFlag(0);
    QM::Editor::IDocBuffer* pBuffer = InspectorTest::BufferOf(m_pDoc);
    QM::Editor::CTextIterator at = pBuffer->Begin();
    at.SetPos(0, 5);
    pBuffer->InsertText(at, L"<section>s</section>\n");
    ASSERT_TRUE(Reparse());
    EXPECT_EQ(m_watch.Take(), V{});
    EXPECT_EQ(m_pStorage->GetRefreshFlag(), 1);
    bool bSection = false;
    for (auto n = m_code->GetCodeTree()->begin(); n && !bSection; n = InspectorTest::HostTree::next(n))
        bSection = InspectorTest::NameOf(n) == L"section";
    EXPECT_TRUE(bSection) << InspectorTest::Brief(m_code->GetCodeTree());
}

// A plug-in's template over the page: the line the caret is on in the template makes the line
// below it in the page's HTML code (as a template's header line would).
class CLineBelow : public IHTMLInspectorHandlerWraper
{
public:
    explicit CLineBelow(std::vector<QM::SyntaxParser::CIterator>* pAsked) : m_pAsked(pAsked) {}
    bool IsEnabled() override { return true; }
    std::wstring GetText(QM::SyntaxParser::CIterator, QM::SyntaxParser::CIterator) override { return {}; }
    std::wstring GetAllText() override { return {}; }
    QM::SyntaxParser::tree<QM::SyntaxParser::SSemanticTreeNode>* GetTextSource() override { return nullptr; }
    void MapToSourcePosition(QM::SyntaxParser::CIterator&, int, int) override {}
    void MapFromSourcePosition(QM::SyntaxParser::CIterator& position, int x, int y) override
    {
        m_pAsked->emplace_back(x, y);
        position = QM::SyntaxParser::CIterator(x, y + 1);
    }
    void OnTextChanged(int, std::shared_ptr<IContentNode>) override {}
    void ApplyChanges() override {}

private:
    std::vector<QM::SyntaxParser::CIterator>* m_pAsked;
};

TEST_F(CodeNavigationHost, APluginTemplateSelectsTheElementItsPositionMakesAndLeavesWhenDetached)
{
    std::vector<QM::SyntaxParser::CIterator> aAsked;
    CHTMLCodeInspectingHandler adapter(new CLineBelow(&aAsked), nullptr);
    // Without the source pane's navigator the template's caret goes nowhere.
    adapter.OnSourcePosition(3, 3);
    EXPECT_TRUE(aAsked.empty());
    adapter.AttachCodeNavigator(m_pNavigator.get());
    m_pNavigator->Start();
    PutCaret(3, 3);
    // The caret in the P's line of the template selects the DIV of the line below in the page,
    // once, with an empty reason.
    std::vector<std::shared_ptr<IContentNode>> aNodes = m_watch.aNodes;
    ASSERT_EQ(m_watch.Take(), V{L""});
    EXPECT_EQ(TagOf(aNodes[0]), L"div");
    EXPECT_NE(std::find(aAsked.begin(), aAsked.end(), QM::SyntaxParser::CIterator(3, 3)), aAsked.end());
    PutCaret(4, 3);
    EXPECT_EQ(m_watch.Take(), V{});
    // A template position whose page line holds no element selects nothing.
    PutCaret(0, 6);
    EXPECT_EQ(m_watch.Take(), V{});
    // Detached, the caret's own element again, as in plain HTML.
    adapter.DetachCodeNavigator();
    aAsked.clear();
    PutCaret(15, 3);
    aNodes = m_watch.aNodes;
    ASSERT_EQ(m_watch.Take(), V{L"ChangeCaret"});
    EXPECT_EQ(TagOf(aNodes[0]), L"b");
    EXPECT_TRUE(aAsked.empty());
    EXPECT_TRUE(m_pNavigator->GetCodeHandlerStorage()->GetHandlers().empty());
}

} // namespace CodeNavigationTest
