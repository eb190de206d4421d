// The "TODO" bar in the running program's main frame, worked as a user works it: rows as
// documents are parsed and edited, Enter and double clicks on rows, and the two context menus
// with their commands.

#include "tests/integration/synx/todo/TodoTestSupport.h"

#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/SDK/IMainFrame.h"
#include "Lib/viewcells/ViewCells.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace
{

using namespace TodoTest;
using TModel = CTodoTab::TModel;

class TodoBar : public CTodoFixture
{
protected:
    void SetUp() override
    {
        CTodoFixture::SetUp();
        // The bar is laid out as the bottom dock shows it.
        Tab().Move(0, 0, 600, 300);
    }
    // The point in the middle of a row's first cell, in the control's client coordinates.
    Win::POINT CellCentre(TModel::iterator row)
    {
        Tab().Control().Invalidate();
        Pump(10);
        const Win::RECT rc = Tab().Control().GetCellRect(row, 0);
        return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }
    static std::wstring ActivePath()
    {
        QM::SDK::IView* pView = Host().Get().GetActiveView();
        auto* pStd = dynamic_cast<QM::SDK::IStandartView*>(pView);
        return pStd && pStd->GetDocument() ? pStd->GetDocument()->GetPathName() : std::wstring();
    }
    static int CaretLine()
    {
        auto* pStd = dynamic_cast<QM::SDK::IStandartView*>(Host().Get().GetActiveView());
        return pStd ? pStd->GetViewEdit()
                          ->GetTextProcessor()
                          ->GetSelection()
                          ->GetSel()
                          .end.GetDocPos()
                          .GetPos()
                          .y
                    : -1;
    }
    // Appends text at the end of the document, as typing there does.
    static void Append(QM::SDK::IDocument* pDocument, const std::wstring& sText)
    {
        QM::Editor::IDocBuffer* pBuffer = Buffer(pDocument);
        ASSERT_NE(pBuffer, nullptr);
        QM::Editor::CTextIterator end = pBuffer->Begin();
        end.SetPos(0, pBuffer->GetLinesCount() - 1);
        pBuffer->InsertText(end, sText);
    }
    // Removes one whole line.
    static void DeleteLine(QM::SDK::IDocument* pDocument, int nLine)
    {
        QM::Editor::IDocBuffer* pBuffer = Buffer(pDocument);
        ASSERT_NE(pBuffer, nullptr);
        QM::Editor::CTextIterator from = pBuffer->Begin();
        from.SetPos(0, nLine);
        QM::Editor::CTextIterator to = pBuffer->Begin();
        to.SetPos(0, nLine + 1);
        pBuffer->DeleteText(from, to);
    }
};

TEST_F(TodoBar, RowsFollowTheDocumentsTasksAndKeepTheirExpandedState)
{
    const std::wstring sB = Write(L"b.php", "<?php\n// todo b first\n");
    const std::wstring sA = Write(L"a.js", "// todo a0\nvar x;\n// todo a2\n");
    QM::SDK::IDocument* pB = OpenParsed(sB);
    OpenParsed(sA);
    ASSERT_TRUE(PumpUntil([&] { return BarFiles().size() == 2; }));
    // Files by path, tasks by line; a new file row starts collapsed.
    EXPECT_EQ(BarFiles(), (std::vector<std::wstring>{sA, sB}));
    EXPECT_EQ(BarTasks(sA), (VT{{L"todo a0", 0}, {L"todo a2", 2}}));
    TModel::iterator rowA = Tab().FindFile(sA);
    EXPECT_FALSE(Tab().Control().IsExpanded(rowA));
    // The "Line" column of a task on the first line shows 1, as the gutter numbers it.
    EXPECT_EQ(Tab().Control().GetAdapter().GetColumnTexts(*TModel::first_child(rowA)),
              (std::vector<std::wstring>{L"todo a0", L"1"}));
    EXPECT_EQ(Tab().Control().GetAdapter().GetColumnTexts(*rowA), (std::vector<std::wstring>{sA, L""}));

    // The user expands b's row; a task typed into b comes after the pause, b's row still expanded.
    TModel::iterator rowB = Tab().FindFile(sB);
    Tab().Control().Expand(rowB, 2);
    Append(pB, L"// todo b second\n");
    ASSERT_TRUE(PumpUntil([&] { return BarTasks(sB).size() == 2; }));
    EXPECT_EQ(BarTasks(sB), (VT{{L"todo b first", 1}, {L"todo b second", 2}}));
    EXPECT_EQ(Tab().FindFile(sB).node, rowB.node);
    EXPECT_TRUE(Tab().Control().IsExpanded(rowB));

    // The selected task's line goes: its row goes, and with the file's last task the file's row,
    // and the selection with them.
    Tab().Control().SelectNode(TModel::first_child(rowB));
    DeleteLine(pB, 1);
    ASSERT_TRUE(PumpUntil([&] { return BarTasks(sB).size() == 1; }));
    EXPECT_EQ(BarTasks(sB), (VT{{L"todo b second", 1}}));
    EXPECT_EQ(Tab().Control().GetSelected().node, nullptr);
    Tab().Control().SelectNode(TModel::first_child(Tab().FindFile(sB)));
    DeleteLine(pB, 1);
    ASSERT_TRUE(PumpUntil([&] { return !Tab().FindFile(sB).node; }));
    EXPECT_EQ(BarFiles(), (std::vector<std::wstring>{sA}));
    EXPECT_EQ(Tab().Control().GetSelected().node, nullptr);
}

// A document's handler hands the bar the file's whole list: a list that is the one shown (the
// handler announcing it again after a key that changed no task) leaves the rows as they are,
// unpainted; a key that adds a task shows it.
TEST_F(TodoBar, AListAsShownPaintsNothingAndANewTaskIsShown)
{
    std::string sText = "<?php\n";
    for (int n = 0; n < 400; ++n)
    {
        sText += "function f" + std::to_string(n) + "($a) {\n    return $a + " + std::to_string(n) + ";\n}\n";
        if (n % 100 == 50)
            sText += "// todo t" + std::to_string(n) + "\n";
    }
    const std::wstring sPath = Write(L"tasks.php", sText);
    QM::SDK::IDocument* pDocument = OpenParsed(sPath);
    ASSERT_TRUE(PumpUntil([&] { return BarTasks(sPath).size() == 4; }));
    QM::SyntaxParser::ITodoHandler* pHandler = nullptr;
    for (const auto& p : SynxOf(pDocument)->GetComponents(L"ITodoHandler"))
        if (auto* pTodo = dynamic_cast<QM::SyntaxParser::ITodoHandler*>(p.get()))
            pHandler = pTodo;
    ASSERT_NE(pHandler, nullptr);
    TModel::iterator file = Tab().FindFile(sPath);
    Tab().Control().Expand(file, 2);
    QWidget* pWidget = Tab().Control().GetWnd().GetWidget();
    ASSERT_NE(pWidget, nullptr);
    ASSERT_TRUE(pWidget->isVisible());
    Pump(50);
    const VT before = BarTasks(sPath);
    std::vector<const void*> aRows;
    for (TModel::iterator row = TModel::first_child(file); row.node; row = TModel::next_sibling(row))
        aRows.push_back(row.node);
    struct CPaints : QObject
    {
        int n = 0;
        bool eventFilter(QObject*, QEvent* pEvent) override
        {
            n += pEvent->type() == QEvent::Paint;
            return false;
        }
    } paints;
    pWidget->installEventFilter(&paints);
    // Keys in the middle of the file, on lines with no task, and the list announced again.
    QM::Editor::IDocBuffer* pBuffer = Buffer(pDocument);
    ASSERT_NE(pBuffer, nullptr);
    QM::Editor::CTextIterator at = pBuffer->Begin();
    at.SetPos(11, 600);
    pBuffer->InsertText(at, L"xy");
    Pump(100);
    for (int n = 0; n < 3; ++n)
        Manager().OnTodoListChanged(pHandler);
    Pump(100);
    EXPECT_EQ(paints.n, 0);
    EXPECT_EQ(BarTasks(sPath), before);
    std::vector<const void*> aRowsNow;
    for (TModel::iterator row = TModel::first_child(Tab().FindFile(sPath)); row.node;
         row = TModel::next_sibling(row))
        aRowsNow.push_back(row.node);
    EXPECT_EQ(aRowsNow, aRows);
    // A new task: shown in its place, the tasks below it a line further down, painted.
    at = pBuffer->Begin();
    at.SetPos(0, 600);
    pBuffer->InsertText(at, L"// todo new\n");
    ASSERT_TRUE(PumpUntil([&] { return BarTasks(sPath).size() == 5; }, 5000));
    Pump(50);
    VT expected = before;
    for (auto& task : expected)
        if (task.second >= 600)
            ++task.second;
    expected.insert(expected.begin() + 2, {L"todo new", 600});
    EXPECT_EQ(BarTasks(sPath), expected);
    EXPECT_TRUE(Tab().Control().IsExpanded(Tab().FindFile(sPath)));
    EXPECT_GT(paints.n, 0);
    pWidget->removeEventFilter(&paints);
}

TEST_F(TodoBar, EnterAndDoubleClickOpenATaskButOnlyToggleAFile)
{
    const std::wstring sTask = Write(L"task.php", "<?php\n$a = 1;\n\n  // todo go here\n");
    const std::wstring sOther = Write(L"other.txt", "plain\n");
    OpenParsed(sTask);
    ASSERT_TRUE(PumpUntil([&] { return Tab().FindFile(sTask).node != nullptr; }));
    Open(sOther);
    Pump(100);
    ASSERT_EQ(ActivePath(), sOther);

    TModel::iterator file = Tab().FindFile(sTask);
    Tab().Control().SelectNode(file);
    Tab().Control().OnKeyDown(13);
    Pump(50);
    EXPECT_EQ(ActivePath(), sOther) << "Enter on a file row does nothing";

    // A double click on the file row toggles it and opens nothing.
    const bool bExpanded = Tab().Control().IsExpanded(file);
    Win::POINT pt = CellCentre(file);
    Tab().Control().OnLButtonDblClk(pt.x, pt.y);
    Pump(50);
    EXPECT_NE(Tab().Control().IsExpanded(file), bExpanded);
    EXPECT_EQ(ActivePath(), sOther);

    Tab().Control().Expand(file, 2);
    TModel::iterator task = TModel::first_child(file);
    Tab().Control().SelectNode(task);
    Tab().Control().OnKeyDown(13);
    Pump(100);
    EXPECT_EQ(ActivePath(), sTask);
    EXPECT_EQ(CaretLine(), 3);

    Open(sOther);
    Pump(100);
    ASSERT_EQ(ActivePath(), sOther);
    pt = CellCentre(task);
    Tab().Control().OnLButtonDblClk(pt.x, pt.y);
    Pump(100);
    EXPECT_EQ(ActivePath(), sTask);
    EXPECT_EQ(CaretLine(), 3);
}

TEST_F(TodoBar, ContextMenusOfTasksAndFiles)
{
    const std::wstring sOne = Write(L"one.js", "// todo one\n");
    const std::wstring sTwo = Write(L"two.js", "var a;\n// todo two\n");
    const std::wstring sOther = Write(L"other.txt", "plain\n");
    OpenParsed(sOne);
    OpenParsed(sTwo);
    ASSERT_TRUE(PumpUntil([&] { return BarFiles().size() == 2; }));
    Open(sOther);
    Pump(100);

    TModel::iterator one = Tab().FindFile(sOne);
    TModel::iterator two = Tab().FindFile(sTwo);
    // The file menu: "Expand All" and "Collapse All" act on every row, "Expand/Collapse" on the
    // selected one.
    Win::POINT pt = CellCentre(one);
    Tab().Control().OnRButtonDown(pt.x, pt.y);
    EXPECT_EQ(PopupEntries(L"Expand All"),
              (std::vector<std::wstring>{L"Expand/Collapse", L"Expand All", L"Collapse All"}));
    EXPECT_TRUE(Tab().Control().IsExpanded(one));
    EXPECT_TRUE(Tab().Control().IsExpanded(two));
    Tab().Control().OnRButtonDown(pt.x, pt.y);
    PopupEntries(L"Collapse All");
    EXPECT_FALSE(Tab().Control().IsExpanded(one));
    EXPECT_FALSE(Tab().Control().IsExpanded(two));
    Tab().Control().SelectNode(two);
    Tab().Control().Expand(two, 1);
    pt = CellCentre(two);
    Tab().Control().OnRButtonDown(pt.x, pt.y);
    PopupEntries(L"Expand/Collapse");
    EXPECT_FALSE(Tab().Control().IsExpanded(one));
    EXPECT_TRUE(Tab().Control().IsExpanded(two));

    // The task menu's "Go to" opens the task the menu was opened on.
    TModel::iterator task = TModel::first_child(two);
    pt = CellCentre(task);
    Tab().Control().OnRButtonDown(pt.x, pt.y);
    EXPECT_EQ(PopupEntries(L"Go to"), (std::vector<std::wstring>{L"Go to"}));
    Pump(100);
    EXPECT_EQ(ActivePath(), sTwo);
    EXPECT_EQ(CaretLine(), 1);
}

// Replacing and removing files' tasks in any order, against a map of what the bar should show:
// files in path order, tasks in line and column order (equal ones as they came), and a file row
// that stays keeps its expanded state while a new one starts collapsed.
TEST_F(TodoBar, RandomReplacementsKeepTheRowsInOrder)
{
    std::mt19937 random(77);
    const std::vector<std::wstring> aPaths = {L"/p/b.php", L"/p/a.js", L"/p/a.js2", L"/q/A.php",
                                              L"/p/c.html"};
    std::map<std::wstring, std::vector<STodoItem>> model;
    std::set<std::wstring> expanded;
    for (int nStep = 0; nStep < 400; ++nStep)
    {
        const std::wstring& sPath = aPaths[random() % aPaths.size()];
        const unsigned nOp = random() % 10;
        if (nOp < 6)
        {
            std::vector<STodoItem> aItems(random() % 4);
            for (std::size_t i = 0; i < aItems.size(); ++i)
                aItems[i] = {sPath, L"t" + std::to_wstring(nStep) + L"." + std::to_wstring(i),
                             int(random() % 3), int(random() % 4)};
            // As a parse after most keys does: the file's list again, in another order perhaps.
            if (const auto known = model.find(sPath); known != model.end() && random() % 2)
            {
                aItems = known->second;
                std::shuffle(aItems.begin(), aItems.end(), random);
                if (random() % 4 == 0)
                    aItems[random() % aItems.size()].m_nColumn += 1;
            }
            Tab().SetFileItems(sPath, aItems);
            if (aItems.empty())
            {
                model.erase(sPath);
                expanded.erase(sPath);
            }
            else
                model[sPath] = aItems;
        }
        else if (nOp < 8)
        {
            Tab().RemoveFiles({sPath});
            model.erase(sPath);
            expanded.erase(sPath);
        }
        else if (TModel::iterator row = Tab().FindFile(sPath); row.node)
        {
            Tab().Control().Expand(row, 2);
            expanded.insert(sPath);
        }
        SCOPED_TRACE(nStep);
        std::vector<std::wstring> aFiles;
        for (const auto& entry : model)
            aFiles.push_back(entry.first);
        ASSERT_EQ(BarFiles(), aFiles);
        for (const auto& [sFile, aItems] : model)
        {
            std::vector<STodoItem> aSorted = aItems;
            std::stable_sort(aSorted.begin(), aSorted.end(),
                             [](const STodoItem& a, const STodoItem& b) {
                                 return a.m_nLine < b.m_nLine ||
                                        (a.m_nLine == b.m_nLine && a.m_nColumn < b.m_nColumn);
                             });
            VT expected;
            for (const STodoItem& item : aSorted)
                expected.emplace_back(item.m_strText, item.m_nLine);
            ASSERT_EQ(BarTasks(sFile), expected);
            ASSERT_EQ(Tab().Control().IsExpanded(Tab().FindFile(sFile)), expanded.count(sFile) != 0);
        }
    }
    Tab().RemoveFiles(aPaths);
}

} // namespace
