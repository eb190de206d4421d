// Theme hooks and the Drupal API help in the running program: Drupal.so and HelpLens.so as the
// program loads them, a fixture Drupal 7 site with two themes opened as a project through the
// real project manager, its module opened in the editor and typed into, the completion list and
// the function-help tooltip of theme( calls as the document's managers answer them, and the three
// Drupal help providers as the help pane's manager holds them.

#include "HelpLens/Components/HelpLensComponent.h"
#include "HelpLens/Components/HelpLensCtrl.h"
#include "HelpLens/Components/HelpLensManager.h"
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
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IFunctionHelpTTManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/viewcells/ViewCells.h"
#include "Plugins/Drupal/Components/DrupalComponent.h"
#include "Plugins/Drupal/Components/DrupalDynHelp.h"
#include "Plugins/Drupal/Components/DrupalThemes.h"
#include "Quillmere/View/QuillmereView.h"
#include "Quillmere/tests/RunningHost.h"
#include "tests/integration/synx/ParsedView.h"
#include "Win/CodePage.h"
#include "Win/Gui/Responder.h"
#include "Win/Shell.h"

#include <QTest>

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using VS = std::vector<std::wstring>;
using QM::Base::CTextPoint;
using QM::Testing::Pump;
using QM::Testing::PumpUntil;

QM_RUNNING_HOST("qm_drupal_themes_host");

} // namespace

#include "tests/integration/drupal/DrupalHostHelpers.h"
#include "tests/integration/helplens/HelpLensHostKit.h"

namespace
{

// A Drupal 7 site with the themes garland and mytheme (and a file beside them), a module whose
// functions serve the hook links for each theme and for "theme_", and a project file.
class CThemeSite : public CDrupalSiteFolder
{
public:
    explicit CThemeSite(const std::string& sThemes = "garland mytheme")
        : CDrupalSiteFolder("qm_drupal_themes", kDrupal7Info)
    {
        std::string sName;
        for (std::size_t i = 0; i <= sThemes.size(); ++i)
            if (i == sThemes.size() || sThemes[i] == ' ')
            {
                Write("themes/" + sName + "/" + sName + ".info", "name = " + sName + "\n");
                sName.clear();
            }
            else
                sName += sThemes[i];
        Write("themes/README.txt", "not a theme\n");
    }
    // The themes' sub-folders in the order the file system lists them.
    VS ListedThemes() const
    {
        VS a;
        for (const auto& entry : std::filesystem::directory_iterator(File("themes")))
            if (entry.is_directory())
                a.push_back(Win::FromUtf8(entry.path().filename().string()));
        return a;
    }
};

const char* const kModule = "<?php\n"
                            "function garland_links($links, $attributes) {\n"          // 1
                            "  return '';\n"                                           // 2
                            "}\n"                                                      // 3
                            "function mytheme_links($links, $attributes, $heading) {\n" // 4
                            "  return '';\n"                                           // 5
                            "}\n"                                                      // 6
                            "function theme_links($variables, $extra) {\n"             // 7
                            "  return '';\n"                                           // 8
                            "}\n"                                                      // 9
                            "function theme_divider() {\n"                             // 10
                            "  return '<hr>';\n"                                       // 11
                            "}\n"                                                      // 12
                            "function mymodule_page() {\n"                             // 13
                            "  $a = theme('links', $x, $y);\n"                         // 14
                            "  $b = theme(\"links\", $x) . theme('divider', $y);\n"    // 15
                            "  $c = foo('links', $x);\n"                               // 16
                            "  $d = theme(\n"                                          // 17
                            "    'links',\n"                                           // 18
                            "    $x);\n"                                               // 19
                            "  return $a;\n"                                           // 20
                            "}\n";

// A file of the site open in a view, parsed, with its document's managers.
class COpenFile : public HostTest::CParsedView
{
public:
    explicit COpenFile(const std::wstring& sPath) : CParsedView(Host(), sPath) {}
    CTextPoint CaretPos() { return Edit()->GetTextProcessor()->GetSelection()->GetSel().GetDocRange().end.GetPos(); }
    std::wstring Line(int y)
    {
        QM::Editor::IDocBuffer* pBuffer = Edit()->GetDocBuffer();
        QM::Editor::CTextIterator from = pBuffer->Begin();
        from.SetPos(0, y);
        QM::Editor::CTextIterator to = pBuffer->Begin();
        to.SetPos(from.GetLineLength(y), y);
        return pBuffer->GetText(from, to, L"\n");
    }
    std::shared_ptr<QM::SyntaxParser::IACManager> Completion()
    {
        return std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(m_pDocument->GetComponent(L"IACManager"));
    }
    std::shared_ptr<QM::SyntaxParser::IFunctionHelpTTManager> Calls()
    {
        return std::dynamic_pointer_cast<QM::SyntaxParser::IFunctionHelpTTManager>(
            m_pDocument->GetComponent(L"IFunctionHelpTTManager"));
    }
    // The theme entries of the list at the place, in the list's order.
    VS Hooks(const CTextPoint& pt)
    {
        Caret(pt);
        VS a;
        for (const QM::SyntaxParser::TACItem& pItem : Completion()->GetItems(pt))
            if (pItem->GetTypeText() == L"Drupal" && pItem->GetTypeText2() == L"Theme")
                a.push_back(pItem->GetText());
        return a;
    }
};

class DrupalThemesHost : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(Host().Get().GetPlugin(L"Drupal Plugin"), nullptr); }
    void TearDown() override
    {
        Host().Get().GetDocManager()->CloseAll()->Close();
        if (Project().IsOpened())
            Project().CloseProject(false);
        Pump();
    }
};

