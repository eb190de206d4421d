// The parser library in the running program's user interface: its "&Edit", "&Tools" and "&View"
// entries, the Go To Definition entry of the editor's context menu, its Parameter Info and
// go-to-site commands, the steps its main-frame handler ran, and GoToSymbol over the code model
// the program's documents feed.
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Quillmere/Menus/tests/MenusTestSupport.h"
#include "tests/integration/synx/ProgramParser.h"

#include "Interface/Editor/IEditor.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IHotKeyManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IFunctionHelpTTManager.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Quillmere/Components/ToolTip/QMToolTip.h"
#include "Quillmere/Components/ToolTip/ToolTip.h"
#include "Quillmere/Components/ToolTip/ToolTipManager.h"
#include "Quillmere/Menus/QMMenu.h"
#include "Quillmere/Preferences/PreferencesDlg.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Synx/Components/AutoComplete/TTFunctionHelpHandler.h"
#include "Synx/Components/Cf/CFSettingsTab.h"
#include "Synx/Components/CodeToolTips/CodeSemanticToolTipManager.h"
#include "Synx/Components/CodeToolTips/CssCompatibilityTTHandler.h"
#include "Synx/Components/Menus/ParserCommands.h"
#include "Synx/Components/Menus/SymbolSearch.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/ParserComponent/ResolveAmbiguityDlg/ResolveAmbiguityDlg.h"
#include "Win/CodePage.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Menu.h"
#include "Win/Shell.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace DocTest;
using QM::Base::CTextPoint;

// Named: the test programs compile their sources together.
namespace ParserMenusKit
{

using VS = std::vector<std::wstring>;
using ProgramParser::Parser;
using ProgramParser::PhpTree;
using CTree = ProgramParser::CTree;

std::string Show(const VS& a)
{
    std::wstring s;
    for (const std::wstring& sEntry : a)
        s += sEntry + L" | ";
    return Win::ToUtf8(s);
}

QM::SyntaxParser::CParserComponent& Component()
{
    auto* p = dynamic_cast<QM::SyntaxParser::CParserComponent*>(&Parser());
    if (!p)
        throw QM::Base::CCriticalError(L"the parser component is not the library's own", __LINE__, __FILE__);
    return *p;
}

Win::HMENU Handle(const boost::shared_ptr<QM::SDK::IMenuItem>& pItem)
{
    auto* pMenu = dynamic_cast<CMenuItem*>(pItem.get());
    return pMenu ? pMenu->GetHandle() : nullptr;
}

// The popup at the path of the menu a document's window shows.
Win::HMENU DocumentPopup(const std::list<std::wstring>& path)
{
    return Handle(Host().GetMainFrame()->GetDefaultMenu()->GetItem(path));
}

// The same popup of the menu shown while no document is open.
Win::HMENU EmptyFramePopup(const std::list<std::wstring>& path)
{
    return Handle(Host().GetMainFrame()->GetDocumentMenu()->GetItem(path));
}

VS Entries(Win::HMENU hMenu)
{
    return hMenu ? MenusTest::Entries(hMenu, true) : VS{L"(no menu)"};
}

Win::HMENU SubOf(Win::HMENU hMenu, const std::wstring& sText)
{
    const VS a = Entries(hMenu);
    const auto it = std::find(a.begin(), a.end(), L">" + sText);
    return it == a.end() ? nullptr : Win::GetSubMenu(hMenu, int(it - a.begin()));
}

QM::SDK::ICommand* CommandNamed(const std::wstring& sName)
{
    for (QM::SDK::ICommand* p : Host().GetMainFrame()->GetCommandsStorage()->GetCommands())
        if (p->GetCommandName() == sName)
            return p;
    return nullptr;
}

CToolTipManager* FrameTips()
{
    return dynamic_cast<CToolTipManager*>(Host().GetMainFrame()->GetToolTipManager());
}

// The shown tip's text, empty while none is shown.
std::string ShownTip()
{
    CToolTipManager* pTips = FrameTips();
    CToolTip* pWindow = pTips ? pTips->GetToolTipSet()->GetCurrentWindow() : nullptr;
    return pTips && pTips->IsVisible() && pWindow ? Win::ToUtf8(pWindow->GetHtml()) : std::string();
}

// Whether the component can make the navigation commands yet (their library part may come later).
bool HasGoToDefinition()
{
    QM::SDK::ICommand* pCmd = Component().CreateGoToDefinitionCmd(nullptr);
    if (pCmd)
        pCmd->Release();
    return pCmd != nullptr;
}

// The shell requests made while it lives, instead of programs started.
struct SCapturedShell
{
    SCapturedShell()
        : previous(Win::SetShellLauncher(
              [this](const std::wstring& sVerb, const std::wstring& sTarget)
              {
                  aRequests.emplace_back(sVerb, sTarget);
                  return true;
              }))
    {
    }
    ~SCapturedShell() { Win::SetShellLauncher(previous); }
    SCapturedShell(const SCapturedShell&) = delete;
    SCapturedShell& operator=(const SCapturedShell&) = delete;

