// The debugger library Stepper.so as the real program loads it, offscreen: the component and
// its services, the "&Debug" menu and the "Debug Toolbar" with their commands and hot keys,
// the commands' enabling over real PHP, CSS and HTML documents, the breakpoint menu of the
// margin, the view-to-margin map, and the controls manager showing stops in real documents.

#include "Stepper/StepperComponent.h"
#include "Stepper/Components/BPView/BPView.h"
#include "Stepper/Components/StepperCommands/StepperCommands.h"
#include "Stepper/Components/ToolTips/StepperToolTipManager.h"
#include "Stepper/Components/VarsParser/tests/ReportBuilder.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IViewScreen.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IToolBar.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Kit/MenuBar.h"
#include "Kit/ToolBar.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/PrivatePhp.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/viewcells/ViewCells.h"
#include "Quillmere/Components/ToolTip/ToolTipManager.h"
#include "Quillmere/Menus/QMMenu.h"
#include "Quillmere/Menus/tests/MenusTestSupport.h"
#include "Quillmere/tests/RunningHost.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Image.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

using VS = std::vector<std::wstring>;
using QM::Stepper::CStepperComponent;
using QM::Stepper::CVariableTree;
using QM::Stepper::SStopReport;
using StepperTest::SFrameText;
using StepperTest::SVar;

QM_RUNNING_HOST("qm_stepper_host");

using QM::Testing::Pump;

CStepperComponent* Component()
{
    return dynamic_cast<CStepperComponent*>(Host().Get().GetComponent(L"IDebuggerComponent").get());
}

QM::SDK::IDocManager& Documents()
{
    return *Host().Get().GetDocManager();
}

QM::SDK::ICommand* Stored(const std::wstring& sName)
{
    for (QM::SDK::ICommand* pCmd : Host().Get().GetMainFrame()->GetCommandsStorage()->GetCommands())
        if (pCmd && pCmd->GetCommandName() == sName)
            return pCmd;
    ADD_FAILURE() << "no command " << Win::ToUtf8(sName);
    return nullptr;
}

bool Enabled(const std::wstring& sName)
{
    QM::SDK::ICommand* pCmd = Stored(sName);
    Win::CCmdUI ui;
    if (pCmd)
        pCmd->UpdateUI(&ui);
    return ui.m_bEnabled;
}

VS MenuEntries(const std::list<std::wstring>& path)
{
    auto pItem = Host().Get().GetMainFrame()->GetDocumentMenu()->GetItem(path);
    auto* pMenuItem = dynamic_cast<CMenuItem*>(pItem.get());
    return pMenuItem ? MenusTest::Entries(pMenuItem->GetHandle(), true) : VS{};
}

std::wstring FactoryName()
{
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(Host().Get().GetComponent(L"IParserComponent"));
    auto pSynx = pParser->GetSynxDocManager()->GetDocument(Documents().GetActiveStandartDocument());
    return pSynx ? pSynx->GetFactoryName() : L"(none)";
}

void SetPreference(const std::wstring& sName, const std::wstring& sValue)
{
    QM::SDK::IPreferenceVariable* pVariable = Host().Get().GetASManager()->GetVariable(sName);
    ASSERT_NE(pVariable, nullptr) << Win::ToUtf8(sName);
    pVariable->SetString(sValue);
}

// The breakpoint margin as the controls manager sees it: every arrow it was given.
struct CRecordingMarks : QM::Stepper::IStepperLineMarks
{
    void SetCurrentLine(int nLine) override { aCurrent.push_back(nLine); }
    void SetFrameLine(int nLine) override { aFrame.push_back(nLine); }
    std::vector<int> aCurrent;
    std::vector<int> aFrame;
};

// The "Locals" window as the controls manager sees it: the names of the top-level variables
// of each tree it was shown ("-" for none).
struct CRecordingVariables : QM::Stepper::IStepperVariablesWnd
{
    void ShowVariables(const tree<QM::Stepper::CPhpVariable>* pVariables) override
    {
        std::wstring sNames = L"-";
        if (pVariables)
        {
            sNames.clear();
            for (auto it = pVariables->first_of(CVariableTree::iterator()); it.node; it = pVariables->next_sibling(it))
                sNames += it->m_sName + L";";
        }
        aShown.push_back(sNames);
    }
    void ClearVariables() override { ++nCleared; }
    void CreateContextMenu(QM::SDK::IContextMenuManager*) override {}
    VS aShown;
    int nCleared = 0;
};

struct CRecordingBreakpoints : QM::Stepper::IStepperBreakpointSet
{
    std::wstring ToXml() override { return {}; }
    void Toggle(const std::wstring& sPath, int nLine) override { aToggled.push_back(sPath + L":" + std::to_wstring(nLine)); }
    void Clear() override { ++nCleared; }
    VS aToggled;
    int nCleared = 0;
};

// A view that is no standard view (a browser preview's, say).
struct CPlainView : QM::SDK::IView
{
    void Release() override {}
    QM::SDK::IDocument* GetDocument() override { return nullptr; }
    void Activate(bool) override {}
    void Close() override {}
    QM::SDK::IChildFrame* GetChildFrame() override { return nullptr; }
};

class StepperHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Host().Get();
        ASSERT_NE(Component(), nullptr);
        // Every view opened from here on gets a recording margin in place of the real one.
        m_fnRealMargin = Component()->Parts().fnCreateMargin;
        Component()->Parts().fnCreateMargin = [this](QM::SDK::IStandartView* pView) {
            auto& pMarks = m_marks[pView];
            pMarks = std::make_unique<CRecordingMarks>();
            return pMarks.get();
        };
        CStepperComponent& c = *Component();
        c.ControlsManager().Init(&Host().Get(), &c.Margins(), &c.StackCtrl(), &m_locals, nullptr, &c.StopReader());
    }
    void TearDown() override
    {
        Documents().CloseAll()->Close();
        Pump();
        CStepperComponent& c = *Component();
        c.Parts().fnCreateMargin = m_fnRealMargin;
        c.ControlsManager().Init(&Host().Get(), &c.Margins(), &c.StackCtrl(), c.Parts().pLocals, c.Parts().pWatch,
                                 &c.StopReader());
    }

    std::wstring Write(const std::wstring& sName, const std::string& bytes)
    {
        const std::wstring sPath = m_folder.W() + L"/" + sName;
        std::ofstream(Win::ToUtf8(sPath), std::ios::binary) << bytes;
        return sPath;
    }
    QM::SDK::IDocument* Open(const std::wstring& sPath)
    {
        QM::SDK::IDocument* pDocument = Documents().OpenDocument(sPath, nullptr, true);
        Pump();
        return pDocument;
    }
    CRecordingMarks* MarksOf(QM::SDK::IDocument* pDocument)
    {
        auto it = m_marks.find(pDocument ? pDocument->GetActiveView() : nullptr);
        return it == m_marks.end() ? nullptr : it->second.get();
    }
    static int CaretLine(QM::SDK::IDocument* pDocument)
    {
        QM::Editor::IViewEdit* pEdit = pDocument->GetActiveView()->GetViewEdit();
        return pEdit->GetTextProcessor()->GetSelection()->GetSel().end.GetDocPos().GetPos().y;
    }
    // A right click at a client point of the document's view; the entries of the popup it
    // opened (closed again), or nothing.
    static VS RightClick(QM::SDK::IDocument* pDocument, Win::POINT pt)
    {
        auto* pView = dynamic_cast<CQuillmereView*>(pDocument->GetActiveView());
        if (!pView)
            return {L"no view"};
        QWidget* pWidget = pView->GetWidget();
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
        return a;
    }
    // A PHP file of nLines numbered lines.
    std::wstring PhpFile(const std::wstring& sName, int nLines)
    {
        std::string s = "<?php\n";
        for (int i = 2; i <= nLines; ++i)
            s += "$a" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
        return Write(sName, s);
    }
    // A report parsed by the component's own reader, as the session hands it over.
    SStopReport Report(const std::wstring& sFile, int nLine, const std::vector<SFrameText>& aFrames)
    {
        SStopReport report;
        Component()->StopReader().ParseStopReport(Win::FromUtf8(StepperTest::ReportText(Win::ToUtf8(sFile), nLine, aFrames)),
                                                  report);
        return report;
    }
    void Show(const SStopReport& report)
    {
        Component()->ControlsManager().ShowBreakState(new SStopReport(report));
        Pump();
    }

    QM::Testing::CTempFolder m_folder{"qm_stepper"};
    std::function<QM::Stepper::IStepperLineMarks*(QM::SDK::IStandartView*)> m_fnRealMargin;
    std::map<QM::SDK::IView*, std::unique_ptr<CRecordingMarks>> m_marks;
    CRecordingVariables m_locals;
};

TEST_F(StepperHost, MenuAndToolbarHoldTheTenCommandsInOrder)
{
    EXPECT_NE(std::dynamic_pointer_cast<QM::Stepper::IDebuggerComponent>(Host().Get().GetComponent(L"IDebuggerComponent")),
              nullptr);
    const VS aCaptions = {L"Debug",          L"Step Into",  L"Step Over",     L"Stop Debug",
                          L"Add/Remove Breakpoint", L"Clear All Breakpoints", L"Debug URL", L"Debug Home URL",
                          L"Break Request",  L"Stop Request"};
    auto* pFrame = dynamic_cast<CMainFrame*>(Host().Get().GetMainFrame());
    ASSERT_NE(pFrame, nullptr);
    ASSERT_GT(pFrame->GetMenuBar()->GetCount(), 3);
    EXPECT_EQ(pFrame->GetMenuBar()->GetButtonText(3), L"&Debug");
    EXPECT_EQ(MenuEntries({L"&Debug"}), aCaptions);

    QM::SDK::IToolBar* pBar = Component()->GetDebugToolBar();
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pBar->GetName(), L"Debug Toolbar");
    VS buttons;
    for (int i = 0; i < 10; ++i)
        buttons.push_back(pBar->GetButtonText(i));
    EXPECT_EQ(buttons, aCaptions);
}

