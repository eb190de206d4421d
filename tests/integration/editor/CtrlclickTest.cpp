// Ctrl+click on a quoted path or address in a real edit view of the running editor: what is
// recognised, what is highlighted, and what the click opens.

#include "Editor/Components/View/tests/ViewTestWnd.h"

#include "Editor/Components/Editor/Commands/GoToCmd.h"
#include "Editor/Components/View/Mouse/CtrlMouseHandlers.h"
#include "Editor/Components/tests/ActiveViewEditor.h"
#include "Editor/Components/tests/EditorTestFakes.h"
#include "Editor/Components/tests/ParserFakes.h"
#include "Interface/PagePeek/IClassFinder.h"
#include "Interface/PagePeek/IWebBrowserComponent.h"
#include "Lib/testing/NullWebBrowserComponent.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IPathNavigator.h"
#include "Lib/testing/TempFolder.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/Messages.h"
#include "Win/Gui/Responder.h"
#include "Win/Shell.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace QM::Editor::Test
{
namespace
{

using QM::Base::CTextPoint;

constexpr int kCtrl = 2;

// What the desktop is asked to open, instead of opening it.
struct SCapturedShell
{
    SCapturedShell()
        : previous(Win::SetShellLauncher(
              [this](const std::wstring&, const std::wstring& sTarget)
              {
                  aOpened.push_back(sTarget);
                  return true;
              }))
    {
    }
    ~SCapturedShell() { Win::SetShellLauncher(previous); }
    SCapturedShell(const SCapturedShell&) = delete;
    SCapturedShell& operator=(const SCapturedShell&) = delete;

    std::vector<std::wstring> aOpened;
    Win::ShellLauncher previous;
};

TEST(CtrlClick, QuotedPathsAndAddressesTable)
{
    QM::Testing::CTempFolder temp("qm_ctrlclick");
    const std::wstring sFile = temp.W() + L"/lib.php";
    Win::WriteFileAtomic(sFile, "<?php\n");
    Win::WriteFileAtomic(temp.W() + L"/noext", "x");
    const std::wstring sText = L"include \"" + sFile +
                               L"\";\n"
                               L"$u = 'https://example.org/x';\n"
                               L"$m = \"" +
                               temp.W() +
                               L"/missing.php\";\n"
                               L"$b = \"" +
                               temp.W() +
                               L"/bad%zz.php\";\n"
                               L"$e = f(" +
                               temp.W() +
                               L"/noext);\n"
                               L"$n = lib.php;\n"
                               L"$t = \"unclosed.php";
    SEditView view(sText);
    struct SCase
    {
        const char* szName;
        CTextPoint at;
        bool bFound;
        std::wstring sPath;
        int bExternal;
    };
    const SCase aCases[] = {
        {"an existing file with an extension", {12, 0}, true, sFile, 0},
        {"on the opening quote's far side", {8, 0}, false, L"", 0},
        {"the first character inside", {9, 0}, true, sFile, 0},
        {"an address with the secure scheme", {10, 1}, true, L"https://example.org/x", 1},
        {"a file that does not exist", {10, 2}, false, L"", 0},
        {"a bad percent escape", {10, 3}, false, L"", 0},
        {"a file without an extension", {10, 4}, false, L"", 0},
        {"text without quotes", {7, 5}, false, L"", 0},
        {"no closing quote before the end of the text", {8, 6}, false, L"", 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        CPathCMHandler handler(view.pView);
        EXPECT_EQ(handler.CheckAt(view.DocAt(c.at.x, c.at.y)), c.bFound);
        if (!c.bFound)
            continue;
        EXPECT_EQ(handler.GetTarget().m_sPath, c.sPath);
        EXPECT_EQ(handler.GetTarget().m_bExternal, c.bExternal);
        EXPECT_EQ(handler.GetRange().begin.GetPos().y, c.at.y);
        EXPECT_EQ(handler.GetText(), c.sPath);
    }
}

TEST(CtrlClick, HoverHighlightsAndTheClickOpensTheAddress)
{
    SCapturedShell shell;
    std::vector<std::wstring>& aOpened = shell.aOpened;
    SEditView view(L"$u = 'https://example.org/x';\nplain text\n");
    auto At = [&view](int x, int y)
    {
        CViewTextIterator it = view.ViewAt(x, y);
        const int h = view.Cell().cy;
        return view.Visible()->TextToClient((*it).rc.left + view.Cell().cx / 2 - 1, y * h + h / 2);
    };
    ISelection* pLink = view.pView->GetTextProcessor()->GetLinkSelection();

    // Without Ctrl nothing is a target.
    Win::POINT over = At(12, 0);
    view.wnd.sigMouseMove(over.x, over.y, 0);
    EXPECT_EQ(pLink->m_nShown, 0);
    // With Ctrl the quoted address is highlighted, quotes left out.
    view.wnd.sigMouseMove(over.x, over.y, kCtrl);
    EXPECT_EQ(pLink->m_nShown, 1);
    EXPECT_EQ(pLink->GetSel().begin.GetPos(), CTextPoint(6, 0));
    EXPECT_EQ(pLink->GetSel().end.GetPos(), CTextPoint(27, 0));
    // Off it the highlight goes; back on it and Ctrl released, too.
    const Win::POINT off = At(3, 1);
    view.wnd.sigMouseMove(off.x, off.y, kCtrl);
    EXPECT_EQ(pLink->m_nShown, 0);
    view.wnd.sigMouseMove(over.x, over.y, kCtrl);
    EXPECT_EQ(pLink->m_nShown, 1);
    view.wnd.sigKeyUp(QM::Base::VK{Win::VK_CONTROL, 0});
    EXPECT_EQ(pLink->m_nShown, 0);
    EXPECT_TRUE(aOpened.empty());

    // The click opens it and leaves a caret.
    view.wnd.sigMouseMove(over.x, over.y, kCtrl);
    view.wnd.sigLButtonDown(over.x, over.y, kCtrl);
    view.wnd.sigLButtonUp(over.x, over.y, kCtrl);
    EXPECT_EQ(aOpened, std::vector<std::wstring>{L"https://example.org/x"});
    EXPECT_EQ(pLink->m_nShown, 0);
    const SViewRange sel = view.Selection()->GetSel();
    EXPECT_EQ(sel.begin.GetPos(), sel.end.GetPos());
}

// ---------------------------------------------------------------------------
// Symbols of the code model

using CMemberTree = QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>;

// root: Shop (class) > checkout (function); render (function, declared in a file and once
// without one); total (variable).
void FillPhpTree(QM::SyntaxParser::CDefRegions& r, CMemberTree& tree)
{
    using QM::SyntaxParser::SSemanticTreeNode;
    CMemberTree::node* pRoot = tree.GetRoot();
    CMemberTree::node* pShop =
        tree.InsertFromNode(pRoot, SSemanticTreeNode(L"Shop", r.m_pPhp->m_pClass->m_pName, 0, 3, 10, 3), L"/site/shop.php");
    tree.InsertFromNode(pShop, SSemanticTreeNode(L"checkout", r.m_pPhp->m_pFunction->m_pName, 4, 5, 20, 5),
                        L"/site/shop.php");
    tree.InsertFromNode(pRoot, SSemanticTreeNode(L"render", r.m_pPhp->m_pFunction->m_pName, 0, 0, 0, 0), L"");
    tree.InsertFromNode(pRoot, SSemanticTreeNode(L"render", r.m_pPhp->m_pFunction->m_pName, 1, 2, 3, 4),
                        L"/site/view.php");
    tree.InsertFromNode(pRoot, SSemanticTreeNode(L"total", r.m_pPhp->m_pVar->m_pName, 2, 9, 8, 9), L"/site/shop.php");
}

TEST(CtrlClick, SymbolDefinitionsAreFoundByExactNameWithTheirOwners)
{
    QM::SyntaxParser::CDefRegions regions;
    CMemberTree tree;
    FillPhpTree(regions, tree);
    auto aFound = FindSymbolDefinitions(&tree, L"checkout");
    ASSERT_EQ(aFound.size(), 1u);
    EXPECT_EQ(aFound[0].qualifiedName, L"Shop::checkout");
    EXPECT_EQ(aFound[0].file, L"/site/shop.php");
    EXPECT_EQ(aFound[0].aPosition[1], 5);
    EXPECT_EQ(aFound[0].pKind, regions.m_pPhp->m_pFunction->m_pName);
    // A place without a file is no definition to go to.
    aFound = FindSymbolDefinitions(&tree, L"render");
    ASSERT_EQ(aFound.size(), 1u);
    EXPECT_EQ(aFound[0].file, L"/site/view.php");
    EXPECT_EQ(aFound[0].qualifiedName, L"render");
    EXPECT_TRUE(FindSymbolDefinitions(&tree, L"Check").empty());
    EXPECT_TRUE(FindSymbolDefinitions(nullptr, L"render").empty());
}

TEST(CtrlClick, SymbolsByWordAndByQuotedClassOrFunctionName)
{
    auto pParser = std::make_shared<CFakeParserComponent>();
    FillPhpTree(pParser->m_regions, *pParser->GetPhpTree());
    CScopedComponent scoped(Host(), pParser);
    SEditView view(L"<?php render(); $s = new Shop;\n"
                   L"$a = 'Shop'; $b = \"checkout\"; $c = 'total'; unknown();");
    struct SCase
    {
        const char* szName;
        const wchar_t* szLanguage; // of the semantic parser at the point; null: none
        CTextPoint at;
        bool bFound;
        std::wstring sText;
    };
    const SCase aCases[] = {
        {"a PHP function name", L"PHP", {8, 0}, true, L"render"},
        {"a class name", L"PHP", {27, 0}, true, L"Shop"},
        {"a name the model does not know", L"PHP", {45, 1}, false, L""},
        {"a JavaScript word is looked up in the JavaScript tree", L"JS", {8, 0}, false, L""},
        {"another language: no word, but a quoted class", L"HTML", {7, 1}, true, L"Shop"},
        {"a quoted function name", L"CSS", {20, 1}, true, L"checkout"},
        {"a quoted variable name is no definition", L"CSS", {37, 1}, false, L""},
        {"no semantic parser there", nullptr, {8, 0}, false, L""},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        pParser->m_pSemantic = c.szLanguage ? std::make_shared<CFakeSemanticParser>(c.szLanguage) : nullptr;
        CSymbolCMHandler handler(view.pView);
        EXPECT_EQ(handler.CheckAt(view.DocAt(c.at.x, c.at.y)), c.bFound);
        if (c.bFound)
        {
            EXPECT_EQ(handler.GetText(), c.sText);
            EXPECT_FALSE(handler.GetSymbols().empty());
        }
    }

    // The click runs the frame's "Go To Definition", the program's own command, which works
    // from the caret of the active document's view and first asks the parser component's
    // plug-ins about the word.
    QM::Testing::CTempFolder temp("qm_ctrlclick_def");
    Win::WriteFileAtomic(temp.W() + L"/call.php", "<?php render();\n");
    QM::SDK::IDocument* pDocument = Host().GetDocManager()->OpenDocument(temp.W() + L"/call.php", nullptr, true);
    ASSERT_NE(pDocument, nullptr);
    IViewEdit* pDocView = pDocument->GetActiveView()->GetViewEdit();
    CTextIterator at = pDocView->GetDocBuffer()->Begin();
    at.SetPos(8, 0);
    pDocView->GetTextProcessor()->GetSelection()->SetSel(SViewRange(*pDocView->GetViewBuffer(), SDocRange(at, at)), true);
    std::vector<std::wstring> aAsked;
    boost::signals2::scoped_connection asked = pParser->sigGoToDefinition.connect(
        [&](const std::wstring& sWord)
        {
            aAsked.push_back(sWord);
            return 1;
        });
    pParser->m_pSemantic = std::make_shared<CFakeSemanticParser>(L"PHP");
    CSymbolCMHandler handler(pDocView);
    ASSERT_TRUE(handler.CheckAt(at));
    EXPECT_TRUE(handler.Execute());
    EXPECT_EQ(aAsked, std::vector<std::wstring>{L"render"});
    pDocument->Close();
}

TEST(CtrlClick, TheSymbolHandlerIsAskedFirst)
{
    auto pParser = std::make_shared<CFakeParserComponent>();
    FillPhpTree(pParser->m_regions, *pParser->GetPhpTree());
    CScopedComponent scoped(Host(), pParser);
    SEditView view(L"<?php render();\n");
    CViewTextIterator it = view.ViewAt(8, 0);
    const int h = view.Cell().cy;
    const Win::POINT over = view.Visible()->TextToClient((*it).rc.left + view.Cell().cx / 2 - 1, h / 2);
    view.wnd.sigMouseMove(over.x, over.y, kCtrl);
    ISelection* pLink = view.pView->GetTextProcessor()->GetLinkSelection();
    EXPECT_EQ(pLink->m_nShown, 1);
    EXPECT_EQ(pLink->GetSel().begin.GetPos(), CTextPoint(6, 0));
    EXPECT_EQ(pLink->GetSel().end.GetPos(), CTextPoint(12, 0));
    view.wnd.sigKeyUp(QM::Base::VK{Win::VK_CONTROL, 0});
}

// ---------------------------------------------------------------------------
// CSS classes

class CFakeClassFinder : public QM::Testing::CNullWebBrowserComponent, public QM::Testing::CNullClassFinder
{
public:
    QM::PagePeek::IClassFinder* GetClassFinder() override { return this; }

    void Find(QM::SDK::IDocument*, const std::wstring& sClass) override
    {
        m_aAsked.push_back(sClass);
        m_aFound = m_results[sClass];
    }
    int GetResultCount() override { return static_cast<int>(m_aFound.size()); }
    std::wstring GetResult(int nIndex, QM::PagePeek::SClassResultPosition* pPosition) override
    {
        if (pPosition)
            *pPosition = QM::PagePeek::SClassResultPosition{0, 0, 0, m_aFound.at(static_cast<std::size_t>(nIndex)).second};
        return m_aFound.at(static_cast<std::size_t>(nIndex)).first;
    }

    std::map<std::wstring, std::vector<std::pair<std::wstring, int>>> m_results;
    std::vector<std::pair<std::wstring, int>> m_aFound;
    std::vector<std::wstring> m_aAsked;
};

TEST(CtrlClick, CssClassesFoundByTheFinder)
{
    QM::Testing::CTempFolder temp("qm_ctrlclass");
    const std::wstring sA = temp.W() + L"/a.css";
    const std::wstring sB = temp.W() + L"/b.css";
    Win::WriteFileAtomic(sA, ".nav-item{}");
    Win::WriteFileAtomic(sB, ".nav-item{}");
    Win::WriteFileAtomic(temp.W() + L"/noext", "x");
    auto pFinder = std::make_shared<CFakeClassFinder>();
    pFinder->m_results[L"nav-item"] = {{sA, 4}};
    pFinder->m_results[L"twice"] = {{sA, 1}, {temp.W() + L"/missing.css", 2}, {sB, 7}};
    pFinder->m_results[L"gone"] = {{temp.W() + L"/missing.css", 2}, {temp.W() + L"/noext", 1}};
    CScopedComponent scoped(Host(), pFinder);
    SEditView view(L"<div class=\"nav-item twice gone none\">");

    CClassCMHandler handler(view.pView);
    // Class names may hold "-"; the text around is not part of them.
    ASSERT_TRUE(handler.CheckAt(view.DocAt(14, 0)));
    EXPECT_EQ(handler.GetText(), L"nav-item");
    ASSERT_EQ(handler.GetTargets().size(), 1u);
    EXPECT_EQ(handler.GetTargets()[0].m_sPath, sA);
    EXPECT_EQ(handler.GetTargets()[0].m_nLine, 4);
    // Files that are missing or have no extension are left out.
    ASSERT_TRUE(handler.CheckAt(view.DocAt(22, 0)));
    EXPECT_EQ(handler.GetTargets().size(), 2u);
    EXPECT_FALSE(handler.CheckAt(view.DocAt(30, 0)));
    EXPECT_FALSE(handler.CheckAt(view.DocAt(35, 0)));
    EXPECT_EQ(pFinder->m_aAsked, (std::vector<std::wstring>{L"nav-item", L"twice", L"gone", L"none"}));
    EXPECT_FALSE(handler.Execute());

    // Several places: the click waits for the button to come up, then offers the choice in the
    // host's "Resolve Ambiguity" dialog, one line per place; the chosen place opens.
    Win::CScriptedResponder responder;
    std::vector<std::wstring> aLines;
    responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            auto* pList = request.pDialog ? request.pDialog->GetControl<Win::CListBox>(1044) : nullptr;
            EXPECT_NE(pList, nullptr);
            if (!pList)
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            for (int i = 0; i < pList->GetCount(); ++i)
                aLines.push_back(pList->GetText(i));
            pList->SetCurSel(1);
            request.pDialog->ClickButton(Win::IDOK);
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    ASSERT_TRUE(handler.CheckAt(view.DocAt(22, 0)));
    EXPECT_TRUE(handler.Execute());
    EXPECT_TRUE(handler.IsChoosing());
    view.wnd.sigLButtonReleased(0, 0, 0);
    EXPECT_FALSE(handler.IsChoosing());
    EXPECT_EQ(aLines, (std::vector<std::wstring>{sA + L", 2", sB + L", 8"}));
    QM::SDK::IDocument* pOpened = Host().GetPathNavigator()->GetLastDocument();
    ASSERT_NE(pOpened, nullptr);
    EXPECT_EQ(pOpened->GetPathName(), sB);
    pOpened->Close();
}

// ---------------------------------------------------------------------------
// "Go To Link" and the menu entries that run a view's named command

TEST(GoToLink, FollowsTheQuotedAddressAtTheCaret)
{
    SCapturedShell shell;
    std::vector<std::wstring>& aOpened = shell.aOpened;
    SEditView view(L"$u = 'https://example.org/x';\nplain text\n");
    view.Select(3, 1, 3, 1);
    EXPECT_FALSE(CGoToLinkCmd::LinkAtCaret(view.pView, true));
    view.Select(12, 0, 12, 0);
    EXPECT_TRUE(CGoToLinkCmd::LinkAtCaret(view.pView, false));
    EXPECT_TRUE(aOpened.empty());
    EXPECT_TRUE(CGoToLinkCmd::LinkAtCaret(view.pView, true));
    EXPECT_EQ(aOpened, std::vector<std::wstring>{L"https://example.org/x"});

    // With no document open the host's command is disabled and does nothing.
    QM::SDK::ICommand* pCmd = Host().GetMainFrame()->GetCommandsStorage()->FindCommand(L"Go To Link");
    ASSERT_NE(pCmd, nullptr);
    Win::CCmdUI ui;
    pCmd->UpdateUI(&ui);
    EXPECT_FALSE(ui.m_bEnabled);
    EXPECT_NO_THROW(pCmd->Execute(0));
}

TEST(MenuEditCmd, RunsTheViewsCommandOfTheSameCaption)
{
    CActiveViewEditor editor;
    SEditView view(L"one\ntwo\nthree\n");
    view.Select(1, 1, 1, 1);
    CMenuEditCmd deleteLine(&editor, L"Delete &Line", nullptr, {});
    CUnSpecifycalMenuEditCmd unknown(&editor, L"No such command", nullptr, {QM::SDK::SHotKey{65, 2}});
    EXPECT_EQ(unknown.GetCategory(), L"-");
    EXPECT_EQ(unknown.GetDefaultHotKeys().size(), 1u);

    // No active view: nothing runs and the entry is disabled.
    Win::CCmdUI ui;
    deleteLine.UpdateUI(&ui);
    EXPECT_FALSE(ui.m_bEnabled);
    deleteLine.Execute(0);
    EXPECT_EQ(view.Text(), L"one\ntwo\nthree\n");

    editor.m_pView = view.pView;
    unknown.Execute(0);
    EXPECT_EQ(view.Text(), L"one\ntwo\nthree\n");
    deleteLine.Execute(0);
    EXPECT_EQ(view.Text(), L"one\nthree\n");
}

} // namespace
} // namespace QM::Editor::Test
