// Hook completion, menu completion and the menu callback tooltip of the Drupal plug-in in the
// running program: Drupal.so loaded from Plugins/, fixture sites opened as projects through the
// real project manager, module files opened in real views, the real parser document's structure
// and menu arrays, the real code model, the document's own completion and function-help managers,
// and keys typed into the view.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IFunctionHelpTTManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/viewcells/ViewCells.h"
#include "Plugins/Drupal/Components/DrupalArrayParsers.h"
#include "Plugins/Drupal/Components/DrupalComponent.h"
#include "Plugins/Drupal/Components/DrupalHookCompletion.h"
#include "Plugins/Drupal/Components/DrupalMenuCompletion.h"
#include "Quillmere/View/QuillmereView.h"
#include "Quillmere/tests/RunningHost.h"
#include "tests/integration/synx/ParsedView.h"
#include "Win/CodePage.h"
#include "Win/Gui/Responder.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <boost/signals2/connection.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{

using VS = std::vector<std::wstring>;
using QM::Base::CTextPoint;
using QM::Testing::Pump;
using QM::Testing::PumpUntil;

QM_RUNNING_HOST("qm_drupal_hookmenu");

} // namespace

#include "tests/integration/drupal/DrupalHostHelpers.h"

namespace
{

// A site folder of that Drupal version.
class CSite : public CDrupalSiteFolder
{
public:
    explicit CSite(const char* szVersion)
        : CDrupalSiteFolder("qm_drupal_hooksite", std::string("version = \"") + szVersion + "\"\n")
    {
    }
};

// A file opened in a view as a user opens it, after its first whole parse.
class CView : public HostTest::CParsedView
{
public:
    explicit CView(const std::string& sPath) : CParsedView(::Host(), Win::FromUtf8(sPath)) {}
    template <class I> std::shared_ptr<I> Part(const wchar_t* szName) const
    {
        return std::dynamic_pointer_cast<I>(m_pDocument->GetComponent(szName));
    }
    std::shared_ptr<QM::SyntaxParser::IACManager> Completion() const { return Part<QM::SyntaxParser::IACManager>(L"IACManager"); }
    template <class H> std::shared_ptr<H> Handler(const wchar_t* szName) const
    {
        auto pCompletion = Completion();
        return pCompletion ? std::dynamic_pointer_cast<H>(pCompletion->FindHandler(szName)) : nullptr;
    }
    // The Drupal entries the completion manager lists at the place, "text:second type" each.
    VS Items(int x, int y) const
    {
        VS aTexts;
        for (const QM::SyntaxParser::TACItem& pItem : Completion()->GetItems(CTextPoint(x, y)))
            if (pItem->GetTypeText() == L"Drupal")
                aTexts.push_back(pItem->GetText() + L":" + pItem->GetTypeText2());
        return aTexts;
    }
    // Typed at the place: the entries the manager opens the list with (none when no handler
    // takes the character there).
    VS ItemsOnChar(wchar_t ch, int x, int y) const
    {
        VS aTexts;
        if (!Completion()->IsTriggerChar(ch))
            return aTexts;
        for (const QM::SyntaxParser::TACItem& pItem : Completion()->GetItemsOnChar(ch, CTextPoint(x, y)))
            if (pItem->GetTypeText() == L"Drupal")
                aTexts.push_back(pItem->GetText() + L":" + pItem->GetTypeText2());
        return aTexts;
    }
    QM::SyntaxParser::TACItem Item(int x, int y, const std::wstring& sText) const
    {
        for (const QM::SyntaxParser::TACItem& pItem : Completion()->GetItems(CTextPoint(x, y)))
            if (pItem->GetTypeText() == L"Drupal" && pItem->GetText() == sText)
                return pItem;
        return nullptr;
    }
    QWidget* Widget() const { return dynamic_cast<CQuillmereView*>(m_pHost->GetActiveView())->GetWidget(); }
    void Select(int x1, int y1, int x2, int y2) const
    {
        QM::Editor::CTextIterator a = Edit()->GetDocBuffer()->Begin();
        a.SetPos(x1, y1);
        QM::Editor::CTextIterator b = Edit()->GetDocBuffer()->Begin();
        b.SetPos(x2, y2);
        Edit()->GetTextProcessor()->GetSelection()->SetSel(QM::Editor::SViewRange(*Edit()->GetViewBuffer(), QM::Editor::SDocRange(a, b)),
                                                           true);
        Pump(5);
    }
    void CaretAt(int x, int y) const { Select(x, y, x, y); }
    CTextPoint Caret() const { return Edit()->GetTextProcessor()->GetSelection()->GetSel().end.GetDocPos().GetPos(); }
    bool HasSelection() const
    {
        const QM::Editor::SViewRange sel = Edit()->GetTextProcessor()->GetSelection()->GetSel();
        return sel.begin.GetDocPos().GetPos() != sel.end.GetDocPos().GetPos();
    }
    std::wstring Text() const { return Edit()->GetDocBuffer()->GetText(L"\n"); }
    // The text as the file would hold it, each line with its own break.
    std::wstring FileText() const { return Edit()->GetDocBuffer()->GetFileText(L"<default>"); }
    std::wstring Line(int y) const
    {
        const std::wstring sText = Text();
        std::size_t nStart = 0;
        for (int i = 0; i < y; ++i)
            nStart = sText.find(L'\n', nStart) + 1;
        return sText.substr(nStart, sText.find(L'\n', nStart) - nStart);
    }
    void Undo() const
    {
        Edit()->GetUndoRedo()->Undo(Edit());
        Pump(5);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        QTest::keyClick(Widget(), key, mods);
        Pump(20);
    }
    void Type(const char* szKeys) const
    {
        for (const char* p = szKeys; *p; ++p)
        {
            QTest::keyClick(Widget(), *p);
            Pump(5);
        }
    }
};

// The edit view's completion list is a frameless tool window of its own.
std::vector<QWidget*> Popups()
{
    std::vector<QWidget*> aPopups;
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        if (pWidget->isVisible() && (pWidget->windowFlags() & Qt::Tool) && (pWidget->windowFlags() & Qt::FramelessWindowHint))
            aPopups.push_back(pWidget);
    return aPopups;
}

// The texts of a version's hook list as the completion manager lists them: sorted by key.
VS HookTexts(int nVersion)
{
    VS aTexts = {L"define:Hook", L"function:Hook"};
    for (const Drupal::SDrupalHook& hook : Plugin()->GetDocComponentsManager()->GetHookTable().GetHooks(nVersion))
        aTexts.push_back(hook.sName + L":Hook");
    std::sort(aTexts.begin(), aTexts.end());
    aTexts.erase(std::unique(aTexts.begin(), aTexts.end()), aTexts.end());
    return aTexts;
}

VS Sorted(VS a)
{
    std::sort(a.begin(), a.end());
    return a;
}

VS OfType(const VS& aTexts, const std::wstring& sType2)
{
    VS aOut;
    for (const std::wstring& s : aTexts)
        if (s.ends_with(L":" + sType2))
            aOut.push_back(s);
    return aOut;
}

class DrupalHookMenuTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(Plugin(), nullptr); }
    void TearDown() override
    {
        Plugin()->GetDocComponentsManager()->SetCompletionEnabled(0);
        // Edited documents close unsaved, as the user answers "No".
        Win::DialogResponder previous = Win::SetDialogResponder(
            [](const Win::SDialogRequest&) -> std::optional<Win::SDialogAnswer> { return Win::SDialogAnswer{Win::IDNO, {}}; });
        Host().Get().GetDocManager()->CloseAll()->Close();
        if (Project().IsOpened())
            Project().CloseProject(false);
        Pump(5);
        Win::SetDialogResponder(previous);
    }
};

