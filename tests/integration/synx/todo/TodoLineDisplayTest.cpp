// The "Line" column of the "TODO" bar in the running program's main frame shows a task's line as
// the gutter and the status bar number it (the first line is 1), while the task keeps its line
// as the document counts it (from 0): opening the task puts the caret on that line, and the
// status bar then says the number the column shows.

#include "tests/integration/synx/todo/TodoTestSupport.h"

#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/SDK/IMainFrame.h"
#include "Lib/viewcells/ViewCells.h"
#include "Quillmere/StatusBar/QMStatusBar.h"
#include "Quillmere/View/QuillmereView.h"

namespace
{

using namespace TodoTest;
using TModel = CTodoTab::TModel;

// A PHP 8 class of real size with tasks on the first line, inside its methods and on the last line.
std::string ClassWithTasks(std::vector<int>& aTaskLines)
{
    std::vector<std::string> aLines = {"<?php // TODO check the requirements", "declare(strict_types=1);", "",
                                       "namespace Site\\Admin;", "", "final class ReportTable", "{"};
    for (int i = 0; i < 40; ++i)
    {
        const std::string n = std::to_string(i);
        aLines.push_back("    /**");
        aLines.push_back("     * Column " + n + " of the report.");
        aLines.push_back("     */");
        aLines.push_back("    public function column" + n + "(array $row, ?string $format = null): string");
        aLines.push_back("    {");
        if (i % 9 == 4)
            aLines.push_back("        // TODO escape column " + n);
        aLines.push_back("        return match ($format) {");
        aLines.push_back("            'csv' => (string) ($row['c" + n + "'] ?? ''),");
        aLines.push_back("            default => htmlspecialchars((string) ($row['c" + n + "'] ?? '')),");
        aLines.push_back("        };");
        aLines.push_back("    }");
        aLines.push_back("");
    }
    aLines.push_back("}");
    aLines.push_back("// TODO last line");
    std::string s;
    for (std::size_t i = 0; i < aLines.size(); ++i)
    {
        if (aLines[i].find("TODO") != std::string::npos)
            aTaskLines.push_back(int(i));
        s += aLines[i] + (i + 1 < aLines.size() ? "\n" : "");
    }
    return s;
}

// The number the status bar's line pane (" Ln: N") shows, as its idle update sets it.
std::wstring StatusLine()
{
    auto* pBar = dynamic_cast<CQMBCGPStatusBar*>(Host().Get().GetMainFrame()->GetStatusBar());
    if (!pBar)
        return {};
    pBar->UpdateViewPanes();
    const std::wstring sText = pBar->GetPaneText(pBar->CommandToIndex(CQuillmereView::kPaneLine));
    return sText.starts_with(L" Ln: ") ? sText.substr(5) : std::wstring();
}

class TodoLineDisplay : public CTodoFixture
{
};

} // namespace

TEST_F(TodoLineDisplay, TheLineColumnNumbersLinesAsTheGutterDoes)
{
    std::vector<int> aTaskLines;
    const std::wstring sPath = Write(L"ReportTable.php", ClassWithTasks(aTaskLines));
    ASSERT_GE(aTaskLines.size(), 5u);
    OpenParsed(sPath);
    ASSERT_TRUE(PumpUntil([&] { return BarTasks(sPath).size() == aTaskLines.size(); }));
    TModel::iterator file = Tab().FindFile(sPath);
    Tab().Control().Expand(file, 2);
    std::size_t nTask = 0;
    for (TModel::iterator task = TModel::first_child(file); task.node; task = TModel::next_sibling(task), ++nTask)
    {
        ASSERT_LT(nTask, aTaskLines.size());
        const int nLine = aTaskLines[nTask];
        SCOPED_TRACE(testing::Message() << "task on document line " << nLine);
        // The item keeps the document's line; the column shows the gutter's number.
        EXPECT_EQ(task->m_nLine, nLine);
        const std::wstring sShown = Tab().Control().GetAdapter().GetColumnTexts(*task).at(1);
        EXPECT_EQ(sShown, std::to_wstring(nLine + 1));
        // Opening the task: the caret goes to the line, and the status bar says the same number.
        Tab().Control().SelectNode(task);
        Tab().Control().OnKeyDown(13);
        ASSERT_TRUE(PumpUntil([&] { return StatusLine() == sShown; }, 3000))
            << "the status bar says " << Win::ToUtf8(StatusLine()) << ", the bar " << Win::ToUtf8(sShown);
    }
    EXPECT_EQ(nTask, aTaskLines.size());
}
