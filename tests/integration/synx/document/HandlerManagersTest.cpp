// The comment and function-help managers of a parser document: the order they ask their
// handlers in and where they stop. The handlers stand in for the languages' own, which the
// commenting and function-help libraries build.
#include "Synx/Components/SynxDocument/CommentManager.h"
#include "Synx/Components/SynxDocument/FunctionHelpManager.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Quillmere/View/QuillmereView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QM::SyntaxParser;

namespace
{

class CCommenter : public ICommentHandler
{
public:
    CCommenter(std::wstring sName, bool bActs, std::vector<std::wstring>* pLog)
        : m_sName(std::move(sName)), m_bActs(bActs), m_pLog(pLog)
    {
    }
    bool CommentLines(QM::Editor::IViewEdit*) override { return Note(L"block"); }
    bool CommentLinesByLine(QM::Editor::IViewEdit*) override { return Note(L"lines"); }
    void UncommentLines(QM::Editor::IViewEdit*) override { Note(L"uncomment"); }
    bool IsInComment(const QM::Base::CTextPoint* pPos) override { return Note(L"in") && pPos->y == 1; }

    bool Note(const std::wstring& sWhat)
    {
        m_pLog->push_back(m_sName + L" " + sWhat);
        return m_bActs;
    }
    std::wstring m_sName;
    bool m_bActs;
    std::vector<std::wstring>* m_pLog;
};

TEST(CommentManager, AsksInOrderAndStopsAtTheFirstThatActsButUncommentsWithAll)
{
    std::vector<std::wstring> aLog;
    CCommentHandlerManager manager;
    EXPECT_EQ(manager.GetComponentName(), L"ICommentManager");
    const QM::Base::CTextPoint inComment(0, 1);
    EXPECT_FALSE(manager.IsInComment(&inComment));

    auto pIdle = std::make_shared<CCommenter>(L"idle", false, &aLog);
    auto pFirst = std::make_shared<CCommenter>(L"first", true, &aLog);
    auto pSecond = std::make_shared<CCommenter>(L"second", true, &aLog);
    manager.AddHandler(pIdle);
    manager.AddHandler(pFirst);
    manager.AddHandler(pSecond);
    manager.CommentLines(nullptr);
    manager.CommentLinesByLine(nullptr);
    manager.UncommentLines(nullptr);
    EXPECT_TRUE(manager.IsInComment(&inComment));
    EXPECT_EQ(aLog, (std::vector<std::wstring>{L"idle block", L"first block", L"idle lines", L"first lines",
                                               L"idle uncomment", L"first uncomment", L"second uncomment",
                                               L"idle in", L"first in"}));

    // A handler added twice goes with two removals, one at a time.
    manager.RemoveHandler(pFirst);
    manager.AddHandler(pSecond);
    manager.RemoveHandler(pSecond);
    aLog.clear();
    manager.UncommentLines(nullptr);
    EXPECT_EQ(aLog, (std::vector<std::wstring>{L"idle uncomment", L"second uncomment"}));
}

class CHelper : public IFunctionToolTipHandler
{
public:
    CHelper(int nPriority, bool bInCall, std::wstring sOwner, std::vector<int>* pAsked)
        : m_nPriority(nPriority), m_bInCall(bInCall), m_sOwner(std::move(sOwner)), m_pAsked(pAsked)
    {
    }
    int GetPriority() override { return m_nPriority; }
    bool IsInCall(int x, int, bool) override
    {
        m_pAsked->push_back(m_nPriority);
        m_nX = x;
        return m_bInCall;
    }
    std::wstring GetOwnerClass(int, int) override { return m_sOwner; }
    std::wstring GetToolTip() override { return L"tip " + std::to_wstring(m_nPriority); }
    QM::Editor::CTextIterator GetCallStart() override
    {
        QM::Editor::CTextIterator it = m_pBuffer->Begin();
        it.SetPos(m_nX, 0);
        return it;
    }

    int m_nPriority;
    bool m_bInCall;
    std::wstring m_sOwner;
    std::vector<int>* m_pAsked;
    int m_nX = 0;
    QM::Editor::IDocBuffer* m_pBuffer = nullptr;
};

class FunctionHelpManager : public DocTest::CDocFixture
{
};

TEST_F(FunctionHelpManager, AsksByPriorityAndTheFirstCallOrOwnerAnswers)
{
    CFunctionDataHandlersManager manager(&DocTest::Host());
    std::vector<int> aAsked;
    auto pLow = std::make_shared<CHelper>(0, false, L"", &aAsked);
    auto pHigh = std::make_shared<CHelper>(5, false, L"", &aAsked);
    auto pLowInCall = std::make_shared<CHelper>(0, true, L"Owner", &aAsked);
    manager.AddHandler(pLow);
    manager.AddHandler(pHigh);
    manager.AddHandler(pLowInCall);

    // No edit view: the tooltip question fails, the owner question answers nothing.
    EXPECT_ANY_THROW(manager.GetFunctionHelp(3, 0, L"t", true));
    EXPECT_EQ(manager.GetFunctionName(3, 0), L"");

    CQuillmereDoc* pHost = Open(L"call.php", "<?php f(1, 2);\n");
    ASSERT_NE(pHost, nullptr);
    pLowInCall->m_pBuffer = pHost->GetController()->GetDocBuffer();
    aAsked.clear();
    SFunctionHelp help = manager.GetFunctionHelp(3, 0, L"ignored", true);
    EXPECT_EQ(aAsked, (std::vector<int>{5, 0, 0}));
    EXPECT_EQ(help.m_sText, L"tip 0");
    EXPECT_EQ(help.m_callStart.GetPos(), QM::Base::CTextPoint(3, 0));
    EXPECT_EQ(manager.GetFunctionName(3, 0), L"Owner");

    // Without a handler in a call: empty text, anchored at the start of the text.
    manager.RemoveHandler(pLowInCall);
    help = manager.GetFunctionHelp(7, 0, L"", false);
    EXPECT_EQ(help.m_sText, L"");
    EXPECT_EQ(help.m_callStart.GetPos(), QM::Base::CTextPoint(0, 0));
    EXPECT_EQ(manager.GetFunctionName(3, 0), L"");

    // A handler added twice goes with one removal.
    manager.AddHandler(pHigh);
    manager.RemoveHandler(pHigh);
    aAsked.clear();
    manager.GetFunctionHelp(0, 0, L"", true);
    EXPECT_EQ(aAsked, (std::vector<int>{0}));
}

} // namespace
