// The link manager of a real edit view: links following edits, their
// rectangles and fitted labels, the tip text, and opening the active link
// through the running host's path navigator (shell requests recorded).

#include "Editor/Components/View/tests/ViewTestWnd.h"

#include "Editor/Components/View/LinkManager.h"
#include "Interface/Editor/ILinkManager.h"
#include "Interface/Editor/IViewScreen.h"
#include "Lib/testing/TempFolder.h"
#include "Win/Shell.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace QM::Editor::Test
{
namespace
{

QM::SDK::CFileLink Target(const std::wstring& sPath, int nLine = -1, int bExternal = 0)
{
    QM::SDK::CFileLink target;
    target.m_sPath = sPath;
    target.m_nLine = nLine;
    target.m_bExternal = bExternal;
    return target;
}

std::wstring Lines(int n)
{
    std::wstring s;
    for (int i = 0; i < n; ++i)
        s += L"line " + std::to_wstring(i) + (i + 1 < n ? L"\n" : L"");
    return s;
}

// The lines that hold a link, with the link's label.
std::map<int, std::wstring> LinkLines(ILinkManager* pLinks, int nLines)
{
    std::map<int, std::wstring> links;
    for (int i = 0; i < nLines + 4; ++i)
        if (pLinks->HasLink(i))
            links[i] = pLinks->GetText(i);
    return links;
}

TEST(Links, LabelCarriesTheTargetLineAndTheTipThePath)
{
    SEditView view(Lines(8));
    ILinkManager* pLinks = view.pView->GetLinkManager();
    ASSERT_NE(pLinks, nullptr);
    pLinks->AddLink(SLink(5, L"lib.php", Target(L"/srv/app/lib.php", 11)));
    pLinks->AddLink(SLink(5, L"second", Target(L"/srv/app/b.php")));
    EXPECT_EQ(pLinks->GetText(5), L"lib.php(12)");
    EXPECT_EQ(CLinkTTHandler::TextOf(pLinks->GetTarget(5)), L"/srv/app/lib.php(12)");
    EXPECT_EQ(CLinkTTHandler::TextOf(Target(L"/srv/a.php")), L"/srv/a.php");

    // Nothing on other lines: empty values.
    EXPECT_EQ(pLinks->GetText(4), L"");
    EXPECT_EQ(pLinks->GetTarget(4).m_nLine, -1);
    EXPECT_EQ(pLinks->GetTarget(4).m_nColumn, -1);
    pLinks->RemoveLink(4);

    pLinks->RemoveLink(5);
    EXPECT_EQ(pLinks->GetText(5), L"second");
    pLinks->Clear();
    EXPECT_FALSE(pLinks->HasLink(5));
    EXPECT_EQ(pLinks->GetActive(), -1);
}

struct SEditCase
{
    const char* szName;
    std::pair<int, int> from, to; // column, line
    const wchar_t* szInsert;      // null: delete from..to
    std::map<int, std::wstring> expected;
};

TEST(Links, LinksFollowEdits)
{
    const std::vector<SEditCase> aCases = {
        {"two line breaks in line 3", {2, 3}, {2, 3}, L"\n\n", {{2, L"2"}, {5, L"3"}, {6, L"4"}, {10, L"8"}}},
        {"plain text in line 3", {2, 3}, {2, 3}, L"xyz", {{2, L"2"}, {3, L"3"}, {4, L"4"}, {8, L"8"}}},
        {"line break at a line start", {0, 2}, {0, 2}, L"\n", {{3, L"2"}, {4, L"3"}, {5, L"4"}, {9, L"8"}}},
        {"lines 4 to 6", {2, 4}, {3, 6}, nullptr, {{2, L"2"}, {3, L"3"}, {6, L"8"}}},
        {"one character of line 3", {1, 3}, {2, 3}, nullptr, {{2, L"2"}, {4, L"4"}, {8, L"8"}}},
    };
    for (const SEditCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        SEditView view(Lines(10));
        ILinkManager* pLinks = view.pView->GetLinkManager();
        for (int nLine : {2, 3, 4, 8})
            pLinks->AddLink(SLink(nLine, std::to_wstring(nLine), Target(L"/x")));
        if (c.szInsert)
            view.Insert(c.from.first, c.from.second, c.szInsert);
        else
            view.Delete(c.from.first, c.from.second, c.to.first, c.to.second);
        EXPECT_EQ(LinkLines(pLinks, 12), c.expected);
    }
}

TEST(Links, RectangleAndFittedLabel)
{
    const std::wstring sLong(120, L'x');
    SEditView view(L"short\n" + sLong + L"\n\tab", Win::RECT{0, 0, 600, 200});
    ILinkManager* pLinks = view.pView->GetLinkManager();
    const int w = view.Cell().cx;
    const Win::RECT area = view.pView->GetViewScreen()->GetTextScreen()->GetRect();

    // A short label sits at the right edge.
    pLinks->AddLink(SLink(0, L"a.php", Target(L"/a.php")));
    EXPECT_EQ(pLinks->GetLinkRect(0).left, area.right - 5 * w - 4 - 15);
    EXPECT_EQ(pLinks->GetLinkRect(0).right, area.right);
    // A long one starts after the text and a gap of four characters (a tab
    // counts four), and on a long line at two thirds of the area.
    const std::wstring sLabel(area.right / w, L'n');
    for (int nLine : {0, 1, 2})
        pLinks->AddLink(SLink(nLine, sLabel, Target(L"/a.php")));
    pLinks->RemoveLink(0);
    EXPECT_EQ(pLinks->GetLinkRect(0).left, area.left + (5 + 4) * w - 15);
    EXPECT_EQ(pLinks->GetLinkRect(2).left, area.left + (3 + 3 + 4) * w - 15);
    EXPECT_EQ(pLinks->GetLinkRect(1).left, static_cast<int>(area.right * 0.6666) - 15);

    Win::CDC* pDC = view.wnd.GetDC();
    pLinks->Clear();
    pLinks->AddLink(SLink(0, L"a.php", Target(L"/a.php")));
    EXPECT_EQ(pLinks->GetDisplayText(0, pDC), L"a.php");
    EXPECT_EQ(pLinks->GetDisplayText(3, pDC), L"");
}

TEST(Links, LongLabelsAreCutBeforeTheirLineAndStar)
{
    // A narrow view leaves room for a few characters, or none.
    for (int nWidth : {260, 120, 20})
    {
        SCOPED_TRACE(nWidth);
        SEditView view(std::wstring(60, L'x') + L"\n" + std::wstring(60, L'x'), Win::RECT{0, 0, nWidth, 200});
        ILinkManager* pLinks = view.pView->GetLinkManager();
        pLinks->AddLink(SLink(0, L"averyveryverylongfilename.php", Target(L"/a.php", 11)));
        pLinks->AddLink(SLink(1, L"*averyveryverylongfilename.php", Target(L"/a.php")));
        Win::CDC* pDC = view.wnd.GetDC();
        const std::wstring sLine = pLinks->GetDisplayText(0, pDC);
        const std::wstring sStar = pLinks->GetDisplayText(1, pDC);
        ASSERT_GE(sLine.size(), 7u) << std::string(sLine.begin(), sLine.end());
        EXPECT_EQ(sLine.substr(sLine.size() - 7), L"...(12)");
        EXPECT_EQ(sLine.rfind(L"averyvery", 0) == 0 || sLine.size() < 16, true);
        ASSERT_GE(sStar.size(), 4u);
        EXPECT_EQ(sStar.substr(sStar.size() - 4), L"...*");
        EXPECT_LT(sLine.size(), pLinks->GetText(0).size());
    }
}

TEST(Links, OpenActiveHandsTheTargetToTheNavigator)
{
    std::vector<std::pair<std::wstring, std::wstring>> aRequests;
    Win::ShellLauncher previous = Win::SetShellLauncher(
        [&](const std::wstring& sVerb, const std::wstring& sTarget)
        {
            aRequests.emplace_back(sVerb, sTarget);
            return true;
        });
    QM::Testing::CTempFolder folder("qm_links");
    const std::string sFile = folder.Path() + "/notes.qmlinkdata";
    std::ofstream(sFile) << "notes";

    SEditView view(Lines(6));
    ILinkManager* pLinks = view.pView->GetLinkManager();
    pLinks->AddLink(SLink(1, L"site", Target(L"http://example.org/", -1, 1)));
    pLinks->AddLink(SLink(1, L"notes", Target(folder.W() + L"/notes.qmlinkdata")));
    pLinks->AddLink(SLink(3, L"other", Target(L"http://example.org/other", -1, 1)));

    EXPECT_EQ(pLinks->OpenActive(), 0);
    pLinks->SetActive(1);
    EXPECT_TRUE(pLinks->IsActive(1));
    EXPECT_FALSE(pLinks->IsActive(3));
    EXPECT_EQ(pLinks->OpenActive(), 2);
    Win::SetShellLauncher(previous);
    const std::vector<std::pair<std::wstring, std::wstring>> aExpected = {
        {L"open", L"http://example.org/"}, {L"open", folder.W() + L"/notes.qmlinkdata"}};
    EXPECT_EQ(aRequests, aExpected);
}

} // namespace
} // namespace QM::Editor::Test
