// Ctrl+click on a quoted path or address in a real edit view of the running editor: what is
// recognised, what is highlighted, and what the click opens.

#include "Editor/Components/View/tests/ViewTestWnd.h"

#include "Editor/Components/View/Mouse/CtrlMouseHandlers.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Messages.h"
#include "Win/Shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QM::Editor::Test
{
namespace
{

using QM::Base::CTextPoint;

constexpr int kCtrl = 2;

TEST(CtrlClick, QuotedPathsAndAddressesTable)
{
    QM::Testing::CTempFolder temp("qm_ctrlclick");
    const std::wstring sFile = temp.W() + L"/lib.php";
    Win::WriteFileAtomic(sFile, "<?php\n");
    Win::WriteFileAtomic(temp.W() + L"/noext", "x");
    const std::wstring sText = L"include \"" + sFile + L"\";\n"
                               L"$u = 'https://example.org/x';\n"
                               L"$m = \"" + temp.W() + L"/missing.php\";\n"
                               L"$b = \"" + temp.W() + L"/bad%zz.php\";\n"
                               L"$e = f(" + temp.W() + L"/noext);\n"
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
    std::vector<std::wstring> aOpened;
    const Win::ShellLauncher previous = Win::SetShellLauncher(
        [&](const std::wstring&, const std::wstring& sTarget)
        {
            aOpened.push_back(sTarget);
            return true;
        });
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
    Win::SetShellLauncher(previous);
}

} // namespace
} // namespace QM::Editor::Test