    std::vector<std::pair<std::wstring, std::wstring>> aRequests;
    Win::ShellLauncher previous;
};

// A right click at the character's cell; the entries of the popup it opened (closed again).
VS RightClick(CQuillmereView* pView, int x, int y)
{
    QWidget* pWidget = pView->GetWidget();
    QWidget* pActive = QApplication::activeWindow();
    const Win::POINT pt = CellPoint(pView->GetViewEdit(), x, y);
    QCursor::setPos(pWidget->mapToGlobal(QPoint(pt.x, pt.y)));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(pt.x, pt.y), pWidget->mapToGlobal(QPoint(pt.x, pt.y)));
    QApplication::sendEvent(pWidget, &event);
    auto* pPopup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!pPopup)
        return {};
    VS a;
    for (QAction* pAction : pPopup->actions())
        a.push_back(pAction->isSeparator() ? std::wstring(L"-")
                                           : pAction->text().section(QLatin1Char('\t'), 0, 0).toStdWString());
    pPopup->close();
    Pump();
    // The offscreen platform activates no window after a popup, where a window manager gives
    // the activation back: left inactive, the frame would take no keys of the tests after this.
    if (pActive)
        pActive->activateWindow();
    Pump();
    return a;
}

// ---- Menus -------------------------------------------------------------------------------------

using ParserMenus = CDocFixture;

TEST_F(ParserMenus, TheEditMenuStartsWithTheCommentCommandsAndItsIntellisenseHoldsAutocompleteAndParameterInfo)
{
    const Win::HMENU hEdit = DocumentPopup({L"&Edit"});
    const VS aEdit = Entries(hEdit);
    ASSERT_GE(aEdit.size(), 4u) << Show(aEdit);
    EXPECT_EQ(VS(aEdit.begin(), aEdit.begin() + 4),
              (VS{L"&Comment Lines", L"&Uncomment Lines", L"Comment &Lines by the Line", L"-"}))
        << Show(aEdit);
    // One "Intellisense", after the head (the editor's entries lie between).
    EXPECT_EQ(std::count(aEdit.begin(), aEdit.end(), L">Intellisense"), 1) << Show(aEdit);
    EXPECT_EQ(Entries(SubOf(hEdit, L"Intellisense")), (VS{L"&Autocomplete", L"Parameter Info"}));
}

TEST_F(ParserMenus, GoToDefinitionAndGoToCorrespondingFileFollowIntellisense)
{
    if (!HasGoToDefinition())
        GTEST_SKIP() << "the library makes no Go To Definition command yet";
    const VS aEdit = Entries(DocumentPopup({L"&Edit"}));
    const auto it = std::find(aEdit.begin(), aEdit.end(), L">Intellisense");
    ASSERT_NE(it, aEdit.end()) << Show(aEdit);
    ASSERT_GE(aEdit.end() - it, 3) << Show(aEdit);
    EXPECT_EQ(VS(it, it + 3), (VS{L">Intellisense", L"Go To Definition", L"Go To Corresponding File"}))
        << Show(aEdit);
}