TEST_F(StepperHost, CommandsCarryTheirKeysAndCategory)
{
    struct SRow
    {
        const wchar_t* szName;
        int nKey;
        int nModifiers;
    };
    const SRow aRows[] = {
        {L"CStepperStartCmd", 116, 0},        {L"CStepperStepIntoCmd", 122, 0},   {L"CStepperStepOverCmd", 121, 0},
        {L"CStepperStopDebugCmd", 116, 1},    {L"CAddRemoveBPCmd", 120, 0},       {L"CClearAllBPCmd", 120, 1},
        {L"CStepperStartUrlCmd", 119, 0},     {L"CStepperStartHomeUrlCmd", 119, 1}, {L"CStepperBreakCmd", 116, 3},
        {L"CStepperStopRequestCmd", 116, 2},
    };
    for (const SRow& row : aRows)
    {
        SCOPED_TRACE(Win::ToUtf8(row.szName));
        QM::SDK::ICommand* pCmd = Stored(row.szName);
        ASSERT_NE(pCmd, nullptr);
        EXPECT_EQ(pCmd->GetDefaultHotKeys(), (std::vector<QM::SDK::SHotKey>{{row.nKey, row.nModifiers}}));
        EXPECT_EQ(pCmd->GetCategory(), L"Debug");
        EXPECT_NE(pCmd->GetImageResourceId(), nullptr) << "the command's picture from the strip";
    }
}

TEST_F(StepperHost, CommandsAreEnabledByDocumentsTheSessionAndThePhpFactory)
{
    ASSERT_EQ(Documents().GetOpenDocumentCount(), 0);
    // Nothing open, no session thread: only the two address commands are available.
    for (const wchar_t* szName : {L"CStepperStartCmd", L"CStepperStepIntoCmd", L"CStepperStepOverCmd",
                                  L"CClearAllBPCmd", L"CAddRemoveBPCmd", L"CStepperStopDebugCmd", L"CStepperBreakCmd",
                                  L"CStepperStopRequestCmd"})
        EXPECT_FALSE(Enabled(szName)) << Win::ToUtf8(szName);
    EXPECT_TRUE(Enabled(L"CStepperStartUrlCmd"));
    EXPECT_TRUE(Enabled(L"CStepperStartHomeUrlCmd"));

    // F9 follows the factory of the active document, whatever its text holds.
    const std::wstring sCss = Write(L"style.css", "a { color: red; }\n/* <?php echo 1; ?> */\n");
    const std::wstring sPhp = PhpFile(L"index.php", 6);
    ASSERT_NE(Open(sCss), nullptr);
    EXPECT_TRUE(Enabled(L"CStepperStartCmd"));
    EXPECT_TRUE(Enabled(L"CClearAllBPCmd"));
    EXPECT_FALSE(Enabled(L"CAddRemoveBPCmd")) << "a CSS document, factory " << Win::ToUtf8(FactoryName());
    ASSERT_NE(Open(sPhp), nullptr);
    EXPECT_TRUE(Enabled(L"CAddRemoveBPCmd")) << "a PHP document";
    EXPECT_FALSE(Enabled(L"CStepperStopDebugCmd")) << "still no session thread";
}

TEST_F(StepperHost, TheBreakpointCommandsToggleTheCaretLineAndClearWithoutAView)
{
    CRecordingBreakpoints breakpoints;
    const std::wstring sPhp = PhpFile(L"toggle.php", 8);
    QM::SDK::IDocument* pDocument = Open(sPhp);
    ASSERT_NE(pDocument, nullptr);
    QM::Editor::IViewEdit* pEdit = pDocument->GetActiveView()->GetViewEdit();
    QM::Editor::CTextIterator docPos = pEdit->GetDocBuffer()->Begin();
    docPos.SetPos(2, 4);
    QM::Editor::CViewTextIterator at = pEdit->GetViewBuffer()->Begin();
    at.SetDocPos(docPos);
    pEdit->GetTextProcessor()->GetSelection()->SetSel(QM::Editor::SViewRange(at, at, false), true);

    QM::Stepper::CAddRemoveBPCmd toggle(&Host().Get(), &breakpoints);
    toggle.Execute(0);
    EXPECT_EQ(breakpoints.aToggled, (VS{sPhp + L":4"}));

    Documents().CloseAll()->Close();
    Pump();
    QM::Stepper::CClearAllBPCmd clear(&Host().Get(), &breakpoints);
    clear.Execute(0);
    EXPECT_EQ(breakpoints.nCleared, 1) << "cleared with no edit view active";
    toggle.Execute(0);
    EXPECT_EQ(breakpoints.aToggled.size(), 1u) << "no view: nothing toggled";
}