class DrupalThemes : public DrupalThemesHost
{
};

TEST_F(DrupalThemes, PrefixesAreTheThemeFoldersInListingOrderThenThemeAndNoneWithoutAProject)
{
    EXPECT_EQ(Drupal::GetThemePrefixes(&Host().Get()), VS{}) << "no project, not even theme_";
    CThemeSite site("garland mytheme zen");
    site.Write("themes/garland_link", "a file beside the theme folders");
    OpenAndWaitForTheRun(site.Path("site.qmpprj"));
    VS expected;
    for (const std::wstring& sTheme : site.ListedThemes())
        expected.push_back(sTheme + L"_");
    expected.push_back(L"theme_");
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(Drupal::GetThemePrefixes(&Host().Get()), expected);
}

TEST_F(DrupalThemes, InsideThemeCallsTheListOffersTheProjectsHooksAndInsideOtherCallsNothing)
{
    CThemeSite site;
    site.Write("sites/all/modules/mymodule/mymodule.module", kModule);
    OpenAndWaitForTheRun(site.Path("site.qmpprj"));
    COpenFile file(site.Path("sites/all/modules/mymodule/mymodule.module"));
    ASSERT_NE(file.Doc(), nullptr);
    // garland_links, mytheme_links, theme_links: one entry "links" each, merged by the list;
    // theme_divider gives "divider".
    const VS hooks{L"divider", L"links"};
    EXPECT_EQ(file.Hooks(CTextPoint(14, 14)), hooks) << "at the start of the first argument";
    EXPECT_EQ(file.Hooks(CTextPoint(26, 14)), hooks) << "in the third argument";
    EXPECT_EQ(file.Hooks(CTextPoint(40, 15)), hooks) << "in the second call of the line";
    EXPECT_EQ(file.Hooks(CTextPoint(12, 16)), VS{}) << "inside foo(";
    EXPECT_EQ(file.Hooks(CTextPoint(4, 20)), VS{}) << "outside any call";

    std::shared_ptr<QM::SyntaxParser::IACHandler> pHandler = file.Completion()->FindHandler(L"CDrupalThemesACHandler");
    ASSERT_NE(pHandler, nullptr);
    QM::SyntaxParser::TACItems aItems;
    pHandler->CollectItems(aItems, 14, 14);
    VS aTexts;
    for (const auto& pItem : aItems)
        aTexts.push_back(pItem->GetText() + L":" + pItem->GetTypeText() + L":" + pItem->GetTypeText2());
    std::sort(aTexts.begin(), aTexts.end());
    EXPECT_EQ(aTexts, (VS{L"divider:Drupal:Theme", L"links:Drupal:Theme", L"links:Drupal:Theme", L"links:Drupal:Theme"}))
        << "the handler itself gives one entry per function";
    EXPECT_NE(aItems.front()->GetImage(), nullptr) << "the plug-in's icon";
}