// ---- hook completion ----------------------------------------------------------------------------

class DrupalHookAC : public DrupalHookMenuTest
{
};

const char kModule[] = "<?php\n"                                      // 0
                       "/**\n"                                        // 1
                       " * A fixture module.\n"                       // 2
                       " */\n"                                        // 3
                       "\n"                                           // 4
                       "function mymodule_help($path, $arg) {\n"      // 5
                       "  $x = 1;\n"                                  // 6
                       "\n"                                           // 7
                       "  return '';\n"                               // 8
                       "}\n"                                          // 9
                       "\n"                                           // 10
                       "class MyModuleThing {\n"                      // 11
                       "  public $x;\n"                               // 12
                       "\n"                                           // 13
                       "}\n"                                          // 14
                       "\n"                                           // 15
                       "function mymodule_page() {\n"                 // 16
                       "  return '';\n"                               // 17
                       "}\n"                                          // 18
                       "?>\n"                                         // 19
                       "<p>The module's page</p>\n"                   // 20
                       "<?php\n"                                      // 21
                       "\n";                                          // 22

TEST_F(DrupalHookAC, TheTopLevelOfAModulesPhpCodeListsTheVersionsHooksAndNoMemberOrHtmlPartDoes)
{
    CSite site("8.9.1");
    site.Write("modules/mymodule/mymodule.module", kModule);
    site.Open();
    CView view(site.File("modules/mymodule/mymodule.module"));
    auto pHandler = view.Handler<Drupal::CDrupalHooksACHandler>(L"CDrupalHooksACHandler");
    ASSERT_NE(pHandler, nullptr);
    EXPECT_EQ(pHandler->GetModuleName(), L"mymodule");
    const VS hooks8 = HookTexts(8);
    ASSERT_GT(hooks8.size(), 10u);
    struct SCase
    {
        const char* szWhere;
        int x, y;
        bool bHooks;
    };
    const SCase aCases[] = {
        {"the empty line before the first function", 0, 4, true},
        {"an empty line between a function and a class", 0, 10, true},
        {"an empty line between a class and a function", 0, 15, true},
        {"an empty line at the end, after the HTML part", 0, 22, true},
        {"an empty line of a function's body", 2, 7, false},
        {"a statement of a function's body", 4, 6, false},
        {"an empty line inside a class", 2, 13, false},
        {"the HTML part", 5, 20, false},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(Sorted(OfType(view.Items(c.x, c.y), L"Hook")), c.bHooks ? hooks8 : VS{}) << c.szWhere;

    // No character opens the hooks.
    for (wchar_t ch : std::wstring(L"( ,>_a"))
        EXPECT_FALSE(pHandler->IsTriggerChar(ch));
    // Each hook entry describes itself; "define" and "function" carry the parser's pictures.
    const QM::SyntaxParser::TACItem pCron = view.Item(0, 4, L"cron");
    const QM::SyntaxParser::TACItem pAlter = view.Item(0, 4, L"form_alter");
    ASSERT_NE(pCron, nullptr);
    ASSERT_NE(pAlter, nullptr);
    EXPECT_EQ(pCron->GetDescription(), L"cron()<br>Runs the module's periodic work.");
    EXPECT_TRUE(pAlter->GetDescription().starts_with(L"form_alter(&amp;$form, ")) << "escaped as markup";
    EXPECT_NE(view.Item(0, 4, L"define")->GetImage(), nullptr);
    EXPECT_NE(view.Item(0, 4, L"define")->GetImage(), view.Item(0, 4, L"function")->GetImage());
    EXPECT_NE(pCron->GetImage(), view.Item(0, 4, L"define")->GetImage());
}

TEST_F(DrupalHookAC, TheSitesVersionAsTheFileOpensChoosesTheListAndFileNamesTheHandlerAndModule)
{
    // Made directly: the version the program has not read (-1) and Drupal 8 give the Drupal 8
    // list, 6 its own.
    const Drupal::CDrupalACDataLoader& table = Plugin()->GetDocComponentsManager()->GetHookTable();
    const auto Texts = [&](int nVersion)
    {
        Drupal::CDrupalHooksACHandler handler(table, &Host().Get(), L"m", nVersion);
        VS aTexts;
        for (const QM::SyntaxParser::TACItem& pItem : handler.GetItemList())
            aTexts.push_back(pItem->GetText());
        return aTexts;
    };
    VS drupal8 = {L"define", L"function"};
    for (const Drupal::SDrupalHook& hook : table.GetHooks(8))
        drupal8.push_back(hook.sName);
    EXPECT_EQ(Texts(-1), drupal8) << "in table order after define and function";
    EXPECT_EQ(Texts(8), drupal8);
    EXPECT_EQ(Texts(42), drupal8);
    EXPECT_NE(Texts(6), drupal8);
    EXPECT_EQ(Texts(6).size(), table.GetHooks(6).size() + 2);

    // Through the program: a Drupal 6 site's module gets the Drupal 6 list.
    CSite site("6.38");
    site.Write("modules/a/a.b.module", "<?php\n\n");
    site.Write("modules/a/x.module.bak", "<?php\n\n");
    site.Open();
    {
        CView view(site.File("modules/a/a.b.module"));
        auto pHandler = view.Handler<Drupal::CDrupalHooksACHandler>(L"CDrupalHooksACHandler");
        ASSERT_NE(pHandler, nullptr);
        EXPECT_EQ(pHandler->GetModuleName(), L"a") << "up to the first dot";
        EXPECT_EQ(Sorted(OfType(view.Items(0, 1), L"Hook")), HookTexts(6));
        QM::SyntaxParser::TACItem pMenu = view.Item(0, 1, L"menu");
        ASSERT_NE(pMenu, nullptr);
        EXPECT_EQ(std::dynamic_pointer_cast<Drupal::CDrupalHookACItem>(pMenu)->StubText(),
                  L"/**\n* Implementation of hook_menu().\n*/\nfunction a_menu() {\n  \n}");
        QM::SyntaxParser::TACItem pBlock = view.Item(0, 1, L"block");
        ASSERT_NE(pBlock, nullptr) << "a hook of Drupal 6 only";
        EXPECT_TRUE(std::dynamic_pointer_cast<Drupal::CDrupalHookACItem>(pBlock)->StubText().find(
                        L"function a_block($op = 'list', $delta = 0, $edit = array()) {") != std::wstring::npos);
    }
    CView bak(site.File("modules/a/x.module.bak"));
    if (bak.Document())
    {
        EXPECT_EQ(bak.Handler<Drupal::CDrupalHooksACHandler>(L"CDrupalHooksACHandler"), nullptr) << "not a .module file";
    }
}

TEST_F(DrupalHookAC, ChoosingAnEntryWritesOverTheWordOrTheSelectionInOneUndoStep)
{
    const std::string sText = "<?php\ndef\n\nfunction mymodule_x() {}\nOLD TEXT\nhook_\n";
    CSite site("7.22");
    site.Write("modules/mymodule/mymodule.module", sText);
    site.Open();
    CView view(site.File("modules/mymodule/mymodule.module"));
    ASSERT_NE(view.Handler<Drupal::CDrupalHooksACHandler>(L"CDrupalHooksACHandler"), nullptr);

    // "define" over the typed "def", the caret between the parentheses.
    QM::SyntaxParser::TACItem pDefine = view.Item(3, 1, L"define");
    ASSERT_NE(pDefine, nullptr);
    view.CaretAt(3, 1);
    pDefine->Apply();
    EXPECT_EQ(view.Line(1), L"define()");
    EXPECT_EQ(view.Caret(), CTextPoint(7, 1));
    view.Undo();
    EXPECT_EQ(view.Line(1), L"def");
    view.CaretAt(0, 2);
    view.Item(0, 2, L"function")->Apply();
    EXPECT_EQ(view.Line(2), L"function");
    EXPECT_EQ(view.Caret(), CTextPoint(8, 2));
    view.Undo();

    // A hook over the selection "OLD TEXT": the stub, the caret inside the braces.
    QM::SyntaxParser::TACItem pMenu = view.Item(0, 2, L"menu");
    ASSERT_NE(pMenu, nullptr);
    view.Select(0, 4, 8, 4);
    pMenu->Apply();
    const VS aStub = {L"/**", L"* Implementation of hook_menu().", L"*/", L"function mymodule_menu() {", L"  ", L"}"};
    for (std::size_t i = 0; i < aStub.size(); ++i)
        EXPECT_EQ(view.Line(4 + static_cast<int>(i)), aStub[i]) << i;
    EXPECT_EQ(view.Line(10), L"hook_");
    EXPECT_EQ(view.Caret(), CTextPoint(2, 8)) << "at the end of the two blanks";
    EXPECT_FALSE(view.HasSelection());
    view.Undo();
    EXPECT_EQ(view.Text(), Win::FromUtf8(sText)) << "one undo takes the whole stub back";

    // Without a selection, after a typed prefix: the prefix stays.
    view.CaretAt(5, 5);
    pMenu->Apply();
    EXPECT_EQ(view.Line(5), L"hook_/**");
    EXPECT_EQ(view.Line(8), L"function mymodule_menu() {");
    EXPECT_EQ(view.Caret(), CTextPoint(2, 9));
}

TEST_F(DrupalHookAC, CtrlSpaceOnAnEmptyLineOfACrLfModuleListsTheHooksAndTheStubKeepsCrLf)
{
    CSite site("7.22");
    site.Write("modules/mymodule/mymodule.module", "<?php\r\n\r\nfunction mymodule_x() {\r\n}\r\n\r\n");
    site.Open();
    CView view(site.File("modules/mymodule/mymodule.module"));
    ASSERT_NE(view.Handler<Drupal::CDrupalHooksACHandler>(L"CDrupalHooksACHandler"), nullptr);
    view.CaretAt(0, 1);
    const std::vector<QWidget*> aBefore = Popups();
    // The keys as the user presses them: the list, then "menu" typed (the list narrows) and Enter.
    view.Key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([&] { return Popups().size() > aBefore.size(); }, 5000)) << "the completion list shows";
    view.Type("menu");
    ASSERT_TRUE(PumpUntil([&] { return view.Line(1) == L"menu"; }, 5000));
    view.Key(Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return view.Line(4) == L"function mymodule_menu() {"; }, 5000)) << Win::ToUtf8(view.Text());
    EXPECT_EQ(view.Line(1), L"menu/**") << "the typed prefix stays before the stub";
    EXPECT_EQ(view.Line(4), L"function mymodule_menu() {");
    EXPECT_EQ(view.Caret(), CTextPoint(2, 5));
    EXPECT_EQ(view.FileText(),
              L"<?php\r\nmenu/**\r\n* Implementation of hook_menu().\r\n*/\r\nfunction mymodule_menu() {\r\n  \r\n}\r\n"
              L"function mymodule_x() {\r\n}\r\n\r\n")
        << "every line of the stub ends as the file's lines do";
}