TEST_F(StepperHost, TheMarginsRightClickShowsTheBreakpointMenuOfPhpDocumentsOnly)
{
    const std::wstring sPhp = PhpFile(L"menu.php", 30);
    QM::SDK::IDocument* pDocument = Open(sPhp);
    ASSERT_NE(pDocument, nullptr);
    QM::Editor::IViewEdit* pEdit = pDocument->GetActiveView()->GetViewEdit();
    const Win::RECT rcText = pEdit->GetViewScreen()->GetTextAreaRect();
    ASSERT_GT(rcText.left, 4) << "line numbers are on: margins lie left of the text";

    EXPECT_EQ(RightClick(pDocument, Win::POINT{2, rcText.top + 5}), (VS{L"Add/Remove Breakpoint", L"Clear All Breakpoints"}));
    // The menu's toggle acts on the line under the click, not on the caret's.
    CRecordingBreakpoints breakpoints;
    QM::Stepper::CAddRemoveBPCtxCmd toggle(&Host().Get(), &breakpoints, &Component()->CtxMenuManager());
    Win::CCmdUI ui;
    toggle.UpdateUI(&ui);
    EXPECT_TRUE(ui.m_bEnabled);
    toggle.Execute(0);
    EXPECT_EQ(breakpoints.aToggled, (VS{sPhp + L":0"}));
    const VS inText = RightClick(pDocument, Win::POINT{rcText.left + 30, rcText.top + 5});
    for (const std::wstring& sEntry : inText)
        EXPECT_NE(sEntry, L"Clear All Breakpoints") << "the text area shows the editor's menu only";

    const std::wstring sHtml = Write(L"page.html", "<html><body><?php echo 1; ?></body></html>\n");
    QM::SDK::IDocument* pHtml = Open(sHtml);
    ASSERT_NE(pHtml, nullptr);
    const Win::RECT rcHtml = pHtml->GetActiveView()->GetViewEdit()->GetViewScreen()->GetTextAreaRect();
    const VS inHtml = RightClick(pHtml, Win::POINT{2, rcHtml.top + 5});
    for (const std::wstring& sEntry : inHtml)
        EXPECT_NE(sEntry, L"Clear All Breakpoints") << "no debugger menu outside PHP";
}

TEST_F(StepperHost, EveryStandardViewHasAnEntryUntilItIsDestroyed)
{
    CStepperComponent& c = *Component();
    CPlainView plain;
    const std::size_t nBefore = c.Margins().size();
    c.OnCreateView(&plain);
    EXPECT_EQ(c.Margins().size(), nBefore) << "no margin for a view that is not a standard view";

    QM::SDK::IDocument* pDocument = Open(PhpFile(L"views.php", 4));
    ASSERT_NE(pDocument, nullptr);
    QM::SDK::IView* pView = pDocument->GetActiveView();
    ASSERT_EQ(c.Margins().count(pView), 1u);
    EXPECT_EQ(c.Margins().at(pView), MarksOf(pDocument)) << "the margin the factory made";
    Documents().CloseAll()->Close();
    Pump();
    EXPECT_EQ(c.Margins().count(pView), 0u);
    const std::size_t nAfter = c.Margins().size();
    c.OnDestroyView(pView);
    EXPECT_EQ(c.Margins().size(), nAfter) << "a second destroy notification changes nothing";
}

// Opening and closing documents in a seeded random order: the map holds exactly the views of
// the open documents, each with the margin made for it.
TEST_F(StepperHost, TheViewMapFollowsRandomOpensAndClosesOfDocuments)
{
    CStepperComponent& c = *Component();
    VS aFiles;
    for (int i = 0; i < 5; ++i)
        aFiles.push_back(PhpFile(L"random" + std::to_wstring(i) + L".php", 3 + i));
    std::mt19937 random(20261220);
    std::set<std::wstring> open;
    for (int nStep = 0; nStep < 40; ++nStep)
    {
        const std::wstring& sFile = aFiles[random() % aFiles.size()];
        SCOPED_TRACE("step " + std::to_string(nStep) + " " + Win::ToUtf8(sFile));
        if (open.count(sFile))
        {
            Documents().CloseDocument(sFile)->Close();
            open.erase(sFile);
        }
        else
        {
            ASSERT_NE(Open(sFile), nullptr);
            open.insert(sFile);
        }
        Pump(5);
        std::set<QM::SDK::IView*> expected;
        for (const std::wstring& sOpen : open)
        {
            QM::SDK::IDocument* pDocument = Documents().FindDocument(sOpen);
            ASSERT_NE(pDocument, nullptr);
            expected.insert(pDocument->GetActiveView());
            EXPECT_EQ(c.Margins().count(pDocument->GetActiveView()) ? c.Margins().at(pDocument->GetActiveView()) : nullptr,
                      MarksOf(pDocument));
        }
        std::set<QM::SDK::IView*> mapped;
        for (const auto& [pView, pMargin] : c.Margins())
            mapped.insert(pView);
        ASSERT_EQ(mapped, expected);
    }
}

TEST_F(StepperHost, ServicesAnswerFromTheSettings)
{
    CStepperComponent& c = *Component();
    SetPreference(L"stepper_www", m_folder.W() + L"/www");
    SetPreference(L"stepper_url", L"http://localhost/");
    SetPreference(L"stepper_server", L"apache2");
    EXPECT_EQ(c.GetUrlForFile(L"/nowhere/else/index.php"), L"") << "outside both folders";
    EXPECT_EQ(c.GetUrlForFile(m_folder.W() + L"/www/a/index.php"), L"http://localhost/a/index.php");
    // Without a project the virtual folder's mapping holds under PHP's built-in server too.
    SetPreference(L"stepper_server", L"PHP built-in server (php -S)");
    EXPECT_EQ(c.GetUrlForFile(m_folder.W() + L"/www/a/index.php"), L"http://localhost/a/index.php");
    SetPreference(L"stepper_phpini", L"/etc/php");
    EXPECT_EQ(c.GetPhpIniPath(), L"/etc/php/php.ini");
    EXPECT_EQ(c.GetPhpVersion(), c.Settings().GetPhpVersion());
}

