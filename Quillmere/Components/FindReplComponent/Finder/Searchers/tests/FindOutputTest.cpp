// The results window of find all and replace all on the frame's real output window: the lines
// it holds, the groups of their files, and a double click that leads to a result's match, also
// after the document was edited above it.
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/tests/FindAllHost.h"

#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IView.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/EditorText.h"
#include "Quillmere/Components/FindReplComponent/Ui/OutputWndContextMenuHandler.h"
#include "Win/Gui/Clipboard.h"
#include "Win/Gui/Menu.h"
#include "Win/Gui/RichEdit.h"
#include "Win/Liveness.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>

using namespace DocTest;
using namespace QM::Find;

namespace
{

// A PHP file of some size with "target" on the lines given (from 0).
std::string Source(int nLines, const std::vector<int>& aTargetLines)
{
    std::string s;
    for (int i = 0; i < nLines; ++i)
    {
        const bool bTarget = std::find(aTargetLines.begin(), aTargetLines.end(), i) != aTargetLines.end();
        s += bTarget ? "    $a = target(" + std::to_string(i) + ");\n" : "    $v" + std::to_string(i) + " = 1;\n";
    }
    return s;
}

} // namespace

class CFindOutputInHost : public CFindAllInHost
{
protected:
    using CFindAllInHost::DoubleClick;
    CQuillmereDoc* DoubleClick(int nLine) { return DoubleClick(m_pWindow, nLine); }
};

TEST_F(CFindOutputInHost, HeaderThenResultsAndADoubleClickOpensTheFirstAtItsMatch)
{
    WriteFile(L"one.php", Source(3000, {1200, 2500}));
    WriteFile(L"two.php", Source(10, {4}));
    Ask(L"target", 0, kCustomFolders);
    FindAllAndWait();
    const std::vector<std::wstring> aLines = Lines();
    ASSERT_EQ(aLines.size(), 5u);
    EXPECT_EQ(aLines[0].rfind(L"Find all", 0), 0u);
    EXPECT_EQ(Output()->GetResultAt(0), nullptr);
    CFindOutputStatus* pFirst = Output()->GetResultAt(1);
    ASSERT_NE(pFirst, nullptr);
    // A click on the header or the summary leads nowhere.
    EXPECT_EQ(DoubleClick(0), nullptr);
    EXPECT_EQ(DoubleClick(4), nullptr);
    CQuillmereDoc* pDoc = DoubleClick(1);
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(pDoc->GetPathName(), pFirst->GetGroup()->GetFileName());
    EXPECT_EQ(CaretOffset(pDoc), pFirst->GetStart());
    EXPECT_EQ(TextOf(pDoc).substr(static_cast<size_t>(pFirst->GetStart()), 6), L"target");
    EXPECT_TRUE(Output()->CanGoTo());
}