TEST_F(ParserMenus, ToolsHoldsCodeFormatThenScssThenLessAndViewStartsWithAutocompleteFor)
{
    for (const auto& [pWhich, hTools] : {std::make_pair("with a document", DocumentPopup({L"&Tools"})),
                                         std::make_pair("without one", EmptyFramePopup({L"&Tools"}))})
    {
        SCOPED_TRACE(pWhich);
        const VS aTools = Entries(hTools);
        // The MySQL plug-in the program loads puts its entry first, the version control's, the
        // code analyzer's and the snippets' follow; the parser's entries come after those.
        ASSERT_GE(aTools.size(), 2u);
        EXPECT_EQ(aTools[0], L">MySQL") << Show(aTools);
        const auto itCode = std::find(aTools.begin(), aTools.end(), L">Code format");
        ASSERT_NE(itCode, aTools.end()) << Show(aTools);
        EXPECT_TRUE(std::all_of(aTools.begin() + 1, itCode,
                                [](const std::wstring& s)
                                {
                                    return s == L">Version Control Systems" || s == L">Code validator" ||
                                           s == L">Code snippets";
                                }))
            << Show(aTools);
        const auto itScss = std::find(aTools.begin(), aTools.end(), L">SCSS");
        ASSERT_NE(itScss, aTools.end()) << Show(aTools);
        ASSERT_NE(itScss + 1, aTools.end());
        EXPECT_EQ(*(itScss + 1), L">LESS") << Show(aTools);
        EXPECT_EQ(std::count(aTools.begin(), aTools.end(), L">SCSS") + std::count(aTools.begin(), aTools.end(), L">LESS"),
                  2)
            << Show(aTools);
        EXPECT_EQ(Entries(SubOf(hTools, L"SCSS")), VS{L"Go to site"});
        EXPECT_EQ(Entries(SubOf(hTools, L"LESS")), VS{L"Go to site"});
    }
    // Plug-ins fill it in the order they load (the program's Blogstead plug-in its one toggle, Brisk
    // its two, Drupal three, Emberline and Raptorix one each, Strata two, Tortel and Vellum one
    // each); the library adds nothing of its own.
    // The document's window shows the parsing modes first, added to that menu after it.
    const VS aView = Entries(EmptyFramePopup({L"&View"}));
    ASSERT_FALSE(aView.empty());
    EXPECT_EQ(aView.front(), L">Autocomplete for ...") << Show(aView);
    EXPECT_EQ(Entries(SubOf(EmptyFramePopup({L"&View"}), L"Autocomplete for ...")),
              (VS{L"Blogstead", L"Brisk 1", L"Brisk 2", L"Drupal 8", L"Drupal 7", L"Drupal 6", L"Emberline", L"Raptorix",
                  L"Strata2", L"Strata3", L"Tortel", L"Vellum3"}));
    const VS aDocumentView = Entries(DocumentPopup({L"&View"}));
    ASSERT_GE(aDocumentView.size(), 2u);
    EXPECT_EQ(VS(aDocumentView.begin(), aDocumentView.begin() + 2), (VS{L">Parsing Mode", L">Autocomplete for ..."}))
        << Show(aDocumentView);
}