// The program runs over a private copy of the machine's PHP configuration: php-cli as the
// detection asks it names that copy, which holds no debugger section, and a port change with the
// settings at it rewrites the copy's section file while the machine's own keeps its bytes.
TEST_F(StepperHost, ThePhpConfigurationTheProgramReachesIsAPrivateCopy)
{
    const char* pszRc = std::getenv("PHPRC");
    const char* pszScan = std::getenv("PHP_INI_SCAN_DIR");
    ASSERT_TRUE(pszRc && pszScan) << "the test program runs with the machine's PHP configuration";
    const std::string sPrivate = pszRc;
    EXPECT_EQ(sPrivate.rfind(QM::Testing::TempRoot() + "/", 0), 0u) << sPrivate;
    EXPECT_EQ(std::string(pszScan), sPrivate + "/conf.d");
    for (const auto& entry : std::filesystem::directory_iterator(sPrivate + "/conf.d"))
    {
        std::ifstream file(entry.path());
        const std::string sText((std::istreambuf_iterator<char>(file)), {});
        EXPECT_EQ(sText.find(QM::Stepper::kSectionHeader), std::string::npos) << entry.path();
    }

    // The machine's section file, where php-cli looks without the environment's folders.
    Win::SProcessOptions ask;
    ask.aArgs = {L"php", L"-n", L"-r", L"echo PHP_CONFIG_FILE_SCAN_DIR;"};
    ask.bPipeStdout = true;
    const Win::SProcessResult machine = Win::RunProcess(ask, {}, 20000);
    const std::string sMachineSection = machine.sOut + "/" + Win::ToUtf8(QM::Stepper::kSectionFileName);
    std::error_code error;
    const auto machineTime = std::filesystem::last_write_time(sMachineSection, error);
    const bool bMachineHas = !error;

    const std::string sSection = sPrivate + "/conf.d/" + Win::ToUtf8(QM::Stepper::kSectionFileName);
    std::ofstream(sSection, std::ios::binary) << QM::Stepper::kSectionHeader << "\nqmport=1111\n";
    SetPreference(L"stepper_server", L"PHP built-in server (php -S)");
    SetPreference(L"stepper_phpini", Win::FromUtf8(sPrivate));
    EXPECT_EQ(Component()->GetStepperPreparative()->GetSectionFile(), Win::FromUtf8(sSection));
    SetPreference(L"stepper_port", L"6123");
    std::ifstream file(sSection);
    const std::string sText((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(sText.find("qmport=6123"), std::string::npos) << sText;
    std::filesystem::remove(sSection);
    if (bMachineHas)
    {
        EXPECT_EQ(std::filesystem::last_write_time(sMachineSection, error), machineTime) << sMachineSection;
    }
}

TEST_F(StepperHost, AStopOpensTheFileMarksTheLineAndFillsTheWindows)
{
    const std::wstring sPhp = PhpFile(L"stop.php", 10);
    // Through the call-stack window's mailbox, as the session thread hands a stop over.
    Component()->StackCtrl().PostStopReport(
        Report(sPhp, 4, {SFrameText("f", Win::ToUtf8(sPhp), 4, false, {SVar("x", "LONG", "1")}),
                         SFrameText("MAIN", Win::ToUtf8(sPhp), 9, true, {SVar("g", "LONG", "2")})}));
    Pump(100);
    QM::SDK::IDocument* pDocument = Documents().FindDocument(sPhp);
    ASSERT_NE(pDocument, nullptr) << "the stop file is opened";
    EXPECT_EQ(CaretLine(pDocument), 3);
    ASSERT_NE(MarksOf(pDocument), nullptr);
    EXPECT_EQ(MarksOf(pDocument)->aCurrent, (std::vector<int>{3}));
    EXPECT_EQ(Component()->StackCtrl().GetItemCount(), 2);
    EXPECT_EQ(m_locals.aShown, (VS{L"x;"}));

    Component()->ControlsManager().ClearCurrentLine();
    EXPECT_EQ(MarksOf(pDocument)->aCurrent, (std::vector<int>{3, -1}));
    Component()->ControlsManager().Reset();
    EXPECT_EQ(m_locals.nCleared, 1);
}

TEST_F(StepperHost, ControlsManagerEdgeCases)
{
    QM::Stepper::CStepperControlsManager& controls = Component()->ControlsManager();
    const std::wstring sPhp = PhpFile(L"edges.php", 10);
    const std::string sFile = Win::ToUtf8(sPhp);

    // A stop past the end of the file marks and shows the last line.
    Show(Report(sPhp, 50, {SFrameText("MAIN", sFile, 50, true)}));
    QM::SDK::IDocument* pDocument = Documents().FindDocument(sPhp);
    ASSERT_NE(pDocument, nullptr);
    const int nLast = pDocument->GetActiveView()->GetViewEdit()->GetDocBuffer()->GetLinesCount() - 1;
    EXPECT_EQ(CaretLine(pDocument), nLast);
    EXPECT_EQ(MarksOf(pDocument)->aCurrent.back(), nLast);

    // A stop without frames empties the windows and still opens the file at its line.
    Documents().CloseAll()->Close();
    Pump();
    m_locals.aShown.clear();
    Show(Report(sPhp, 3, {}));
    pDocument = Documents().FindDocument(sPhp);
    ASSERT_NE(pDocument, nullptr);
    EXPECT_EQ(CaretLine(pDocument), 2);
    EXPECT_EQ(m_locals.aShown, (VS{L"-"}));
    EXPECT_EQ(Component()->StackCtrl().GetItemCount(), 0);
    EXPECT_FALSE(controls.GetSelectedFrameVariables().has_value());

    // A frame whose variables were not read with the stop is read once, then reused.
    Show(Report(sPhp, 2, {SFrameText("inner", sFile, 2, false, {SVar("i", "LONG", "1")}),
                          SFrameText("middle", sFile, 5, false, {SVar("m", "LONG", "2")}),
                          SFrameText("MAIN", sFile, 8, true, {SVar("g", "LONG", "3")})}));
    ASSERT_EQ(controls.GetLastStop().m_aFrames.size(), 3u);
    EXPECT_EQ(controls.GetLastStop().m_aFrames[1].m_nParsed, 0);
    controls.SelectFrame(1);
    EXPECT_EQ(controls.GetLastStop().m_aFrames[1].m_nParsed, 1);
    EXPECT_EQ(m_locals.aShown.back(), L"m;");
    controls.SelectFrame(1);
    EXPECT_EQ(controls.GetLastStop().m_aFrames[1].m_nParsed, 1);
    EXPECT_EQ(m_locals.aShown.back(), L"m;") << "the tree read the first time";
    controls.SelectFrame(3);
    controls.SelectFrame(-1);
    EXPECT_EQ(controls.GetSelectedFrame(), 1) << "an index outside the frames is ignored";

    // A record whose word is not 10 is shown but left to its owner.
    SStopReport held = Report(sPhp, 6, {SFrameText("held", sFile, 6, true, {SVar("h", "LONG", "4")})});
    held.m_nValid = 7;
    controls.ShowBreakState(&held);
    Pump();
    EXPECT_EQ(held.m_nValid, 7);
    EXPECT_EQ(held.m_aFrames.size(), 1u) << "the record is whole";
    EXPECT_EQ(m_locals.aShown.back(), L"h;");
    EXPECT_EQ(controls.GetLastStop().m_nLine, 6);

    // With the stop file closed, clearing the current line touches no margin.
    CRecordingMarks* pMarks = MarksOf(Documents().FindDocument(sPhp));
    ASSERT_NE(pMarks, nullptr);
    Documents().CloseAll()->Close();
    Pump();
    const std::size_t nCalls = pMarks->aCurrent.size();
    controls.ClearCurrentLine();
    EXPECT_EQ(pMarks->aCurrent.size(), nCalls);
}

TEST_F(StepperHost, EveryStopSelectsFrameZero)
{
    QM::Stepper::CStepperControlsManager& controls = Component()->ControlsManager();
    const std::wstring sPhp = PhpFile(L"frames.php", 12);
    const std::string sFile = Win::ToUtf8(sPhp);
    Show(Report(sPhp, 2, {SFrameText("a", sFile, 2, false, {SVar("one", "LONG", "1")}),
                          SFrameText("b", sFile, 6, false, {SVar("two", "LONG", "2")}),
                          SFrameText("MAIN", sFile, 10, true, {SVar("three", "LONG", "3")})}));
    controls.SelectFrame(2);
    ASSERT_EQ(controls.GetSelectedFrame(), 2);
    Show(Report(sPhp, 3, {SFrameText("MAIN", sFile, 3, true, {SVar("only", "LONG", "4")})}));
    EXPECT_EQ(controls.GetSelectedFrame(), 0);
    const std::optional<CVariableTree> selected = controls.GetSelectedFrameVariables();
    ASSERT_TRUE(selected.has_value()) << "the tooltips read the frame that Locals shows";
    ASSERT_NE(selected->first_of(CVariableTree::iterator()).node, nullptr);
    EXPECT_EQ(selected->first_of(CVariableTree::iterator())->m_sName, L"only");
}

// The component as the program builds it, without the recording stand-ins of the fixture above:
// the parts it holds are its own objects, wired to each other and to the frame.
class StepperParts : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(Component(), nullptr); }
    void TearDown() override
    {
        Documents().CloseAll()->Close();
        Pump();
        Component()->Breakpoints().Clear();
    }
    QM::Testing::CTempFolder m_folder{"qm_stepper_parts"};
};