TEST_F(DrupalThemes, TypingThemeParenOpensTheListAndChoosingAHookWritesItQuotedWithItsComma)
{
    CThemeSite site;
    site.Write("sites/all/modules/mymodule/mymodule.module", kModule);
    OpenAndWaitForTheRun(site.Path("site.qmpprj"));
    COpenFile file(site.Path("sites/all/modules/mymodule/mymodule.module"));
    ASSERT_NE(file.Doc(), nullptr);
    auto* pView = dynamic_cast<CQuillmereView*>(file.Doc()->GetActiveView());
    ASSERT_NE(pView, nullptr);

    // Typed at the end of line 20 by keys, before any parse has seen it.
    file.Caret(CTextPoint(12, 20));
    for (const char ch : std::string(" theme("))
        QTest::keyClick(pView->GetWidget(), ch);
    Pump(5);
    EXPECT_EQ(file.Line(20), L"  return $a; theme()") << "the editor closes the parenthesis";
    wchar_t chParen = L'(';
    EXPECT_TRUE(file.Completion()->IsTriggerChar(chParen));
    VS aOnParen;
    for (const QM::SyntaxParser::TACItem& pItem : file.Completion()->GetItemsOnChar(chParen, file.CaretPos()))
        if (pItem->GetTypeText2() == L"Theme")
            aOnParen.push_back(pItem->GetText());
    EXPECT_EQ(aOnParen, (VS{L"divider", L"links"})) << "\"(\" after theme opens the hooks";

    for (const char ch : std::string("'li"))
        QTest::keyClick(pView->GetWidget(), ch);
    Pump(5);
    QM::SyntaxParser::TACItem pLinks;
    for (const QM::SyntaxParser::TACItem& pItem : file.Completion()->GetItems(file.CaretPos()))
        if (pItem->GetTypeText2() == L"Theme" && pItem->GetText() == L"links")
            pLinks = pItem;
    ASSERT_NE(pLinks, nullptr) << "a word typed after theme( keeps the hooks";
    pLinks->Apply();
    EXPECT_EQ(file.Line(20), L"  return $a; theme('links', )") << "the quote the editor paired goes with the word";
    EXPECT_EQ(file.CaretPos(), CTextPoint(28, 20));
    file.Edit()->GetUndoRedo()->Undo(file.Edit());
    EXPECT_EQ(file.Line(20), L"  return $a; theme('li')") << "one undo takes the choice back";

    // "(" after another word, or a method called theme, opens nothing of the handler's.
    std::shared_ptr<QM::SyntaxParser::IACHandler> pHandler = file.Completion()->FindHandler(L"CDrupalThemesACHandler");
    ASSERT_NE(pHandler, nullptr);
    for (const char* szTyped : {" foo(", " $o->theme("})
    {
        for (const char* p = szTyped; *p; ++p)
            QTest::keyClick(pView->GetWidget(), *p);
        Pump(5);
        wchar_t ch = L'(';
        EXPECT_FALSE(pHandler->IsTriggerChar(ch)) << szTyped;
    }
    file.Doc()->Save();
}

TEST_F(DrupalThemes, ANameThatBeginsWithTwoPrefixesGivesTwoEntries)
{
    CThemeSite site("mytheme mytheme_dark");
    site.Write("sites/all/modules/mymodule/mymodule.module",
               "<?php\nfunction mytheme_dark_links() {}\nfunction page() {\n  return theme();\n}\n");
    OpenAndWaitForTheRun(site.Path("site.qmpprj"));
    COpenFile file(site.Path("sites/all/modules/mymodule/mymodule.module"));
    ASSERT_NE(file.Doc(), nullptr);
    EXPECT_EQ(file.Hooks(CTextPoint(15, 3)), (VS{L"dark_links", L"links"}));
}

// ---- the theme call tooltip ---------------------------------------------------------------------

class DrupalThemeTT : public DrupalThemesHost
{
protected:
    void SetUp() override
    {
        DrupalThemesHost::SetUp();
        m_site.Write("sites/all/modules/mymodule/mymodule.module", kModule);
        OpenAndWaitForTheRun(m_site.Path("site.qmpprj"));
        m_pFile = std::make_unique<COpenFile>(m_site.Path("sites/all/modules/mymodule/mymodule.module"));
        ASSERT_NE(m_pFile->Doc(), nullptr);
    }
    void TearDown() override
    {
        m_pFile.reset();
        DrupalThemesHost::TearDown();
    }
    // The tooltip the document's function help shows with the caret at the place.
    QM::SyntaxParser::SFunctionHelp Help(const CTextPoint& pt)
    {
        m_pFile->Caret(pt);
        return m_pFile->Calls()->GetFunctionHelp(pt.x, pt.y, L"", false);
    }
    // The signature lines of links with parameter n of each function in bold.
    static std::wstring Links(const VS& aThemes, int nBold)
    {
        const auto Line = [nBold](const std::wstring& sName, VS aParams)
        {
            std::wstring s = L" " + sName + L" (";
            for (std::size_t i = 0; i < aParams.size(); ++i)
                s += (static_cast<int>(i) == nBold ? L"<b>" + aParams[i] + L"</b>" : aParams[i]) + L", ";
            s.resize(s.size() - 2);
            return s + L")<br>";
        };
        std::wstring sText;
        for (const std::wstring& sTheme : aThemes)
            sText += sTheme == L"garland" ? Line(L"garland_links", {L"links", L"attributes"})
                                          : Line(L"mytheme_links", {L"links", L"attributes", L"heading"});
        return sText + Line(L"theme_links", {L"variables", L"extra"});
    }
    CThemeSite m_site;
    std::unique_ptr<COpenFile> m_pFile;
};