TEST_F(ParserMenus, TheCommandsStandInTheStorageWithTheirCaptionsKeysAndImages)
{
    struct SCase
    {
        const wchar_t* szName;
        const wchar_t* szCaption;
        const wchar_t* szCategory;
        std::vector<QM::SDK::SHotKey> aKeys;
        bool bImage;
    };
    const SCase aCases[] = {
        {L"CACCommand", L"&Autocomplete", L"Edit", {{0x20, QM::SDK::kHotKeyCtrl}}, true},
        {L"CToolTipHelpCmd", L"Parameter Info", L"Edit", {{0x20, QM::SDK::kHotKeyCtrl | QM::SDK::kHotKeyShift}}, true},
        {L"CSCSSGotoSiteCmd", L"Go to site", L"-", {}, false},
        {L"CLESSGotoSiteCmd", L"Go to site", L"-", {}, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.szName));
        QM::SDK::ICommand* pCmd = CommandNamed(c.szName);
        ASSERT_NE(pCmd, nullptr);
        EXPECT_EQ(pCmd->GetCaption(), c.szCaption);
        EXPECT_EQ(pCmd->GetCategory(), c.szCategory);
        EXPECT_EQ(pCmd->GetDefaultHotKeys(), c.aKeys);
        EXPECT_EQ(pCmd->GetImageResourceId() != nullptr, c.bImage);
        Win::CCmdUI ui;
        pCmd->UpdateUI(&ui);
        EXPECT_TRUE(ui.m_bEnabled) << "enabled without a document";
        for (const QM::SDK::SHotKey& key : c.aKeys)
            EXPECT_EQ(Host().GetMainFrame()->GetHotKeyManager()->FindCommand(key.m_nKey, key.m_nModifiers), pCmd);
    }
}

TEST_F(ParserMenus, GoToSiteOpensTheLanguagesSiteAsTheOneArgumentOfTheDesktopsOpener)
{
    SCapturedShell shell;
    for (const wchar_t* szName : {L"CSCSSGotoSiteCmd", L"CLESSGotoSiteCmd"})
    {
        QM::SDK::ICommand* pCmd = CommandNamed(szName);
        ASSERT_NE(pCmd, nullptr) << Win::ToUtf8(szName);
        pCmd->Execute(0);
    }
    EXPECT_EQ(shell.aRequests, (std::vector<std::pair<std::wstring, std::wstring>>{
                                   {L"open", L"https://sass-lang.com/"}, {L"open", L"https://lesscss.org/"}}));
}

// ---- The editor's context menu -------------------------------------------------------------------

TEST_F(ParserMenus, EachContextMenuTheEditorBuildsGetsOneGoToDefinitionAfterTheEditorsEntries)
{
    if (!HasGoToDefinition())
        GTEST_SKIP() << "the library makes no Go To Definition command yet";
    const auto pEditor = std::dynamic_pointer_cast<QM::Editor::IEditor>(Host().GetComponent(L"IEditor"));
    ASSERT_NE(pEditor, nullptr);
    QM::SDK::IContextMenuManager* pMenus = Host().GetMainFrame()->GetContextMenuManager();
    ASSERT_NE(pMenus, nullptr);
    // Built twice, as the editor builds its menu: each gets its own entry, and the first keeps one.
    std::vector<QM::SDK::IContextMenu*> aBuilt;
    for (int i = 0; i < 2; ++i)
    {
        QM::SDK::IContextMenu* pMenu = pMenus->CreateContextMenu(0);
        pEditor->sigFillEditorCtxMenu(pMenu);
        aBuilt.push_back(pMenu);
    }
    for (QM::SDK::IContextMenu* pMenu : aBuilt)
    {
        const Win::HMENU hMenu = pMenu->BuildWithDefault(-1);
        const VS a = Entries(hMenu);
        Win::DestroyMenu(hMenu);
        EXPECT_EQ(std::count(a.begin(), a.end(), L"Go To Definition"), 1) << Show(a);
        pMenus->ReleaseContextMenu(pMenu);
    }

    // The menu a right click on the text opens.
    CQuillmereDoc* pDoc = Open(L"ctx.php", "<?php\nfunction ctx_f() { }\nctx_f();\n");
    ASSERT_NE(pDoc, nullptr);
    const VS aShown = RightClick(ViewOf(pDoc), 2, 2);
    EXPECT_EQ(std::count(aShown.begin(), aShown.end(), L"Go To Definition"), 1) << Show(aShown);
    const auto itBookmark = std::find(aShown.begin(), aShown.end(), L"Toggle bookmark");
    const auto itGoTo = std::find(aShown.begin(), aShown.end(), L"Go To Definition");
    EXPECT_LT(itBookmark, itGoTo) << Show(aShown);
}