QDockWidget* DockOf(const QString& sCaption)
{
    for (QWidget* pWidget : QApplication::allWidgets())
        if (auto* pDock = qobject_cast<QDockWidget*>(pWidget); pDock && pDock->windowTitle() == sCaption)
            return pDock;
    return nullptr;
}

TEST_F(StepperParts, TheComponentHoldsItsOwnPartsAndTheirBars)
{
    CStepperComponent& c = *Component();
    QM::Stepper::SStepperParts& parts = c.Parts();
    EXPECT_EQ(parts.pBreakpoints, &c.Breakpoints());
    EXPECT_EQ(parts.pLocals, &c.Locals());
    EXPECT_EQ(parts.pLocalsBar, &c.Locals());
    EXPECT_EQ(parts.pPreparative, &c.Preparative());
    EXPECT_EQ(c.GetStepperPreparative(), &c.Preparative());
    EXPECT_EQ(c.Breakpoints().GetApplication(), &Host().Get());
    EXPECT_EQ(parts.pWatch, &c.Watch());
    EXPECT_EQ(parts.pWatchBar, &c.Watch());
    EXPECT_EQ(Host().Get().GetWatchCtrl(), &c.Watch()) << "registered with the application";
    ASSERT_NE(c.ToolTips(), nullptr);
    const auto& aHandlers = dynamic_cast<CToolTipManager*>(Host().Get().GetMainFrame()->GetToolTipManager())->GetHandlers();
    EXPECT_EQ(std::count(aHandlers.begin(), aHandlers.end(), c.ToolTips()), 1) << "the frame's tooltips ask it";

    // "Locals" and "Watch" beside "Call Stack" at the frame's bottom, holding the real windows.
    for (const char* szCaption : {"Call Stack", "Locals", "Watch"})
    {
        SCOPED_TRACE(szCaption);
        QDockWidget* pDock = DockOf(QString::fromLatin1(szCaption));
        ASSERT_NE(pDock, nullptr);
        auto* pMain = qobject_cast<QMainWindow*>(pDock->parentWidget());
        ASSERT_NE(pMain, nullptr);
        EXPECT_EQ(pMain->dockWidgetArea(pDock), Qt::BottomDockWidgetArea);
    }
    ASSERT_NE(c.Locals().GetWidget(), nullptr);
    EXPECT_TRUE(DockOf(QStringLiteral("Locals"))->isAncestorOf(c.Locals().GetWidget()));
    EXPECT_NE(c.Locals().GetContextMenu(), nullptr) << "built when the frame filled its context menus";
    ASSERT_NE(c.Watch().GetWidget(), nullptr);
    EXPECT_TRUE(DockOf(QStringLiteral("Watch"))->isAncestorOf(c.Watch().GetWidget()));
    EXPECT_NE(c.Watch().GetContextMenu(), nullptr);

    // The settings the preparative reads are the component's.
    std::ofstream(Win::ToUtf8(m_folder.W() + L"/php.ini")) << "[PHP]\n";
    SetPreference(L"stepper_phpini", m_folder.W());
    EXPECT_EQ(c.Preparative().GetPhpIniPath(), c.GetPhpIniPath());
}