// The point of an offset of a text whose lines end in "\n".
CTextPoint PointOf(const std::wstring& sText, std::size_t nOffset)
{
    CTextPoint pt(0, 0);
    for (std::size_t i = 0; i < nOffset; ++i)
        pt = sText[i] == L'\n' ? CTextPoint(0, pt.y + 1) : CTextPoint(pt.x + 1, pt.y);
    return pt;
}

TEST_F(DrupalHookAC, RandomStubsOverRandomSelectionsAndTheirUndosKeepTheTextAsAModelHasIt)
{
    const char* pszSeed = std::getenv("QM_FUZZ_SEED");
    const unsigned nSeed = pszSeed ? static_cast<unsigned>(std::strtoul(pszSeed, nullptr, 10)) : 179u;
    const char* pszSteps = std::getenv("QM_FUZZ_STEPS");
    const int nSteps = pszSteps ? std::atoi(pszSteps) : 60;
    SCOPED_TRACE("QM_FUZZ_SEED=" + std::to_string(nSeed));
    std::mt19937 random(nSeed);
    CSite site("7.22");
    site.Write("modules/mymodule/mymodule.module", kModule);
    site.Open();
    CView view(site.File("modules/mymodule/mymodule.module"));
    auto pHandler = view.Handler<Drupal::CDrupalHooksACHandler>(L"CDrupalHooksACHandler");
    ASSERT_NE(pHandler, nullptr);
    std::vector<std::shared_ptr<Drupal::CDrupalHookACItem>> aHooks;
    for (const QM::SyntaxParser::TACItem& pItem : pHandler->GetItemList())
        if (auto pHook = std::dynamic_pointer_cast<Drupal::CDrupalHookACItem>(pItem))
            aHooks.push_back(pHook);
    ASSERT_FALSE(aHooks.empty());
    // The model: the texts before each step that undo takes back, the last the current one.
    std::vector<std::wstring> aTexts = {view.Text()};
    for (int nStep = 0; nStep < nSteps; ++nStep)
    {
        const std::wstring& sText = aTexts.back();
        const int nAction = static_cast<int>(random() % 3);
        if (nAction == 0 && aTexts.size() > 1)
        {
            view.Undo();
            aTexts.pop_back();
        }
        else
        {
            // A selection anywhere, across lines or empty, in either direction.
            std::size_t a = random() % (sText.size() + 1);
            std::size_t b = random() % 2 ? a : random() % (sText.size() + 1);
            const CTextPoint from = PointOf(sText, a), to = PointOf(sText, b);
            view.Select(from.x, from.y, to.x, to.y);
            if (b < a)
                std::swap(a, b);
            const auto& pHook = aHooks[random() % aHooks.size()];
            pHook->Apply();
            const std::wstring sStub = pHook->StubText();
            aTexts.push_back(sText.substr(0, a) + sStub + sText.substr(b));
            // The caret at the end of the two blanks inside the braces.
            ASSERT_EQ(view.Caret(), PointOf(aTexts.back(), a + sStub.size() - 2)) << "step " << nStep;
        }
        ASSERT_EQ(view.Text(), aTexts.back()) << "step " << nStep << " action " << nAction;
    }
    while (aTexts.size() > 1)
    {
        view.Undo();
        aTexts.pop_back();
    }
    EXPECT_EQ(view.Text(), Win::FromUtf8(kModule)) << "every stub undone leaves the file as it was";
}