// ---- Parameter Info ------------------------------------------------------------------------------

class ParameterInfo : public CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        if (FrameTips())
            FrameTips()->Hide();
        m_pCmd = CommandNamed(L"CToolTipHelpCmd");
        ASSERT_NE(m_pCmd, nullptr);
    }
    void TearDown() override
    {
        if (FrameTips())
            FrameTips()->Hide();
        CDocFixture::TearDown();
    }

    QM::SDK::ICommand* m_pCmd = nullptr;
};

TEST_F(ParameterInfo, WithoutADocumentNothingIsShownAndNothingRaised)
{
    CloseAllDocuments();
    ASSERT_EQ(Manager().GetOpenDocumentCount(), 0);
    EXPECT_NO_THROW(m_pCmd->Execute(0));
    EXPECT_FALSE(FrameTips()->IsVisible());
    // A text document the library reads no calls in (plain text) shows nothing either.
    CQuillmereDoc* pText = Open(L"notes.txt", "strlen(1)\n");
    ASSERT_NE(pText, nullptr);
    PutCaret(pText, 7, 0);
    EXPECT_NO_THROW(m_pCmd->Execute(0));
    EXPECT_FALSE(FrameTips()->IsVisible());
}

TEST_F(ParameterInfo, InsideACallTheSignatureShowsAsTheTypingTipOutsideOneNothingShows)
{
    ASSERT_TRUE(ProgramParser::AskForDefinitionTables(m_folder.W()));
    // The program reads its function tables at the idle moment after a document opened.
    ASSERT_TRUE(ProgramParser::RunUntil(
        []
        {
            std::lock_guard lock(PhpTree().m_cs);
            for (auto* c = PhpTree().GetRoot()->first_child; c; c = c->next_sibling)
                if (c->data.m_sName == L"__GLOBAL__")
                    for (auto* f = c->first_child; f; f = f->next_sibling)
                        if (f->data.m_sName == L"str_replace")
                            return true;
            return false;
        }));
    CQuillmereDoc* pDoc = Open(L"calls.php", "<?php\n$s = str_replace($from, $to, $subject);\n$n = 1;\n");
    ASSERT_NE(pDoc, nullptr);
    const auto pSynx = Parser().GetSynxDocManager()->GetDocument(pDoc);
    ASSERT_NE(pSynx, nullptr);
    auto pHelp = std::dynamic_pointer_cast<QM::SyntaxParser::IFunctionHelpTTManager>(
        pSynx->GetComponent(L"IFunctionHelpTTManager"));
    ASSERT_NE(pHelp, nullptr);
    // The calls are stored with the document's first parse.
    ASSERT_TRUE(ProgramParser::RunUntil([&] { return !pHelp->GetFunctionHelp(25, 1, L"", true).m_sText.empty(); }));

    // On the second argument: the signature with that argument in bold.
    PutCaret(pDoc, 25, 1);
    m_pCmd->Execute(0);
    EXPECT_TRUE(FrameTips()->IsVisible());
    EXPECT_EQ(FrameTips()->GetToolTipSet()->GetType(), QM::SDK::kToolTipKeyboard);
    EXPECT_EQ(ShownTip().rfind("array|string str_replace (array|string $search, <b>array|string $replace</b>", 0), 0u)
        << ShownTip();
    // The tip follows the caret within the call, and goes once the caret leaves it.
    PutCaret(pDoc, 36, 1);
    EXPECT_TRUE(ProgramParser::RunUntil([] { return ShownTip().find("<b>array|string $subject</b>") != std::string::npos; }))
        << ShownTip();
    PutCaret(pDoc, 3, 2);
    EXPECT_TRUE(ProgramParser::RunUntil([] { return !FrameTips()->IsVisible(); }));

    // On a line outside any call: nothing.
    m_pCmd->Execute(0);
    Pump();
    EXPECT_FALSE(FrameTips()->IsVisible()) << ShownTip();
}

// ---- The main-frame handler ------------------------------------------------------------------------