// The module's two bitmaps under their own numbers: the commands' strip and the Locals window's
// copy picture, each loading whole from the debugger's resources.
TEST_F(StepperParts, TheStripAndTheCopyPictureLoadUnderTheirOwnNumbers)
{
    struct SRow
    {
        Win::UINT nId;
        int nWidth;
    };
    for (const SRow row : {SRow{CStepperComponent::kImages, 16 * CStepperComponent::kImageCount},
                           SRow{QM::Stepper::IDB_COPY, 16}, SRow{QM::Stepper::IDB_REMOVE, 16},
                           SRow{QM::Stepper::IDB_PASTE, 16}})
    {
        SCOPED_TRACE(row.nId);
        Win::CBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadBitmap(row.nId, L"Stepper"));
        const Win::SIZE size = bitmap.GetSize();
        EXPECT_EQ(size.cx, row.nWidth);
        EXPECT_EQ(size.cy, 16);
    }
    EXPECT_NE(CStepperComponent::kImages, QM::Stepper::IDB_COPY);
    ASSERT_NE(Component()->GetImageList(), nullptr);
    EXPECT_EQ(Component()->GetImageList()->GetImageCount(), CStepperComponent::kImageCount);
    // The Locals menu's "Copy" carries the copy picture, not one of the strip.
    QM::SDK::ICommand* pCopy = Stored(L"CCopyCmd");
    ASSERT_NE(pCopy, nullptr);
    ASSERT_NE(pCopy->GetImageResourceId(), nullptr);
    const QImage copy = Win::GetIconImage(pCopy->GetImageResourceId());
    EXPECT_EQ(copy.size(), QSize(16, 16));
    for (int i = 0; i < CStepperComponent::kImageCount; ++i)
        EXPECT_NE(Win::GetIconImage(Component()->Image(i)), copy) << "strip picture " << i;
    // The Watch menu's three commands carry the copy picture and their own two, all different.
    std::vector<QImage> aWatch;
    for (const wchar_t* szName : {L"CWacthCopyCmd", L"CDeleteItemCmd", L"CPasteCmd"})
    {
        QM::SDK::ICommand* pCmd = Stored(szName);
        ASSERT_NE(pCmd, nullptr);
        ASSERT_NE(pCmd->GetImageResourceId(), nullptr) << Win::ToUtf8(szName);
        aWatch.push_back(Win::GetIconImage(pCmd->GetImageResourceId()));
        EXPECT_EQ(aWatch.back().size(), QSize(16, 16));
    }
    EXPECT_EQ(aWatch[0], copy);
    EXPECT_NE(aWatch[1], copy);
    EXPECT_NE(aWatch[2], copy);
    EXPECT_NE(aWatch[1], aWatch[2]);
}