// ---- menu completion ------------------------------------------------------------------------------

class DrupalMenuAC : public DrupalHookMenuTest
{
};

const char kMenuModule[] = "<?php\n"                                                     // 0
                           "function mymodule_menu() {\n"                                // 1
                           "  $items['a'] = array( );\n"                                 // 2
                           "  $items['b'] = array('title' => 'B', );\n"                  // 3
                           "  $items['c'] = array('type' => , 'page callback' => );\n"   // 4
                           "  $items['d'] = array('callback' => , 'title' => );\n"       // 5
                           "  $items['f'] = array('page callback' => 'fo');\n"           // 6
                           "  return $items;\n"                                          // 7
                           "}\n"                                                         // 8
                           "function foo() {}\n"                                         // 9
                           "function bar($x) {}\n"                                       // 10
                           "class Baz { function method() {} }\n"                        // 11
                           "$e = array('page callback' => 'fo\n";                        // 12, a quote typed last

TEST_F(DrupalMenuAC, EachPlaceOfAnItemArrayOffersKeysTypesOrTheProjectsFunctions)
{
    CSite site("7.22");
    site.Write("modules/mymodule/mymodule.module", kMenuModule);
    site.Open();
    CView view(site.File("modules/mymodule/mymodule.module"));
    ASSERT_NE(view.Handler<Drupal::CDrupalMenuAC>(L"CDrupalMenuAC"), nullptr);
    VS params7, types7;
    {
        // The Drupal 7 record of the shipped table.
        Drupal::CDrupalMenuACItemsCreator creator;
        creator.Load(&Host().Get(), [] { return 7; });
        const auto* pRecord = creator.RecordFor(7);
        ASSERT_NE(pRecord, nullptr);
        for (const std::wstring& s : pRecord->aParams)
            params7.push_back(s + L":MenuParameter");
        for (const std::wstring& s : pRecord->aTypes)
            types7.push_back(s + L":MenuType");
    }
    params7 = Sorted(params7);
    types7 = Sorted(types7);
    const VS aFunctions = Sorted(OfType(view.Items(52, 4), L"MenuCallback"));
    EXPECT_NE(std::find(aFunctions.begin(), aFunctions.end(), L"foo:MenuCallback"), aFunctions.end());
    EXPECT_NE(std::find(aFunctions.begin(), aFunctions.end(), L"bar:MenuCallback"), aFunctions.end());
    EXPECT_NE(std::find(aFunctions.begin(), aFunctions.end(), L"mymodule_menu:MenuCallback"), aFunctions.end());
    EXPECT_EQ(std::find(aFunctions.begin(), aFunctions.end(), L"method:MenuCallback"), aFunctions.end())
        << "a method is no top-level function";
    struct SCase
    {
        const char* szWhere;
        wchar_t ch;
        int x, y;
        VS expected;
    };
    const SCase aCases[] = {
        {"\"(\" typed after array", L'(', 22, 2, params7},
        {"\",\" typed after a complete pair", L',', 37, 3, params7},
        {"\">\" of => after 'type'", L'>', 31, 4, types7},
        {"\">\" of => after 'page callback'", L'>', 52, 4, aFunctions},
        {"\">\" of => after 'callback'", L'>', 35, 5, aFunctions},
        {"\">\" of => after 'title'", L'>', 48, 5, {}},
        {"before the menu hook", L'(', 0, 0, {}},
        {"after the item arrays", L'(', 10, 7, {}},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(Sorted(view.ItemsOnChar(c.ch, c.x, c.y)), c.expected) << c.szWhere;
}

TEST_F(DrupalMenuAC, AVersionWithoutARecordTakesTheLastAndACallbackWritesItsQuotedNameOverTheQuote)
{
    Drupal::CDrupalMenuACItemsCreator creator;
    creator.Load(&Host().Get(), [] { return 42; });
    ASSERT_GE(creator.GetRecords().size(), 2u);
    EXPECT_EQ(creator.RecordFor(42), &creator.GetRecords().back());
    EXPECT_EQ(creator.RecordFor(6)->nVersion, 6) << "the first record of the version";
    QM::SyntaxParser::TACItems aItems;
    creator.MakeParamItems(aItems);
    ASSERT_EQ(aItems.size(), creator.GetRecords().back().aParams.size());
    EXPECT_EQ(aItems.front()->GetText(), creator.GetRecords().back().aParams.front()) << "in the record's order";

    Plugin()->GetDocComponentsManager()->SetCompletionEnabled(1);
    QM::Testing::CTempFolder folder("qm_drupal_menuapply");
    WriteFile(folder.Path() + "/mymodule.module", kMenuModule);
    CView view(folder.Path() + "/mymodule.module");
    // The project's functions come from the code model; this file is open, not in a project.
    QM::SyntaxParser::TACItem pFoo;
    EXPECT_TRUE(PumpUntil([&] { return (pFoo = view.Item(44, 6, L"foo")) != nullptr; }, 10000)) << "foo in the code model";
    ASSERT_NE(pFoo, nullptr);
    EXPECT_EQ(pFoo->GetTypeText2(), L"MenuCallback");
    // After an opening quote and a few letters: the quote and the letters give way.
    view.CaretAt(33, 12);
    pFoo->Apply();
    EXPECT_EQ(view.Line(12), L"$e = array('page callback' => 'foo',");
    EXPECT_EQ(view.Caret(), CTextPoint(36, 12));
    view.Undo();
    EXPECT_EQ(view.Line(12), L"$e = array('page callback' => 'fo");
    // With the closing quote typed already, it gives way too.
    view.CaretAt(44, 6);
    pFoo->Apply();
    EXPECT_EQ(view.Line(6), L"  $items['f'] = array('page callback' => 'foo',);");

    // A key over "'ti" of a new item.
    QM::SyntaxParser::TACItem pTitle = view.Item(22, 2, L"title");
    ASSERT_NE(pTitle, nullptr);
    view.CaretAt(22, 2);
    pTitle->Apply();
    EXPECT_EQ(view.Line(2), L"  $items['a'] = array('title' =>  );");
}

// ---- the callback tooltip -------------------------------------------------------------------------

class DrupalCallbackTT : public DrupalHookMenuTest
{
};

TEST_F(DrupalCallbackTT, AnArgumentsElementShowsItsCallbacksDefinitionsWithItsParameterInBold)
{
    CSite site("7.22");
    site.Write("modules/mymodule/mymodule.module",
               "<?php\n"                                                                          // 0
               "function mymodule_menu() {\n"                                                     // 1
               "  $items['a'] = array(\n"                                                         // 2
               "    'page callback' => 'mymodule_page',\n"                                        // 3
               "    'page arguments' => array(1, 2, 3),\n"                                        // 4
               "    'access arguments' => array('access content', 'x'),\n"                        // 5
               "  );\n"                                                                           // 6
               "  $items['b'] = array('page callback' => 'mymodule_none', 'page arguments' => array(1));\n"  // 7
               "  $items['c'] = array('page callback' => 'mymodule_bare', 'page arguments' => array(1), 'title' => 'C');\n"  // 8
               "  $items['d'] = array('page callback' => 'mymodule_tag', 'page arguments' => array(1));\n"  // 9
               "  return $items;\n"                                                               // 10
               "}\n"                                                                              // 11
               "/**\n * Serves the page.\n */\n"
               "function mymodule_page($first, $second) {}\n"
               "/**\n * Has none.\n */\n"
               "function mymodule_bare() {}\n"
               "/**\n * Writes <script>alert(1)</script> & more.\n */\n"
               "function mymodule_tag($x) {}\n");
    // A second definition of the name: a class's method (the code model keeps one record for a
    // function of one name in several files).
    site.Write("modules/mymodule/mymodule.pages.inc",
               "<?php\nclass MyModulePages {\n  /**\n   * The other page.\n   */\n  public function mymodule_page($one) {}\n}\n");
    site.Write("modules/user/user.module",
               "<?php\n/**\n * Checks a permission.\n */\nfunction user_access($string, $account = NULL) {}\n");
    site.Open();
    CView view(site.File("modules/mymodule/mymodule.module"));
    auto pHelp = view.Part<QM::SyntaxParser::IFunctionHelpTTManager>(L"IFunctionHelpTTManager");
    ASSERT_NE(pHelp, nullptr);
    const auto Help = [&](int x, int y) { return pHelp->GetFunctionHelp(x, y, L"", false).m_sText; };

    // access arguments without an access callback: user_access, its second parameter bold.
    const std::wstring sAccess = Help(51, 5);
    EXPECT_TRUE(sAccess.starts_with(L" user_access (string, <b>account</b>)<br>")) << Win::ToUtf8(sAccess);
    EXPECT_NE(sAccess.find(L"Checks a permission."), std::wstring::npos) << "and its description";
    const QM::SyntaxParser::SFunctionHelp at = pHelp->GetFunctionHelp(51, 5, L"", false);
    EXPECT_EQ(at.m_callStart.GetPos(), CTextPoint(32, 5)) << "the call starts at the first element";

    // page arguments of a callback defined twice: two lines; the third element has no parameter.
    const std::wstring sPage = Help(33, 4);
    EXPECT_NE(sPage.find(L"mymodule_page (first, <b>second</b>)<br>"), std::wstring::npos) << Win::ToUtf8(sPage);
    EXPECT_NE(sPage.find(L"Serves the page."), std::wstring::npos) << Win::ToUtf8(sPage);
    EXPECT_NE(sPage.find(L" mymodule_page (one)<br>"), std::wstring::npos) << Win::ToUtf8(sPage);
    std::size_t nLines = 0;
    for (std::size_t n = sPage.find(L" mymodule_page ("); n != std::wstring::npos; n = sPage.find(L" mymodule_page (", n + 1))
        ++nLines;
    EXPECT_EQ(nLines, 2u) << "one line per definition";
    EXPECT_NE(sPage.find(L"The other page."), std::wstring::npos) << Win::ToUtf8(sPage);
    EXPECT_NE(Help(30, 4).find(L"mymodule_page (<b>first</b>, second)<br>"), std::wstring::npos);
    const std::wstring sBeyond = Help(36, 4);
    EXPECT_NE(sBeyond.find(L"mymodule_page (first, second)<br>"), std::wstring::npos) << Win::ToUtf8(sBeyond);
    EXPECT_EQ(sBeyond.find(L"<b>"), std::wstring::npos) << "an index beyond the parameters makes nothing bold";

    const std::wstring sBare = Help(84, 8);
    EXPECT_TRUE(sBare.starts_with(L" mymodule_bare ()<br>")) << Win::ToUtf8(sBare);
    EXPECT_NE(sBare.find(L"Has none."), std::wstring::npos);
    const std::wstring sTag = Help(83, 9);
    EXPECT_NE(sTag.find(L"&lt;script&gt;alert(1)&lt;/script&gt; &amp; more."), std::wstring::npos) << Win::ToUtf8(sTag);
    EXPECT_EQ(sTag.find(L"<script>"), std::wstring::npos);

    // An unknown callback: the handler answers with an empty text; outside every argument array
    // the handler says nothing (the parser's own help answers what it knows there).
    auto pHandler = std::make_shared<Drupal::CDrupalCallbackTTHandler>(
        &Host().Get(), view.Part<Drupal::CDrupalMenuParser>(L"CDrupalMenuParser"));
    EXPECT_TRUE(pHandler->IsInCall(84, 7, false));
    EXPECT_EQ(pHandler->GetToolTip(), L"");
    for (const CTextPoint& pt : {CTextPoint(10, 3), CTextPoint(20, 4), CTextPoint(2, 10), CTextPoint(0, 0)})
        EXPECT_FALSE(pHandler->IsInCall(pt.x, pt.y, false)) << pt.x << "," << pt.y;
}

} // namespace