TEST_F(CFindOutputInHost, LinesGroupsAndTheirTexts)
{
    CFindOutputMgr* pOut = Output();
    pOut->Clear();
    EXPECT_FALSE(pOut->CanGoTo());
    // A header with line feeds: each result is still found under the window line that shows it.
    pOut->AddLine(L"first\nsecond\nthird");
    pOut->AddResult(L"/a/X.php", L"  x();", 10, 3, 2, false);
    pOut->AddResult(L"/a/X.php", L"  y();", 20, 5, 4, true);
    pOut->AddResult(L"/a/x.php", L"  z();", 30, 1, 9, false);
    const std::vector<std::wstring> aLines = Lines();
    std::vector<int> aStarts;
    for (size_t i = 0; i < aLines.size(); ++i)
        if (CFindOutputStatus* pResult = pOut->GetResultAt(static_cast<int>(i)))
        {
            EXPECT_EQ(pResult->GetText(), aLines[i]);
            aStarts.push_back(pResult->GetStart());
        }
    EXPECT_EQ(aStarts, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(pOut->GetResultAt(0), nullptr);
    // Names that differ in letter case are two files here.
    ASSERT_EQ(pOut->GetGroups().size(), 2u);
    EXPECT_EQ(pOut->GetGroups()[0]->GetStatuses().size(), 2u);
    EXPECT_EQ(pOut->GetGroups()[0]->GetStatuses()[0]->GetText(), L"/a/X.php(2):  x();");
    EXPECT_EQ(pOut->GetGroups()[0]->GetStatuses()[1]->GetText(), L"/a/X.php(4,5):  y();");
    EXPECT_TRUE(pOut->CanGoTo());
    pOut->Clear();
    EXPECT_TRUE(pOut->GetGroups().empty());
    EXPECT_EQ(pOut->GetResultAt(1), nullptr);
}

TEST_F(CFindOutputInHost, ResultsFollowEditsAboveThemWhetherTheDocumentWasOpenBeforeOrAfter)
{
    for (const bool bOpenBefore : {false, true})
    {
        SCOPED_TRACE(bOpenBefore ? "open before the search" : "opened by the double click");
        const std::string text = Source(2000, {100, 1500});
        if (bOpenBefore)
            ASSERT_NE(Open(L"edit.php", text), nullptr);
        else
            WriteFile(L"edit.php", text);
        Ask(L"target", 0, kCustomFolders);
        FindAllAndWait();
        ASSERT_NE(Output()->GetResultAt(2), nullptr);
        const std::wstring sLater = Output()->GetResultAt(2)->GetText();
        CQuillmereDoc* pDoc = DoubleClick(1);
        ASSERT_NE(pDoc, nullptr);
        // The user types two lines at the start of the first match's line.
        QM::SDK::IStandartView* pView = pDoc->GetActiveView();
        const int nFirst = CaretOffset(pDoc);
        EditorText::Select(pView->GetViewEdit(), nFirst - 4, nFirst - 4, false);
        TypeLine(ViewOf(pDoc), "// one");
        TypeLine(ViewOf(pDoc), "// two");
        Pump(10);
        CQuillmereDoc* pAgain = DoubleClick(2);
        ASSERT_EQ(pAgain, pDoc);
        EXPECT_EQ(TextOf(pDoc).substr(static_cast<size_t>(CaretOffset(pDoc)), 11), L"target(1500");
        // Its line still shows the number it had.
        EXPECT_EQ(Output()->GetResultAt(2)->GetText(), sLater);
        CloseEverything();
        Win::RemoveFile(File(L"edit.php"));
    }
}

// A new search frees the results of the one before after it has begun. Until then they are
// still tied to their open document, whose edits must neither reach the new results nor find
// the old ones gone; once freed, an edit finds nothing of them.
TEST_F(CFindOutputInHost, ResultsOfTheRunBeforeAreFreedSoonAfterTheNextBegins)
{
    CQuillmereDoc* pDoc = Open(L"kept.php", Source(500, {10, 20, 30}));
    ASSERT_NE(pDoc, nullptr);
    Ask(L"target", 0, kCustomFolders);
    FindAllAndWait();
    std::vector<const void*> aOld;
    for (const auto& pGroup : Output()->GetGroups())
        for (const CFindOutputStatus* pStatus : pGroup->GetStatuses())
            aOld.push_back(pStatus);
    ASSERT_EQ(aOld.size(), 3u);
    Output()->Clear();
    EXPECT_TRUE(Output()->GetGroups().empty());
    EXPECT_EQ(Output()->GetResultAt(1), nullptr);
    EditorText::Select(pDoc->GetActiveView()->GetViewEdit(), 0, 0, false);
    TypeLine(ViewOf(pDoc), "// while the old results wait");
    Pump(10);
    for (const void* p : aOld)
        EXPECT_FALSE(Win::IsMarkedAlive(p));
    TypeLine(ViewOf(pDoc), "// after they are gone");
    FindAllAndWait();
    ASSERT_NE(Output()->GetResultAt(1), nullptr);
    EXPECT_EQ(Output()->GetResultAt(1)->GetLine(), 13);
    CloseEverything();
    Win::RemoveFile(File(L"kept.php"));
}

TEST_F(CFindOutputInHost, ASelectionResultNamesItsDocumentAndReplaceLinesShowTheColumn)
{
    CQuillmereDoc* pDoc = Open(L"sel.php", Source(50, {10, 20, 30}));
    ASSERT_NE(pDoc, nullptr);
    static_cast<QM::SDK::IView*>(ViewOf(pDoc))->Activate(false);
    Pump(5);
    const std::wstring sText = TextOf(pDoc);
    EditorText::Select(ViewOf(pDoc)->GetViewEdit(), static_cast<int>(sText.find(L"target(20")) - 2,
                       static_cast<int>(sText.size()), false);
    Ask(L"target", 0, kSelectedText);
    FindAllAndWait();
    std::vector<std::wstring> aLines = Lines();
    ASSERT_EQ(aLines.size(), 4u);
    EXPECT_EQ(aLines[1].rfind(File(L"sel.php") + L"(", 0), 0u) << Win::ToUtf8(aLines[1]);

    Ask(L"target", 0, kOpenDocuments, L"goal");
    ReplaceAll();
    aLines = Lines();
    ASSERT_EQ(aLines.size(), 5u);
    EXPECT_EQ(aLines[1], File(L"sel.php") + L"(11,10):    $a = goal(10);");
}

TEST_F(CFindOutputInHost, TheOutputBarsContextMenuCopiesAndClears)
{
    auto* pFrame = dynamic_cast<CMainFrame*>(Host().GetMainFrame());
    ASSERT_NE(pFrame, nullptr);
    auto pExtension = std::make_unique<CFindOutputBarExtension>(&Host());
    CFindOutputBarExtension* pFindOutput = pExtension.get();
    COutputBar bar(pFrame, std::move(pExtension));
    pFrame->sigFillCtxMenu(pFrame->GetContextMenuManager());
    ASSERT_NE(bar.GetContextMenu(), nullptr);
    const Win::HMENU hMenu = bar.GetContextMenu()->BuildWithDefault(-1);
    std::vector<std::wstring> aCaptions;
    for (int i = 0; i < Win::GetMenuItemCount(hMenu); ++i)
    {
        wchar_t buf[64] = {};
        Win::GetMenuString(hMenu, static_cast<Win::UINT>(i), buf, 64, Win::MF_BYPOSITION);
        aCaptions.emplace_back(buf);
    }
    Win::DestroyMenu(hMenu);
    EXPECT_EQ(aCaptions, (std::vector<std::wstring>{L"Copy Selected", L"Copy Line", L"Clear All"}));

    CFindOutputMgr* pOut = pFindOutput->GetOutputManager();
    pOut->AddLine(L"header");
    pOut->AddResult(File(L"a.php"), L"echo 1;", 0, 1, 1, false);
    QM::SDK::IOutputWnd* pWindow = pOut->GetWindow();
    auto* pRich = dynamic_cast<Win::CRichEditCtrl*>(pWindow);
    ASSERT_NE(pRich, nullptr);
    // Nothing selected, caret on the result line: Copy Selected copies that line.
    const int nSecond = pRich->LineIndex(1);
    pRich->SetSel(nSecond + 2, nSecond + 2);
    std::unique_ptr<QM::SDK::ICommand> pCopySel(new CFindOutputCopySelCmd(pOut, 0));
    pCopySel->Execute(0);
    EXPECT_NE(Win::GetClipboardText().value_or(L"").find(File(L"a.php") + L"(1):echo 1;"), std::wstring::npos);
    // A selection: Copy Selected copies just that.
    pRich->SetSel(0, 3);
    pCopySel->Execute(0);
    EXPECT_EQ(Win::GetClipboardText().value_or(L""), L"hea");
    // Copy Line drops the selection and copies the line of the caret's remembered place.
    std::unique_ptr<QM::SDK::ICommand> pCopy(new CFindOutputCopyCmd(pOut, 0));
    pCopy->Execute(0);
    EXPECT_NE(Win::GetClipboardText().value_or(L"").find(L"header"), std::wstring::npos);
    // Go To is enabled while the window holds more than one line; Stop Find All while a find
    // all runs.
    std::unique_ptr<QM::SDK::ICommand> pGoTo(new CFindOutputGotoTagCmd(pOut, 0));
    std::unique_ptr<QM::SDK::ICommand> pStop(new CFindOutputStopFindAllCmd(m_pFinder.get(), 0));
    Win::CCmdUI ui;
    pGoTo->UpdateUI(&ui);
    EXPECT_TRUE(ui.m_bEnabled);
    pStop->UpdateUI(&ui);
    EXPECT_FALSE(ui.m_bEnabled);
    std::unique_ptr<QM::SDK::ICommand> pClear(new CFindOutputClearAllCmd(pOut, 0));
    pClear->Execute(0);
    EXPECT_EQ(pWindow->GetLineCount(), 1);
    EXPECT_TRUE(pOut->GetGroups().empty());
    Win::CCmdUI after;
    pGoTo->UpdateUI(&after);
    EXPECT_FALSE(after.m_bEnabled);
    const std::vector<std::wstring> aNames = {pCopySel->GetCommandName(), pCopy->GetCommandName(), pClear->GetCommandName(),
                                              pGoTo->GetCommandName(), pStop->GetCommandName()};
    EXPECT_EQ(aNames, (std::vector<std::wstring>{L"CFindOutputCopySelCmd", L"CFindOutputCopyCmd", L"CFindOutputClearAllCmd",
                                                 L"CFindOutputGotoTagCmd", L"CFindOutputStopFindAllCmd"}));
}

// Far more results than the window shows: one below the first screen is reached with the keys
// and opened with "Go To", and another is opened by a real double click once scrolled to; each
// leads to its own match.
TEST_F(CFindOutputInHost, AResultBelowTheFirstScreenIsReachedByKeysAndByADoubleClick)
{
    std::vector<int> aTargets;
    for (int i = 0; i < 400; ++i)
        aTargets.push_back(3 * i + 1);
    WriteFile(L"many.php", Source(1300, aTargets));
    Ask(L"target", 0, kCustomFolders);
    FindAllAndWait();
    ASSERT_EQ(Lines().size(), 402u);
    auto* pRich = dynamic_cast<Win::CRichEditCtrl*>(m_pWindow);
    ASSERT_NE(pRich, nullptr);
    QWidget* pWidget = pRich->GetWidget();
    QWidget* pView = qobject_cast<QAbstractScrollArea*>(pWidget)->viewport();
    const int nVisible = pRich->GetVisibleLineCount();
    ASSERT_GT(nVisible, 0);
    ASSERT_LT(nVisible, 300) << "the window shows every result: nothing to scroll to";

    // Keys: to the top, then down past the first screen; the view follows the caret.
    pWidget->setFocus();
    QTest::keyClick(pWidget, Qt::Key_Home, Qt::ControlModifier);
    const int nByKeys = nVisible + 20;
    for (int i = 0; i < nByKeys; ++i)
        QTest::keyClick(pWidget, Qt::Key_Down);
    ASSERT_EQ(m_pWindow->GetCaretLine(), nByKeys);
    EXPECT_LE(pRich->GetFirstVisibleLine(), nByKeys);
    EXPECT_GT(pRich->GetFirstVisibleLine() + pRich->GetVisibleLineCount(), nByKeys);
    CFindOutputStatus* pByKeys = Output()->GetResultAt(nByKeys);
    ASSERT_NE(pByKeys, nullptr);
    std::unique_ptr<QM::SDK::ICommand> pGoTo(new CFindOutputGotoTagCmd(Output(), 0));
    pGoTo->Execute(0);
    Pump(10);
    CQuillmereDoc* pDoc = Doc(Manager().GetActiveDocument());
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(CaretOffset(pDoc), pByKeys->GetStart());
    EXPECT_EQ(TextOf(pDoc).substr(static_cast<size_t>(pByKeys->GetStart()), 6), L"target");
    // The file was not open: its new view is scrolled to the match, far below its first screen.
    const auto ShowsCaret = [&]
    {
        QM::Editor::IVisible* pVisible = ViewOf(pDoc)->GetViewEdit()->GetTextProcessor()->GetVisible();
        const std::wstring sText = TextOf(pDoc);
        const auto nLine = static_cast<int>(std::count(sText.begin(), sText.begin() + CaretOffset(pDoc), L'\n'));
        return pVisible->GetFirstVisibleLine().GetPos() <= nLine && nLine <= pVisible->GetLastVisibleLine().GetPos();
    };
    EXPECT_TRUE(ShowsCaret());

    // A double click, as the mouse makes it, on a result further down once it is in view.
    const int nByClick = 300;
    pRich->LineScroll(nByClick - pRich->GetFirstVisibleLine() - 1);
    ASSERT_LE(pRich->GetFirstVisibleLine(), nByClick);
    ASSERT_GT(pRich->GetFirstVisibleLine() + pRich->GetVisibleLineCount(), nByClick);
    const Win::POINT pt = pRich->PosFromChar(pRich->LineIndex(nByClick) + 5);
    const QPointF pos(pt.x + 2, pt.y + 3);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                    QEvent::MouseButtonRelease})
    {
        QMouseEvent event(type, pos, pView->mapToGlobal(pos), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pView, &event);
    }
    Pump(10);
    CFindOutputStatus* pByClick = Output()->GetResultAt(nByClick);
    ASSERT_NE(pByClick, nullptr);
    EXPECT_EQ(CaretOffset(pDoc), pByClick->GetStart());
    const std::wstring sMatch = L"target(" + std::to_wstring(3 * (nByClick - 1) + 1) + L")";
    EXPECT_EQ(TextOf(pDoc).substr(static_cast<size_t>(pByClick->GetStart()), sMatch.size()), sMatch);
    EXPECT_TRUE(ShowsCaret());
}