template <class T> int HandlersOf()
{
    int n = 0;
    for (const auto& pHandler : FrameTips()->GetHandlers())
        n += dynamic_cast<T*>(pHandler.get()) != nullptr;
    return n;
}

TEST_F(ParserMenus, TheMainFrameHandlerRanEachStepOnceInItsOrder)
{
    EXPECT_EQ(Component().GetMainFrameSteps(),
              (VS{L"bars", L"PHP components", L"function help", L"CSS compatibility tooltip", L"CSS completion tooltip",
                  L"HTML toolbar", L"TODO manager", L"format settings", L"code formatter", L"code tooltips"}));
    // What the steps left: one tooltip handler of each kind, the style-sheet completion's
    // describer, the formatter with its options.
    ASSERT_NE(FrameTips(), nullptr);
    EXPECT_EQ(HandlersOf<QM::SyntaxParser::CTTFunctionHelpHandler>(), 1);
    EXPECT_EQ(HandlersOf<QM::SyntaxParser::CCssCompatibilityTTHandler>(), 1);
    EXPECT_EQ(HandlersOf<QM::SyntaxParser::CCodeSemanticToolTipManager>(), 1);
    EXPECT_NE(Component().GetCssAcTTHandler(), nullptr);
    // The settings page joined the preferences at its late step all the same: the dialog opens on it.
    QM::SDK::IPreferenceTab* pTab = Host().GetASManager()->GetPreferenceTab(L"Code format/Settings");
    ASSERT_NE(dynamic_cast<QM::SyntaxParser::CCFSettingsTab*>(pTab), nullptr);
    bool bShown = false;
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            auto* pDialog = dynamic_cast<QM::SDK::CQMPreferencesDlg*>(request.pDialog);
            bShown = pDialog && pDialog->GetCurrentPage() == pTab;
            if (pDialog)
                pDialog->ClickButton(Win::IDCANCEL);
            return std::nullopt;
        });
    QWidget* pActive = QApplication::activeWindow();
    Host().GetASManager()->ShowPreferences(L"Code format/Settings");
    EXPECT_TRUE(bShown);
    // The frame active again, as a window manager makes it after a dialog (offscreen, nothing
    // does): the tests after this one type into its views.
    if (pActive)
        pActive->activateWindow();
    Pump();
}

// ---- GoToSymbol -------------------------------------------------------------------------------------

// A class declared in both files, with a method in both; a function of the class's name; a
// function in one.
const char* const kA = "<?php\nclass QmGtsShop\n{\n    public function qmgtsAdd($n) { }\n}\nfunction qmgts_pay($x) { }\n";
const char* const kB = "<?php\n\nclass QmGtsShop\n{\n    public function qmgtsAdd($n) { }\n}\nfunction QmGtsShop() { }\n";

