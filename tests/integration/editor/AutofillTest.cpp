// The auto-fill chain of a real edit view, fed as a user types: characters
// go through the host window's character signal to the view's typing
// command and then, through the parser library's completion command, to the chain.

#include "Editor/Components/View/tests/ViewTestWnd.h"

#include "Editor/Components/tests/EditorTestFakes.h"
#include "Interface/Editor/IAutoFillManager.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IView.h"
#include "Quillmere/App/QuillmereApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace QM::Editor::Test
{
namespace
{

using QM::Base::CTextPoint;

// The host's text view as the components see it, around a test's edit view:
// announcing it is what connects the completion command's typing hook.
class CAnnouncedView : public CBareStandartView
{
public:
    explicit CAnnouncedView(IViewEdit* pView) : CBareStandartView(pView) { Host().sigViewCreated(this); }
};

// An edit view the parser's hook serves.
struct STypedView
{
    explicit STypedView(const std::wstring& sText) : view(sText), announced(view.pView)
    {
        view.pView->GetSettings()->SetOverwriteMode(false);
    }
    SEditView view;
    CAnnouncedView announced;
};

class CPrefScope
{
public:
    CPrefScope(const wchar_t* szName, int nValue) : m_pVar(Host().GetASManager()->GetVariable(szName))
    {
        m_pVar->SetInt(nValue);
    }
    ~CPrefScope() { m_pVar->ResetToDefault(); }

private:
    QM::SDK::IPreferenceVariable* m_pVar;
};

class CRecordingHandler : public IAutoFillHandler
{
public:
    explicit CRecordingHandler(bool bAnswer = false) : m_bAnswer(bAnswer) {}
    bool OnChar(wchar_t ch, const CViewTextIterator&) override
    {
        m_aSeen.push_back(ch);
        return m_bAnswer;
    }
    bool m_bAnswer;
    std::vector<wchar_t> m_aSeen;
};

TEST(Autofill, TypedTabBecomesSpacesAsAStepOfItsOwn)
{
    const CPrefScope spaces(L"editor_indentwithspaces", 1);
    STypedView t(L"ab");
    auto pAfter = std::make_shared<CRecordingHandler>();
    t.view.pView->GetAutoFillManager()->AddHandler(pAfter);
    t.view.Select(1, 0, 1, 0);
    t.view.Type(L"\t");
    EXPECT_EQ(t.view.Text(), L"a    b");
    EXPECT_EQ(t.view.Selection()->GetSel().end.GetPos(), CTextPoint(5, 0));
    EXPECT_TRUE(pAfter->m_aSeen.empty()) << "the tabs handler ends the chain";
    EXPECT_EQ(t.view.Command(L"&Undo"), 1);
    EXPECT_EQ(t.view.Text(), L"a\tb");
    EXPECT_EQ(t.view.Command(L"&Undo"), 1);
    EXPECT_EQ(t.view.Text(), L"ab");
    EXPECT_FALSE(t.view.pView->GetUndoRedo()->CanUndo());
}

TEST(Autofill, TabStaysATabWithoutTheSettingAndTheChainGoesOn)
{
    STypedView t(L"ab");
    auto pAfter = std::make_shared<CRecordingHandler>();
    t.view.pView->GetAutoFillManager()->AddHandler(pAfter);
    t.view.Select(1, 0, 1, 0);
    t.view.Type(L"\tx");
    EXPECT_EQ(t.view.Text(), L"a\txb");
    EXPECT_EQ(pAfter->m_aSeen, (std::vector<wchar_t>{L'\t', L'x'}));
}

// Enter as the window reports it (13), after the typing command broke the line.
TEST(Autofill, EnterAfterABraceOrBetweenTags)
{
    struct SCase
    {
        const char* szName;
        const wchar_t* szText;
        CTextPoint caret;
        const wchar_t* szExpected;
        CTextPoint caretAfter;
        bool bSpaces = false;
    };
    const SCase aCases[] = {
        {"after a brace", L"f {", {3, 0}, L"f {\n\t", {1, 1}},
        {"between braces", L"f {}", {3, 0}, L"f {\n\t\n}", {1, 1}},
        {"between braces, spaces", L"f {}", {3, 0}, L"f {\n    \n}", {4, 1}, true},
        // Enter at the end of an indented line: the typing command copied the line's blanks.
        {"after an indented brace", L"  f {", {5, 0}, L"  f {\n  \t", {3, 1}},
        {"between indented braces", L"\tf {}", {4, 0}, L"\tf {\n\t\t\n\t}", {2, 1}},
        {"between indented tags", L"  <a></a>", {5, 0}, L"  <a>\n  \t\n  </a>", {3, 1}},
        {"between an opening and a closing tag", L"<a></a>", {3, 0}, L"<a>\n\t\n</a>", {1, 1}},
        {"between tags with attributes", L"<a href=\"x\"></a>", {12, 0}, L"<a href=\"x\">\n\t\n</a>", {1, 1}},
        {"after a closing tag", L"</a></b>", {4, 0}, L"</a>\n</b>", {0, 1}},
        {"after a self-closed tag", L"<br/></a>", {5, 0}, L"<br/>\n</a>", {0, 1}},
        {"before text, not a tag", L"<a>x", {3, 0}, L"<a>\nx", {0, 1}},
        {"a blank after the brace", L"f { ", {4, 0}, L"f { \n", {0, 1}},
        {"plain text", L"abc", {3, 0}, L"abc\n", {0, 1}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        const CPrefScope spaces(L"editor_indentwithspaces", c.bSpaces ? 1 : 0);
        STypedView t(c.szText);
        t.view.Select(c.caret.x, c.caret.y, c.caret.x, c.caret.y);
        t.view.Type(L"\r");
        EXPECT_EQ(t.view.Text(), c.szExpected);
        EXPECT_EQ(t.view.Selection()->GetSel().end.GetPos(), c.caretAfter);
        // The fill is a step of its own after the line break's.
        if (std::wstring(c.szExpected).find(L'\t') != std::wstring::npos ||
            std::wstring(c.szExpected).find(L"    ") != std::wstring::npos)
        {
            // The typing command's own step: the line break, and at a line end the line's blanks.
            std::wstring sBroken(c.szText);
            std::wstring sBreak = L"\n";
            if (static_cast<size_t>(c.caret.x) == sBroken.size())
                sBreak += sBroken.substr(0, sBroken.find_first_not_of(L" \t"));
            sBroken.insert(static_cast<size_t>(c.caret.x), sBreak);
            EXPECT_EQ(t.view.Command(L"&Undo"), 1);
            EXPECT_EQ(t.view.Text(), sBroken);
        }
    }
}

TEST(Autofill, AutoIndentOffLeavesEnterAlone)
{
    const CPrefScope indent(L"editor_autoindent", 0);
    STypedView t(L"f {}");
    t.view.Select(3, 0, 3, 0);
    t.view.Type(L"\r");
    EXPECT_EQ(t.view.Text(), L"f {\n}");
}

TEST(Autofill, HandlersAreAskedInOrderAndRemovedWhereverTheyStand)
{
    SEditView view(L"x");
    IAutoFillManager* pManager = view.pView->GetAutoFillManager();
    auto pFirst = std::make_shared<CRecordingHandler>(true);
    auto pSecond = std::make_shared<CRecordingHandler>();
    pManager->AddHandler(pFirst);
    pManager->AddHandler(pSecond);
    pManager->AddHandler(pFirst);
    const CViewTextIterator caret = view.ViewAt(1, 0);
    EXPECT_TRUE(pManager->OnChar(L'q', caret));
    EXPECT_EQ(pFirst->m_aSeen.size(), 1u);
    EXPECT_TRUE(pSecond->m_aSeen.empty());

    pManager->RemoveHandler(pFirst);
    EXPECT_FALSE(pManager->OnChar(L'q', caret)) << "both entries of the first handler are gone";
    EXPECT_EQ(pFirst->m_aSeen.size(), 1u);
    EXPECT_EQ(pSecond->m_aSeen.size(), 1u);
    EXPECT_EQ(view.Text(), L"x") << "no built-in handler acts on a plain character";
}

} // namespace
} // namespace QM::Editor::Test