TEST_F(DrupalThemeTT, TheHooksFunctionsShowThemeByThemeWithTheParameterAfterTheHookInBold)
{
    const VS aThemes = m_site.ListedThemes();
    struct SCase
    {
        const char* szWhere;
        CTextPoint pt;
        int nBold;
    };
    const SCase aCases[] = {
        {"in the hook's argument", CTextPoint(16, 14), 0},
        {"in the second argument", CTextPoint(23, 14), 0},
        {"in the third argument", CTextPoint(27, 14), 1},
        {"on the name theme", CTextPoint(9, 14), -1},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(Win::ToUtf8(Help(c.pt).m_sText), Win::ToUtf8(Links(aThemes, c.nBold))) << c.szWhere;
}

TEST_F(DrupalThemeTT, DoubleQuotesAFunctionWithoutParametersAndTwoCallsOnOneLine)
{
    const VS aThemes = m_site.ListedThemes();
    EXPECT_EQ(Win::ToUtf8(Help(CTextPoint(23, 15)).m_sText), Win::ToUtf8(Links(aThemes, 0)))
        << "the first call of the line, its hook in double quotes";
    EXPECT_EQ(Win::ToUtf8(Help(CTextPoint(46, 15)).m_sText), " theme_divider ()<br>")
        << "the second call of the same line shows its own hook's function";
}

TEST_F(DrupalThemeTT, OutsideAThemeCallTheHandlerSaysNoAndKeepsItsText)
{
    Drupal::CDrupalThemeToolTip handler(&Host().Get());
    m_pFile->Caret(CTextPoint(16, 14));
    ASSERT_TRUE(handler.IsInCall(16, 14, false));
    const std::wstring sText = handler.GetToolTip();
    EXPECT_FALSE(sText.empty());
    for (const CTextPoint& pt : {CTextPoint(13, 16), CTextPoint(4, 20), CTextPoint(0, 0)})
    {
        m_pFile->Caret(pt);
        EXPECT_FALSE(handler.IsInCall(pt.x, pt.y, false)) << pt.x << "," << pt.y;
        EXPECT_EQ(handler.GetToolTip(), sText);
    }
    m_pFile->Caret(CTextPoint(9, 14));
    EXPECT_FALSE(handler.IsInCall(9, 14, true)) << "while typing, only inside the parentheses";
}

TEST_F(DrupalThemeTT, TheCallStartIsJustAfterTheFirstCommaOnItsOwnLine)
{
    struct SCase
    {
        const char* szWhere;
        CTextPoint pt;
        CTextPoint start;
    };
    const SCase aCases[] = {
        {"in the hook's argument: the (", CTextPoint(16, 14), CTextPoint(13, 14)},
        {"after the comma on the line", CTextPoint(23, 14), CTextPoint(21, 14)},
        {"the comma on a later line", CTextPoint(5, 19), CTextPoint(12, 18)},
    };
    for (const SCase& c : aCases)
    {
        const QM::SyntaxParser::SFunctionHelp help = Help(c.pt);
        EXPECT_FALSE(help.m_sText.empty()) << c.szWhere;
        EXPECT_EQ(help.m_callStart.GetPos(), c.start) << c.szWhere;
    }
}

TEST_F(DrupalThemeTT, TextsFromTheCodeModelAreEscaped)
{
    m_site.Write("sites/all/modules/mymodule/more.inc",
                 "<?php\n/**\n * Links <b>bold</b> & more.\n */\nfunction theme_evil($a = '<i>') {}\n");
    Drupal::CDrupalThemeToolTip handler(&Host().Get());
    // Read by the project's next run.
    OpenAndWaitForTheRun(m_site.Path("site.qmpprj"));
    const std::wstring sText = Drupal::CDrupalThemeToolTip::BuildToolTip(&Host().Get(), L"evil", 0);
    EXPECT_NE(sText.find(L"theme_evil"), std::wstring::npos) << Win::ToUtf8(sText);
    EXPECT_EQ(sText.find(L"<i>"), std::wstring::npos) << Win::ToUtf8(sText);
    EXPECT_EQ(sText.find(L"<b>bold"), std::wstring::npos) << Win::ToUtf8(sText);
    EXPECT_EQ(Drupal::CDrupalThemeToolTip::BuildToolTip(&Host().Get(), L"<b>", 0), L"");
}

// Edits that the document's incremental parses follow: lines of theme( and foo( calls inserted,
// deleted, their hooks renamed and their names changed, each a small edit of the buffer and a
// parse of what changed; after each, every call line answers as a model of the lines says: a
// theme( call shows its own hook's functions (none for an unknown hook), a foo( call nothing,
// and the completion is in context only inside a theme( call.
TEST_F(DrupalThemeTT, AfterRandomEditsEachCallLineShowsItsOwnHookAsTheParseFollows)
{
    const std::string sPath = m_site.File("sites/all/modules/mymodule/calls.php");
    WriteFile(sPath, "<?php\nfunction page() {\n}\n");
    COpenFile file(Win::FromUtf8(sPath));
    ASSERT_NE(file.Doc(), nullptr);
    struct SLine
    {
        bool bTheme;
        std::wstring sHook;
        std::wstring Text() const { return L"  $v = " + std::wstring(bTheme ? L"theme" : L"foo") + L"('" + sHook + L"', $x);"; }
    };
    std::vector<SLine> aLines; // the call lines, from line 2 on
    std::mt19937 random(181);
    const auto Pick = [&random](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    const VS aHooks{L"links", L"divider", L"nosuch"};
    QM::Editor::IDocBuffer& buffer = *file.Edit()->GetDocBuffer();
    const auto Iterator = [&buffer](int x, int y)
    {
        QM::Editor::CTextIterator it = buffer.Begin();
        it.SetPos(x, y);
        return it;
    };
    Drupal::CDrupalThemeToolTip handler(&Host().Get());
    std::shared_ptr<QM::SyntaxParser::IACHandler> pCompletion = file.Completion()->FindHandler(L"CDrupalThemesACHandler");
    ASSERT_NE(pCompletion, nullptr);
    for (int nStep = 0; nStep < 60; ++nStep)
    {
        std::ostringstream step;
        const std::size_t nKind = aLines.empty() ? 0 : Pick(4);
        if (nKind == 0) // a call line typed in
        {
            const std::size_t nAt = Pick(aLines.size() + 1);
            SLine line{Pick(3) != 0, aHooks[Pick(aHooks.size())]};
            step << "insert line " << nAt;
            buffer.InsertText(Iterator(0, static_cast<int>(nAt) + 2), line.Text() + L"\n");
            aLines.insert(aLines.begin() + static_cast<std::ptrdiff_t>(nAt), line);
        }
        else if (nKind == 1) // a call line taken
        {
            const std::size_t nAt = Pick(aLines.size());
            step << "delete line " << nAt;
            QM::Editor::CTextIterator from = Iterator(0, static_cast<int>(nAt) + 2);
            QM::Editor::CTextIterator to = Iterator(0, static_cast<int>(nAt) + 3);
            buffer.DeleteText(from, to);
            aLines.erase(aLines.begin() + static_cast<std::ptrdiff_t>(nAt));
        }
        else if (nKind == 2) // the hook renamed
        {
            const std::size_t nAt = Pick(aLines.size());
            SLine& line = aLines[nAt];
            const int nHook = static_cast<int>(line.Text().find(L"('")) + 2;
            const std::wstring sHook = aHooks[Pick(aHooks.size())];
            step << "rename line " << nAt << " to " << Win::ToUtf8(sHook);
            QM::Editor::CTextIterator from = Iterator(nHook, static_cast<int>(nAt) + 2);
            QM::Editor::CTextIterator to = Iterator(nHook + static_cast<int>(line.sHook.size()), static_cast<int>(nAt) + 2);
            buffer.DeleteText(from, to);
            buffer.InsertText(Iterator(nHook, static_cast<int>(nAt) + 2), sHook);
            line.sHook = sHook;
        }
        else // theme( becomes foo( or back
        {
            const std::size_t nAt = Pick(aLines.size());
            SLine& line = aLines[nAt];
            step << "swap the name of line " << nAt;
            QM::Editor::CTextIterator from = Iterator(7, static_cast<int>(nAt) + 2);
            QM::Editor::CTextIterator to = Iterator(line.bTheme ? 12 : 10, static_cast<int>(nAt) + 2);
            buffer.DeleteText(from, to);
            buffer.InsertText(Iterator(7, static_cast<int>(nAt) + 2), line.bTheme ? L"foo" : L"theme");
            line.bTheme = !line.bTheme;
        }
        bool bParsed = false;
        boost::signals2::scoped_connection c =
            file.Document()->sigParsed.connect([&](QM::SyntaxParser::ISynxDocument*) { bParsed = true; });
        file.Document()->Parse(false);
        ASSERT_TRUE(PumpUntil([&] { return bParsed; }, 10000)) << "step " << nStep << ": the parse";
        // A pass an earlier edit began may end first and answer the wait with the text before this
        // step's edit; the pass of this step follows it. The calls must come to what the lines say.
        const auto CallsAgree = [&]
        {
            for (std::size_t i = 0; i < aLines.size(); ++i)
            {
                const CTextPoint pt(static_cast<int>(aLines[i].Text().find(L"$x")) + 1, static_cast<int>(i) + 2);
                if (handler.IsInCall(pt.x, pt.y, false) != aLines[i].bTheme)
                    return false;
            }
            return true;
        };
        PumpUntil(CallsAgree, 5000);
        for (std::size_t i = 0; i < aLines.size(); ++i)
        {
            const SLine& line = aLines[i];
            ASSERT_EQ(file.Line(static_cast<int>(i) + 2), line.Text()) << "step " << nStep;
            const CTextPoint pt(static_cast<int>(line.Text().find(L"$x")) + 1, static_cast<int>(i) + 2);
            file.Caret(pt);
            ASSERT_EQ(handler.IsInCall(pt.x, pt.y, false), line.bTheme)
                << "step " << nStep << " (" << step.str() << "), line " << i << ": " << Win::ToUtf8(line.Text());
            if (line.bTheme)
            {
                ASSERT_EQ(handler.GetToolTip(), Drupal::CDrupalThemeToolTip::BuildToolTip(&Host().Get(), line.sHook, 0))
                    << "step " << nStep << " (" << step.str() << "), line " << i << ": " << Win::ToUtf8(line.Text());
            }
            ASSERT_EQ(pCompletion->IsInContext(pt.x, pt.y), line.bTheme)
                << "step " << nStep << " (" << step.str() << "), line " << i << ": " << Win::ToUtf8(line.Text());
        }
    }
    file.Doc()->Save();
}

// ---- the Drupal help providers -----------------------------------------------------------------

using QM::DynHelp::SHelpPage;

// The Drupal providers as the program's help manager holds them, once a view has had them read.
struct SDrupalProviders
{
    SDrupalProviders()
    {
        QM::Testing::CTempFolder folder("qm_drupal_help_first");
        const std::string sPath = folder.Path() + "/first.php";
        WriteFile(sPath, "<?php\n");
        QM::SDK::IDocument* pDocument = Host().Get().GetDocManager()->OpenAndShowDocument(Win::FromUtf8(sPath), nullptr);
        EXPECT_NE(pDocument, nullptr);
        for (const auto& pProvider : HelpManager().GetProviders())
        {
            titles.push_back(pProvider->GetTitle());
            if (auto* p = dynamic_cast<Drupal::CDrupalDynHelpHandler*>(pProvider.get()))
                aDrupal.push_back(p);
        }
        // Every index, as the index bar asks when it is first shown.
        HelpManager().WantIndexes();
        EXPECT_TRUE(PumpUntil(
            [&] { return std::all_of(aDrupal.begin(), aDrupal.end(), [](auto* p) { return HelpManager().IsSearchable(p); }); },
            20000));
        EXPECT_TRUE(PumpUntil([&] { return !HelpManager().IsLoading(); }, 20000));
        if (pDocument)
            pDocument->Close();
        Pump(5);
    }
    Drupal::CDrupalDynHelpHandler* Version(int n) const
    {
        for (auto* p : aDrupal)
            if (p->GetTitle() == L" : Drupal" + std::to_wstring(n))
                return p;
        return nullptr;
    }
    VS titles;
    std::vector<Drupal::CDrupalDynHelpHandler*> aDrupal;
};

SDrupalProviders& DrupalProviders()
{
    static SDrupalProviders s_providers;
    return s_providers;
}

class DrupalHelp : public DrupalThemesHost
{
protected:
    void SetUp() override
    {
        DrupalThemesHost::SetUp();
        ASSERT_EQ(DrupalProviders().aDrupal.size(), 3u);
    }
};

TEST_F(DrupalHelp, TheThreeProvidersJoinThePaneAfterTheBuiltInOnesInTheOrderEightSevenSix)
{
    const VS& titles = DrupalProviders().titles;
    const auto it = std::find(titles.begin(), titles.end(), L" : Drupal8");
    ASSERT_NE(it, titles.end());
    // The other framework plug-ins of the program's Plugins/ add theirs in their own turn.
    ASSERT_GE(titles.end() - it, 3);
    EXPECT_EQ(VS(it, it + 3), (VS{L" : Drupal8", L" : Drupal7", L" : Drupal6"}));
    EXPECT_GE(it - titles.begin(), 8);
}

TEST_F(DrupalHelp, AFunctionGivesEachVersionsTopicWithItsTitleAndAModuleFunctionItsHook)
{
    SDrupalProviders& providers = DrupalProviders();
    const std::wstring sApi = L"https://api.drupal.org/api/drupal/";
    EXPECT_EQ(Find(*providers.Version(6), L"drupal_get_form"),
              VS{L"drupal_get_form : Drupal6 -> " + sApi + L"includes!form.inc/function/drupal_get_form/6"});
    EXPECT_EQ(Find(*providers.Version(7), L"drupal_get_form"),
              VS{L"drupal_get_form : Drupal7 -> " + sApi + L"includes!form.inc/function/drupal_get_form/7"});
    EXPECT_EQ(Find(*providers.Version(8), L"drupal_get_form"), VS{}) << "Drupal 8 has no such function";

    // The hook a module's function implements, found only in that module's ".module" file.
    QM::Testing::CTempFolder folder("qm_drupal_help_files");
    const std::string sCode = "<?php\nfunction mymodule_menu() {\n  return drupal_get_form('x');\n}\n";
    WriteFile(folder.Path() + "/mymodule.module", sCode);
    WriteFile(folder.Path() + "/mymodule.inc", sCode);
    COpenFile module(Win::FromUtf8(folder.Path() + "/mymodule.module"));
    ASSERT_NE(module.Doc(), nullptr);
    EXPECT_EQ(Find(*providers.Version(7), L"mymodule_menu"),
              VS{L"hook_menu : Drupal7 -> " + sApi + L"modules!system!system.api.php/function/hook_menu/7"});
    EXPECT_EQ(Find(*providers.Version(7), L"mymodule_menu", L"SelectQuery"), VS{}) << "no hook with a context";

    // The pane's own search with the caret on the call.
    module.Caret(CTextPoint(12, 2));
    EXPECT_TRUE(providers.Version(7)->IsCurrentLanguage());
    const VS aPane = Captions(HelpManager().FindPages());
    EXPECT_NE(std::find(aPane.begin(), aPane.end(),
                        L"drupal_get_form : Drupal7 -> " + sApi + L"includes!form.inc/function/drupal_get_form/7"),
              aPane.end());
    // The pane shows them, and a click hands the page's address to the desktop's opener.
    const VS aOpened = ShowAndClick(L"drupal_get_form : Drupal7").aOpened;
    EXPECT_EQ(aOpened, VS{sApi + L"includes!form.inc/function/drupal_get_form/7"});
    EXPECT_EQ(providers.Version(7)->GetTopicUrl(L"drupal_get_form", L"drupal_get_form : Drupal7"),
              sApi + L"includes!form.inc/function/drupal_get_form/7");
    EXPECT_EQ(providers.Version(7)->GetTopicUrl(L"drupal_get_form", L"something else"), L"");

    COpenFile include(Win::FromUtf8(folder.Path() + "/mymodule.inc"));
    ASSERT_NE(include.Doc(), nullptr);
    EXPECT_EQ(Find(*providers.Version(7), L"mymodule_menu"), VS{}) << "not in an include file";
}

TEST_F(DrupalHelp, AClassContextGivesOnlyThatClasssTopicsAndDrupalSixNone)
{
    SDrupalProviders& providers = DrupalProviders();
    const VS aService = Find(*providers.Version(8), L"service", L"Drupal");
    ASSERT_EQ(aService.size(), 1u);
    EXPECT_EQ(aService[0], L"Drupal::service method : Drupal8 -> https://api.drupal.org/api/drupal/"
                           L"core!lib!Drupal.php/function/Drupal%3A%3Aservice/8");
    EXPECT_EQ(Find(*providers.Version(8), L"service", L"FormBase"), VS{});
    EXPECT_EQ(Find(*providers.Version(8), L"t", L"Drupal"), VS{}) << "a plain function is no member";
    EXPECT_EQ(Find(*providers.Version(7), L"fetchassoc", L"databasestatementinterface").size(), 1u);
    EXPECT_EQ(Find(*providers.Version(6), L"drupal_get_form", L"Drupal"), VS{});
    EXPECT_EQ(Find(*providers.Version(8), L"formstateinterface"),
              VS{L"FormStateInterface interface : Drupal8 -> https://api.drupal.org/api/drupal/"
                 L"core!lib!Drupal!Core!Form!FormStateInterface.php/interface/FormStateInterface/8"});
}

TEST_F(DrupalHelp, OnlyCodeOfPhpIsTheProvidersLanguage)
{
    QM::Testing::CTempFolder folder("qm_drupal_help_language");
    WriteFile(folder.Path() + "/page.php", "<p>drupal_get_form</p>\n<?php drupal_get_form('x'); ?>\n");
    COpenFile page(Win::FromUtf8(folder.Path() + "/page.php"));
    ASSERT_NE(page.Doc(), nullptr);
    page.Caret(CTextPoint(5, 0));
    EXPECT_FALSE(DrupalProviders().Version(7)->IsCurrentLanguage());
    page.Caret(CTextPoint(10, 1));
    EXPECT_TRUE(DrupalProviders().Version(7)->IsCurrentLanguage());
}

// A Drupal 7 provider over an index of the test's own.
class CFixtureDrupalHelp final : public Drupal::CDrupalDynHelpHandler
{
public:
    explicit CFixtureDrupalHelp(std::wstring sFile) : CDrupalDynHelpHandler(&Host().Get(), 7), m_sFile(std::move(sFile)) {}
    std::wstring GetIndexFile() override { return m_sFile; }

private:
    std::wstring m_sFile;
};

TEST_F(DrupalHelp, ClassesHoldUntilTheNextOneAndPathsThatLeaveTheSiteAreRefused)
{
    QM::Testing::CTempFolder folder("qm_drupal_help_index");
    const std::string sIndex = folder.Path() + "/index.xml";
    WriteFile(sIndex, "<index>\n"
                      "<class name=\"Query\" location=\"api/q\"></class>\n"
                      "<topic name=\"execute\" dispname=\"method\" location=\"api/q/execute\"/>\n"
                      "<topic name=\"evil1\" dispname=\"a\" location=\"https://evil/\"/>\n"
                      "<topic name=\"evil2\" dispname=\"a\" location=\"../x\"/>\n"
                      "<topic name=\"evil3\" dispname=\"a\" location=\"javascript:alert(1)\"/>\n"
                      "<topic name=\"evil4\" dispname=\"a\" location=\"//evil.org/x\"/>\n"
                      "<topic name=\"ok\" dispname=\"fine &lt;b&gt;\" location=\"api/ok?x=a:b\"/>\n"
                      "</index>\n");
    CFixtureDrupalHelp provider(Win::FromUtf8(sIndex));
    provider.Init(&Host().Get());
    EXPECT_EQ(Find(provider, L"execute", L"query"),
              VS{L"Query::execute method : Drupal7 -> https://api.drupal.org/api/q/execute"})
        << "the class's end tag does not end its members";
    for (const wchar_t* szEvil : {L"evil1", L"evil2", L"evil3", L"evil4"})
    {
        EXPECT_EQ(Find(provider, szEvil), VS{}) << Win::ToUtf8(szEvil);
        EXPECT_EQ(provider.GetTopicUrl(szEvil, L"Query::a : Drupal7"), L"") << Win::ToUtf8(szEvil);
    }
    EXPECT_EQ(Find(provider, L"ok"), VS{L"Query::ok fine <b> : Drupal7 -> https://api.drupal.org/api/ok?x=a:b"});
}

TEST_F(DrupalHelp, APathIsRelativeOnlyWithoutSchemeDoubleSlashDotDotOrControlCharacters)
{
    struct SCase
    {
        const wchar_t* szPath;
        bool bRelative;
    };
    const SCase aCases[] = {
        {L"api/drupal/includes!form.inc/function/drupal_get_form/7", true},
        {L"api/drupal/core!lib!Drupal.php/function/Drupal%3A%3Aservice/8", true},
        {L"/api/x", true},
        {L"api/x?a=b:c#d", true},
        {L"api/x..y/z", true},
        {L"https://evil/", false},
        {L"file:/etc/passwd", false},
        {L"javascript:alert(1)", false},
        {L"//evil.org/x", false},
        {L"api//evil.org", false},
        {L"../x", false},
        {L"api/../../x", false},
        {L"api/%2E%2e/x", false},
        {L"api/..", false},
        {L"api\\..\\x", false},
        {L"/\t/evil.org", false},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(QM::PluginKit::IsRelativeHelpPath(c.szPath), c.bRelative) << Win::ToUtf8(c.szPath);
}

TEST_F(DrupalHelp, ABrokenIndexIsToldOnceAtInitAndWhatWasReadBeforeStays)
{
    QM::Testing::CTempFolder folder("qm_drupal_help_broken");
    const std::string sIndex = folder.Path() + "/broken.xml";
    WriteFile(sIndex, "<index>\n<topic name=\"first\" dispname=\"first\" location=\"api/first\"/>\n<topic name=\"x\" \n");
    Win::CScriptedResponder responder;
    responder.PushHandler([](const Win::SDialogRequest&) -> std::optional<Win::SDialogAnswer>
                          { return Win::SDialogAnswer{Win::IDOK, {}}; });
    QM::DynHelp::CHelpLensManager manager(&Host().Get());
    auto pBroken = std::make_shared<CFixtureDrupalHelp>(Win::FromUtf8(sIndex));
    manager.AddHandler(pBroken);
    manager.Start(&Host().Get(), nullptr, nullptr);
    manager.WantIndexes();
    ASSERT_TRUE(PumpUntil([&] { return manager.IsSearchable(pBroken.get()) && !manager.IsLoading(); }, 20000));
    Pump(50);
    ASSERT_EQ(responder.GetRequests().size(), 1u);
    EXPECT_NE(responder.GetRequests()[0].sText.find(L"broken.xml"), std::wstring::npos)
        << Win::ToUtf8(responder.GetRequests()[0].sText);
    EXPECT_EQ(Find(*pBroken, L"first"), VS{L"first : Drupal7 -> https://api.drupal.org/api/first"});
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

} // namespace