// Red-ball pixels in the margin's rows of one document line, as the view paints it now.
int BallPixels(QM::SDK::IStandartView* pView, QM::Stepper::CBPViewReal* pMargin, int nLine)
{
    QM::Editor::IViewEdit* pEdit = pView->GetViewEdit();
    const Win::RECT rcText = pEdit->GetViewScreen()->GetTextAreaRect();
    const int h = pMargin->GetLineHeight();
    const int nRow = pMargin->DocLineToViewLine(nLine) - pMargin->GetFirstVisibleLine();
    const QImage image = dynamic_cast<CQuillmereView*>(pView)->GetWidget()->grab().toImage();
    const double dScale = image.devicePixelRatio();
    int n = 0;
    for (int y = rcText.top + nRow * h; y < rcText.top + (nRow + 1) * h; ++y)
        for (int x = rcText.left - QM::Stepper::CBPView::kWidth; x < rcText.left; ++x)
        {
            const QColor colour = image.pixelColor(int(x * dScale), int(y * dScale));
            n += colour.red() > 150 && colour.green() < 100 && colour.blue() < 100;
        }
    return n;
}

TEST_F(StepperParts, EveryStandardViewGetsTheRealMarginLastBeforeTheText)
{
    CStepperComponent& c = *Component();
    std::string sText = "<?php\n";
    for (int i = 2; i <= 300; ++i)
        sText += "$v" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    const std::wstring sPath = m_folder.W() + L"/margin.php";
    std::ofstream(Win::ToUtf8(sPath), std::ios::binary) << sText;
    QM::SDK::IDocument* pDocument = Documents().OpenDocument(sPath, nullptr, true);
    ASSERT_NE(pDocument, nullptr);
    Pump();
    QM::SDK::IStandartView* pView = pDocument->GetActiveView();
    ASSERT_EQ(c.Margins().count(pView), 1u);
    auto* pMargin = dynamic_cast<QM::Stepper::CBPViewReal*>(c.Margins().at(pView));
    ASSERT_NE(pMargin, nullptr) << "the component's own margin";
    EXPECT_EQ(pMargin->GetView(), pView);

    // F9 on the caret's line goes to the component's set, which the margin paints.
    QM::Editor::IViewEdit* pEdit = pView->GetViewEdit();
    QM::Editor::CTextIterator docPos = pEdit->GetDocBuffer()->Begin();
    docPos.SetPos(0, 2);
    QM::Editor::CViewTextIterator at = pEdit->GetViewBuffer()->Begin();
    at.SetDocPos(docPos);
    pEdit->GetTextProcessor()->GetSelection()->SetSel(QM::Editor::SViewRange(at, at, false), true);
    Stored(L"CAddRemoveBPCmd")->Execute(0);
    Pump();
    EXPECT_TRUE(c.Breakpoints().Contains(sPath, 2));
    EXPECT_NE(c.Breakpoints().ToXml().find(L"line=\"3\""), std::wstring::npos) << Win::ToUtf8(c.Breakpoints().ToXml());
    EXPECT_GT(BallPixels(pView, pMargin, 2), 20) << "the ball from the component's strip, next to the text";
    EXPECT_EQ(BallPixels(pView, pMargin, 4), 0);

    // The controls manager's arrows reach the real margin through the map.
    c.ControlsManager().MarkFrameLine(pDocument, 4);
    EXPECT_EQ(pMargin->GetFrameLine(), 4);
    c.ControlsManager().MarkFrameLine(pDocument, -1);
    EXPECT_EQ(pMargin->GetFrameLine(), -1);
}

} // namespace

namespace
{
// The "Debug Toolbar" buttons' enabled states, as the frame's idle update leaves them.
std::vector<bool> ButtonsEnabled()
{
    auto* pBar = dynamic_cast<Kit::CToolBar*>(Component()->GetDebugToolBar());
    EXPECT_NE(pBar, nullptr);
    std::vector<bool> a;
    if (!pBar)
        return a;
    pBar->UpdateButtons();
    for (int i = 0; i < 10; ++i)
        a.push_back((pBar->GetButtonStyle(i) & Kit::TBBS_DISABLED) == 0);
    return a;
}
} // namespace

// The toolbar keeps each button's last state: a rule that no longer holds must enable it again.
TEST_F(StepperParts, TheToolbarButtonsFollowTheOpenDocuments)
{
    using VB = std::vector<bool>;
    // Debug, Step Into, Step Over, Stop Debug, Add/Remove, Clear All, URL, Home URL, Break, Stop Request.
    EXPECT_EQ(ButtonsEnabled(), (VB{0, 0, 0, 0, 0, 0, 1, 1, 0, 0})) << "nothing open";
    const std::wstring sPath = m_folder.W() + L"/toolbar.php";
    std::ofstream(Win::ToUtf8(sPath), std::ios::binary) << "<?php\n$a = 1;\n";
    ASSERT_NE(Documents().OpenDocument(sPath, nullptr, true), nullptr);
    Pump();
    EXPECT_EQ(ButtonsEnabled(), (VB{1, 1, 1, 0, 1, 1, 1, 1, 0, 0})) << "a PHP document";
    const std::wstring sCss = m_folder.W() + L"/toolbar.css";
    std::ofstream(Win::ToUtf8(sCss), std::ios::binary) << "a { color: red; }\n";
    ASSERT_NE(Documents().OpenDocument(sCss, nullptr, true), nullptr);
    Pump();
    EXPECT_EQ(ButtonsEnabled(), (VB{1, 1, 1, 0, 0, 1, 1, 1, 0, 0})) << "a CSS document";
    Documents().CloseAll()->Close();
    Pump();
    EXPECT_EQ(ButtonsEnabled(), (VB{0, 0, 0, 0, 0, 0, 1, 1, 0, 0})) << "all closed again";
}