class GoToSymbol : public CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        m_pRegions = Parser().GetDefRegions();
        m_pA = Open(L"a.php", kA);
        m_pB = Open(L"b.php", kB);
        ASSERT_TRUE(m_pA && m_pB);
        ASSERT_TRUE(ProgramParser::RunUntil(
            [&]
            {
                return Places(L"qmgtsAdd", nullptr).size() == 2 &&
                       Places(L"QmGtsShop", m_pRegions->m_pPhp->m_pFunction->m_pName).size() == 1 &&
                       Places(L"qmgts_pay", nullptr).size() == 1;
            }))
            << "the code model never took both files: " << Dump();
    }
    void TearDown() override
    {
        if (m_pNoFile)
        {
            std::lock_guard lock(PhpTree().m_cs);
            PhpTree().Erase(m_pNoFile);
        }
        CDocFixture::TearDown();
    }

    // The places of the test's names, for a failure's message.
    std::string Dump()
    {
        std::wstring s;
        for (const wchar_t* szName : {L"QmGtsShop", L"qmgtsAdd", L"qmgts_pay"})
            for (const auto& place : Places(szName, nullptr))
                s += place.qualifiedName + L"@" + place.file + L":" + std::to_wstring(place.aPosition[1]) + L" (" +
                     QM::SyntaxParser::RegionText(place.pKind) + L") ";
        return Win::ToUtf8(s);
    }
    std::vector<QM::SyntaxParser::SSymbolData> Places(const std::wstring& sName, const QM::SyntaxParser::ISynRegion* pKind)
    {
        return QM::SyntaxParser::FindSymbols(PhpTree(), sName, pKind);
    }
    std::vector<std::pair<std::wstring, std::wstring>> QualifiedAndFile(const std::vector<QM::SyntaxParser::SSymbolData>& a)
    {
        std::vector<std::pair<std::wstring, std::wstring>> aOut;
        for (const auto& s : a)
            aOut.emplace_back(s.qualifiedName, s.file);
        return aOut;
    }
    std::pair<CTextPoint, CTextPoint> Selection(QM::SDK::IDocument* pDocument)
    {
        QM::Editor::IViewEdit* pView = pDocument->GetActiveView()->GetViewEdit();
        const QM::Editor::SViewRange range = pView->GetTextProcessor()->GetSelection()->GetSel();
        return {range.begin.GetDocPos().GetPos(), range.end.GetDocPos().GetPos()};
    }
    // The dialog's lines at the next GoToSymbol, answered with OK on its preselected line.
    void AnswerList(VS& aLines)
    {
        m_responder.PushHandler(
            [&aLines](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                Win::CListBox* pList =
                    request.pDialog->GetControl<Win::CListBox>(QM::SyntaxParser::CResolveAmbiguityDlg::IDC_SYMBOLS);
                for (int i = 0; pList && i < pList->GetCount(); ++i)
                    aLines.push_back(pList->GetText(i));
                request.pDialog->ClickButton(Win::IDOK);
                return Win::SDialogAnswer{Win::IDOK, {}};
            });
    }

    const QM::SyntaxParser::CDefRegions* m_pRegions = nullptr;
    CQuillmereDoc* m_pA = nullptr;
    CQuillmereDoc* m_pB = nullptr;
    CTree::node* m_pNoFile = nullptr;
};

TEST_F(GoToSymbol, PlacesAreEveryDeclarationOfTheNameAndKindInTheMembersOrder)
{
    auto* pClass = m_pRegions->m_pPhp->m_pClass->m_pName;
    auto* pFunction = m_pRegions->m_pPhp->m_pFunction->m_pName;
    const std::wstring a = File(L"a.php"), b = File(L"b.php");
    // The definition tables are read at the program's first idle moment.
    ASSERT_TRUE(ProgramParser::RunUntil(
        [&]
        {
            return PhpTree().FindMember(QM::SyntaxParser::MakeMemberProbe(
                       L"str_replace", m_pRegions->m_pPhp->m_pGlobal->m_pFuncName)) != nullptr;
        }));
    using VP = std::vector<std::pair<std::wstring, std::wstring>>;
    struct SCase
    {
        const char* pWhat;
        const wchar_t* szName;
        const QM::SyntaxParser::ISynRegion* pKind;
        VP places;
    };
    const SCase aCases[] = {
        {"a method declared in two files", L"qmgtsAdd", nullptr,
         VP{{L"QmGtsShop::qmgtsAdd", a}, {L"QmGtsShop::qmgtsAdd", b}}},
        {"any kind: the class and the function of its name", L"QmGtsShop", nullptr,
         VP{{L"QmGtsShop", a}, {L"QmGtsShop", b}, {L"QmGtsShop", b}}},
        {"the class kind only", L"QmGtsShop", pClass, VP{{L"QmGtsShop", a}, {L"QmGtsShop", b}}},
        {"the function kind only", L"QmGtsShop", pFunction, VP{{L"QmGtsShop", b}}},
        {"a kind the name has not", L"qmgts_pay", pClass, VP{}},
        {"names compare with their case", L"QMGTS_PAY", nullptr, VP{}},
        {"nor in small letters", L"qmgtsshop", nullptr, VP{}},
        // The definition tables' members name no file; a built-in's name is no place.
        {"a built-in function", L"str_replace", nullptr, VP{}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pWhat);
        const auto aFound = Places(c.szName, c.pKind);
        auto aGot = QualifiedAndFile(aFound);
        std::sort(aGot.begin(), aGot.end());
        EXPECT_EQ(aGot, c.places);
        for (const auto& s : aFound)
            EXPECT_EQ(s.name, c.szName);
    }
    // Within a member, its own order of places.
    {
        std::vector<std::wstring> aOwn;
        {
            std::lock_guard lock(PhpTree().m_cs);
            const CTree::node* pClassNode = PhpTree().FindChild(PhpTree().GetRoot(), pClass, L"QmGtsShop");
            ASSERT_NE(pClassNode, nullptr);
            const CTree::node* pMethod = PhpTree().FindChild(pClassNode, pFunction, L"qmgtsAdd");
            ASSERT_NE(pMethod, nullptr);
            for (const auto& at : pMethod->data.m_aLocations)
                aOwn.push_back(at.file);
        }
        std::vector<std::wstring> aFiles;
        for (const auto& place : Places(L"qmgtsAdd", nullptr))
            aFiles.push_back(place.file);
        EXPECT_EQ(aFiles, aOwn);
    }
    // Each place carries its declaration's position and kind.
    const auto aPay = Places(L"qmgts_pay", nullptr);
    ASSERT_EQ(aPay.size(), 1u);
    EXPECT_EQ(aPay[0].aPosition[1], 5);
    EXPECT_EQ(aPay[0].pKind, m_pRegions->m_pPhp->m_pFunction->m_pName);
}

