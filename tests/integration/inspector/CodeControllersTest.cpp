// The controllers of the inspector's CSS code panes over documents of the running host: a
// change of the text announces the content changing, the parse that follows rebuilds it and
// announces it changed, a save after a parse announces it again; the CSS pane's text changes
// reach its changed-rule observers before the pane announces them.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SDK/IView.h"
#include "PagePeek/components/Inspector/ContentManagment/Binding/NodeBindStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/CSSCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerManager.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/CodeContentView.h"
#include "tests/integration/inspector/InspectorTextHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace InspectorTest;
using namespace QM::PagePeek;

// What the panes announced and what their observers heard, in order.
class CLog : public CContentFillerManagerHandlerImpl, public ITextChangeHandler
{
public:
    CLog() { m_nEnabled = 1; }
    bool IsEnabled() override { return true; }
    void OnContentChanging(IContent*, std::shared_ptr<IContentNode>) override { a.push_back(L"changing"); }
    void OnContentChanged(IContent*, std::shared_ptr<IContentNode>) override { a.push_back(L"changed"); }
    void OnTextDeleting(const QM::Editor::CTextIterator&, const QM::Editor::CTextIterator&) override
    {
        a.push_back(L"deleting");
    }
    void OnTextInserted(const QM::Editor::CTextIterator&, int nLength) override
    {
        a.push_back(L"inserted " + std::to_wstring(nLength) +
                    (pController && pController->IsParserConnected() ? L" hooked" : L" unhooked"));
    }
    std::vector<std::wstring> Take() { return std::exchange(a, {}); }

    std::vector<std::wstring> a;
    CParserController* pController = nullptr;
};

class CodeControllersHost : public DocTest::CDocFixture
{
protected:
    // The document opened, parsed once, and its content and the manager set up.
    bool OpenCss(const std::wstring& sName, const std::string& sText)
    {
        m_pDoc = Open(sName, sText);
        if (!m_pDoc || !ParseNow(Document(), L"CSS"))
            return false;
        m_manager.Init();
        m_manager.GetHandlerStorage()->AddHandlerTo(&m_log,
                                                    m_manager.GetHandlerStorage()->GetBroadcastHandlers());
        return true;
    }
    QM::SDK::IDocument* Document() { return dynamic_cast<QM::SDK::IDocument*>(m_pDoc); }
    QM::SDK::IStandartView* View() { return Document()->GetActiveView(); }
    void Type(const std::wstring& sText)
    {
        QM::Editor::IDocBuffer* pBuffer = BufferOf(m_pDoc);
        pBuffer->InsertText(pBuffer->Begin(), sText);
    }
    void Parse() { ParseNow(Document(), L"CSS"); }

    CNodeBindStorage m_binds;
    CContentFillerManager m_manager{&m_binds, nullptr, &DocTest::Host()};
    CLog m_log;
    CQuillmereDoc* m_pDoc = nullptr;
};

using V = std::vector<std::wstring>;

TEST_F(CodeControllersHost,
       AnEditAnnouncesAChangeItsParseTheRebuiltContentAndASaveAfterAParseAnnouncesItAgain)
{
    ASSERT_TRUE(OpenCss(L"site.css", "a { color: red }\n"));
    CStaticCSSCodeContent content;
    content.SetDocBuffer(BufferOf(m_pDoc));
    content.Init();
    CStaticCSSCodeViewController controller(View(), &m_manager, &content);
    controller.Attach();
    // The present parse is the content's at once; the pane waits for the next one.
    ASSERT_NE(content.GetCodeTree(), nullptr);
    EXPECT_TRUE(content.GetCodeTree()->begin() && content.GetCodeTree()->begin()->first_child)
        << Brief(content.GetCodeTree());
    EXPECT_EQ(m_log.Take(), V{L"changing"});
    EXPECT_EQ(content.GetState(), 1);
    EXPECT_TRUE(controller.IsReparsePending());
    Parse();
    EXPECT_EQ(m_log.Take(), V{L"changed"});
    EXPECT_FALSE(controller.IsReparsePending());
    EXPECT_FALSE(controller.IsParserConnected());
    ASSERT_TRUE(m_pDoc->OnSaveDocument(File(L"site.css")));
    EXPECT_EQ(m_log.Take(), V{L"changed"});

    // An edit: a save before its parse announces nothing, the parse the new rule.
    Type(L"p { margin: 0 }\n");
    EXPECT_EQ(m_log.Take(), V{L"changing"});
    ASSERT_TRUE(m_pDoc->OnSaveDocument(File(L"site.css")));
    EXPECT_EQ(m_log.Take(), V{});
    Parse();
    EXPECT_EQ(m_log.Take(), V{L"changed"});
    EXPECT_NE(FindKind(content.GetCodeTree(), QM::SyntaxParser::CSS_SELECTOR_DESCRIPTION, L"p"), nullptr)
        << Brief(content.GetCodeTree());
    // The parser hook is one-shot: a parse without an edit before it reaches no controller.
    Parse();
    EXPECT_EQ(m_log.Take(), V{});
}

TEST_F(CodeControllersHost, ADocumentWithoutACSSParserCannotBeAttached)
{
    m_pDoc = Open(L"notes.txt", "a { color: red }\n");
    ASSERT_NE(m_pDoc, nullptr);
    m_manager.Init();
    CStaticCSSCodeContent content;
    content.SetDocBuffer(BufferOf(m_pDoc));
    content.Init();
    CStaticCSSCodeViewController controller(View(), &m_manager, &content);
    EXPECT_THROW(controller.Attach(), CNoSuchSynxDataException);
    CStaticCSSCodeViewController nowhere(nullptr, &m_manager, &content);
    EXPECT_THROW(nowhere.GetParserDocument(), QM::Base::CCriticalError);
}

TEST_F(CodeControllersHost, ThePanesChangesReachItsObserversFirstAndAParseEndsAHighlightOrAnUndo)
{
    ASSERT_TRUE(OpenCss(L"pane.css", "a { color: red }\n"));
    CDynCSSCodeContent content(BufferOf(m_pDoc));
    content.Init();
    CDynCSSViewController controller(View(), &m_manager, &content);
    controller.Attach();
    controller.Attach();
    m_log.pController = &controller;
    CHandlerStorage<ITextChangeHandler>* pStorage = controller.GetTextChangeHandlerStorage();
    pStorage->AddHandlerTo(&m_log, pStorage->GetBroadcastHandlers());

    // Observers only: each delivery ends without a handler and the hook goes on; the insertion is
    // heard before the parser hook is made.
    Type(L"b{}");
    EXPECT_EQ(m_log.Take(), (V{L"inserted 3 unhooked", L"changing"}));
    EXPECT_TRUE(controller.IsParserConnected());
    QM::Editor::IDocBuffer* pBuffer = BufferOf(m_pDoc);
    QM::Editor::CTextIterator from = pBuffer->Begin();
    QM::Editor::CTextIterator to = pBuffer->Begin();
    to.SetPos(3, 0);
    pBuffer->DeleteText(from, to);
    EXPECT_EQ(m_log.Take(), (V{L"deleting", L"changing"}));

    for (int nState : {3, 4, 2})
    {
        Type(L" ");
        m_log.Take();
        content.SetState(nState);
        Parse();
        EXPECT_EQ(m_log.Take(), V{L"changed"}) << nState;
        EXPECT_EQ(content.GetState(), nState == 2 ? 2 : 0) << nState;
    }
}

} // namespace