TEST_F(GoToSymbol, OnePlaceJumpsSeveralAskTheDialogAndNoneOrOnlyPlacesWithoutAFileDoNothing)
{
    auto* pClass = m_pRegions->m_pPhp->m_pClass->m_pName;
    // One place: shown at once, the name selected.
    m_pB->Activate();
    Parser().GoToSymbol(L"qmgts_pay", nullptr);
    EXPECT_TRUE(m_responder.GetRequests().empty());
    ASSERT_EQ(Manager().GetActiveDocument(), m_pA);
    EXPECT_EQ(Selection(m_pA), std::make_pair(CTextPoint(9, 5), CTextPoint(18, 5)));

    // Two: the dialog lists both, the current document's preselected; OK shows it.
    m_pB->Activate();
    VS aLines;
    AnswerList(aLines);
    Parser().GoToSymbol(L"QmGtsShop", pClass);
    ASSERT_EQ(m_responder.GetRequests().size(), 1u);
    EXPECT_EQ(aLines, (VS{L"QmGtsShop - " + File(L"a.php"), L"QmGtsShop - " + File(L"b.php")}));
    ASSERT_EQ(Manager().GetActiveDocument(), m_pB);
    EXPECT_EQ(Selection(m_pB), std::make_pair(CTextPoint(6, 2), CTextPoint(15, 2)));

    // None: the wrong case, or a member whose only place has no file.
    {
        std::lock_guard lock(PhpTree().m_cs);
        QM::SyntaxParser::CPhpMember member(L"qmgts_nofile", m_pRegions->m_pPhp->m_pFunction->m_pName);
        member.m_aLocations.push_back(QM::SyntaxParser::SMemberLocation{QM::SyntaxParser::CSharedPath(L""), 0, 1, 0, 1});
        m_pNoFile = PhpTree().InsertMember(PhpTree().GetRoot(), std::move(member));
    }
    PutCaret(m_pB, 0, 1);
    for (const wchar_t* szName : {L"QMGTSSHOP", L"qmgts_nofile", L"qmgts_none"})
        Parser().GoToSymbol(szName, nullptr);
    EXPECT_EQ(m_responder.GetRequests().size(), 1u);
    EXPECT_EQ(Manager().GetActiveDocument(), m_pB);
    EXPECT_EQ(CaretOf(m_pB), CTextPoint(0, 1));
}

} // namespace ParserMenusKit
