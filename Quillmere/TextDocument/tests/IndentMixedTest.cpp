// Increase and Decrease Indent over lines indented by every mix of spaces and tabs, in the running
// host's offscreen edit view with the default settings: with the caret at every column of the
// line and with selections over two such lines, each command keeps the selection on the
// characters it was on (or, for a caret inside the indentation taken away, where that
// indentation began), changes nothing but the indentation, raises no message and undoes in one
// step.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Lib/viewcells/ViewCells.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/CodePage.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DocTest;
using QM::Base::CTextPoint;

namespace
{

void Select(CQuillmereDoc* pDoc, CTextPoint from, CTextPoint to)
{
    QM::Editor::IViewEdit* pEdit = ViewEditOf(pDoc);
    QM::Editor::CTextIterator a = pEdit->GetDocBuffer()->Begin();
    QM::Editor::CTextIterator b = a;
    a.SetPos(from.x, from.y);
    b.SetPos(to.x, to.y);
    pEdit->GetTextProcessor()->GetSelection()->SetSel(
        QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(a, b)), true);
}

std::pair<CTextPoint, CTextPoint> SelectionOf(CQuillmereDoc* pDoc)
{
    const QM::Editor::SViewRange sel = ViewEditOf(pDoc)->GetTextProcessor()->GetSelection()->GetSel();
    return {sel.begin.GetDocPos().GetPos(), sel.end.GetDocPos().GetPos()};
}

std::vector<std::wstring> Lines(const std::wstring& s)
{
    std::vector<std::wstring> aLines(1);
    for (wchar_t c : s)
        if (c == L'\n')
            aLines.emplace_back();
        else
            aLines.back() += c;
    return aLines;
}

// Every indentation of one to four characters made of spaces and tabs.
std::vector<std::wstring> MixedIndents()
{
    std::vector<std::wstring> aIndents;
    for (int nLength = 1; nLength <= 4; ++nLength)
        for (int nBits = 0; nBits < (1 << nLength); ++nBits)
        {
            std::wstring s;
            for (int i = 0; i < nLength; ++i)
                s += (nBits >> i) & 1 ? L'\t' : L' ';
            aIndents.push_back(s);
        }
    return aIndents;
}

// Where a column of a line stands after the line became sAfter: the line lost or gained the
// characters [from, from + n) of its white space at the front, the rest is as it was.
struct SLineChange
{
    bool bInserted = false;
    int nFrom = 0;
    int nCount = 0;
};

// The change between the two texts of a line, when it is one run of blanks and tabs taken from,
// or put into, the line's indentation; fails the test otherwise.
SLineChange ChangeOf(const std::wstring& sBefore, const std::wstring& sAfter)
{
    SLineChange change;
    const std::wstring& sLong = sBefore.size() >= sAfter.size() ? sBefore : sAfter;
    const std::wstring& sShort = sBefore.size() >= sAfter.size() ? sAfter : sBefore;
    change.bInserted = sAfter.size() > sBefore.size();
    change.nCount = static_cast<int>(sLong.size() - sShort.size());
    std::size_t i = 0;
    while (i < sShort.size() && sShort[i] == sLong[i])
        ++i;
    // Of equal runs the first: the indentation is taken away, or put in, from the line's start.
    while (i > 0 && sLong[i - 1] == sLong[i - 1 + change.nCount])
        --i;
    change.nFrom = static_cast<int>(i);
    EXPECT_EQ(sLong.substr(0, i) + sLong.substr(i + change.nCount), sShort)
        << "more than one run changed: " << Win::ToUtf8(sBefore) << " | " << Win::ToUtf8(sAfter);
    const std::wstring sRun = sLong.substr(i, change.nCount);
    EXPECT_EQ(sRun.find_first_not_of(L" \t"), std::wstring::npos) << "not white space: " << Win::ToUtf8(sRun);
    EXPECT_EQ(sShort.substr(0, i).find_first_not_of(L" \t"), std::wstring::npos)
        << "not in the indentation: " << Win::ToUtf8(sBefore) << " | " << Win::ToUtf8(sAfter);
    return change;
}

// A column where the characters it was on now stand, for a removal or an insertion. A column
// inside a removed run goes to the run's start. An insertion at the very column moves it with
// its character, but for the line start of a selection over several lines, which stays so that
// the selection holds the whole lines.
int Followed(int x, const SLineChange& change, bool bLineStartStays)
{
    if (change.nCount == 0)
        return x;
    if (!change.bInserted)
        return x >= change.nFrom + change.nCount ? x - change.nCount : std::min(x, change.nFrom);
    return x > change.nFrom || (x == change.nFrom && !(x == 0 && bLineStartStays)) ? x + change.nCount : x;
}

using IndentMixedTest = CDocFixture;

} // namespace

TEST_F(IndentMixedTest, IndentCommandsKeepTheSelectionOnItsCharactersOverEveryMixOfSpacesAndTabs)
{
    const std::vector<std::wstring> aIndents = MixedIndents();
    int nFile = 0;
    int nRuns = 0;
    for (const std::wstring& sIndent : aIndents)
    {
        std::string sShown;
        for (wchar_t c : sIndent)
            sShown += c == L'\t' ? "\\t" : "_";
        SCOPED_TRACE("indent " + sShown);
        // The same indentation on two lines, between braces, as code has it.
        const std::wstring sLine = sIndent + L"$x = 1;";
        const std::string sFile =
            "<?php\nif ($a) {\n" + Win::ToUtf8(sLine) + "\n" + Win::ToUtf8(sLine) + "\n}\n";
        const std::wstring sName = L"mixed" + std::to_wstring(++nFile) + L".php";
        CQuillmereDoc* pDoc = Open(sName, sFile);
        ASSERT_NE(pDoc, nullptr);
        QM::Editor::IViewEdit* pEdit = ViewEditOf(pDoc);
        const std::wstring sText = TextOf(pDoc);
        const int nLength = static_cast<int>(sLine.size());

        struct SRun
        {
            CTextPoint from, to;
        };
        std::vector<SRun> aRuns;
        // The caret at every column of the first indented line.
        for (int x = 0; x <= nLength; ++x)
            aRuns.push_back({CTextPoint(x, 2), CTextPoint(x, 2)});
        // Selections over both lines, from and to every column of the indentation and the first
        // character after it, forwards and backwards.
        for (int x1 = 0; x1 <= static_cast<int>(sIndent.size()) + 1; ++x1)
            for (int x2 = 0; x2 <= static_cast<int>(sIndent.size()) + 1; ++x2)
            {
                aRuns.push_back({CTextPoint(x1, 2), CTextPoint(x2, 3)});
                aRuns.push_back({CTextPoint(x2, 3), CTextPoint(x1, 2)});
            }
        for (const wchar_t* szCommand : {L"&Decrease Indent", L"&Increase Indent"})
            for (const SRun& run : aRuns)
            {
                SCOPED_TRACE(testing::Message() << Win::ToUtf8(szCommand) << " from " << run.from.x << ","
                                                << run.from.y << " to " << run.to.x << "," << run.to.y);
                Select(pDoc, run.from, run.to);
                pEdit->sigExecuteCommand(szCommand);
                ++nRuns;
                const std::vector<std::wstring> aBefore = Lines(sText);
                const std::vector<std::wstring> aAfter = Lines(TextOf(pDoc));
                ASSERT_EQ(aAfter.size(), aBefore.size());
                std::vector<SLineChange> aChanges(aBefore.size());
                for (std::size_t y = 0; y < aBefore.size(); ++y)
                    if (aBefore[y] != aAfter[y])
                    {
                        EXPECT_TRUE(y == 2 || y == 3) << "line " << y << " changed";
                        aChanges[y] = ChangeOf(aBefore[y], aAfter[y]);
                    }
                const auto [begin, end] = SelectionOf(pDoc);
                EXPECT_EQ(begin.y, run.from.y);
                EXPECT_EQ(end.y, run.to.y);
                const bool bLines = run.from.y != run.to.y;
                EXPECT_EQ(begin.x, Followed(run.from.x, aChanges[run.from.y], bLines));
                EXPECT_EQ(end.x, Followed(run.to.x, aChanges[run.to.y], bLines));
                if (TextOf(pDoc) != sText)
                {
                    pEdit->sigExecuteCommand(L"&Undo");
                    ASSERT_EQ(Win::ToUtf8(TextOf(pDoc)), Win::ToUtf8(sText)) << "one undo";
                }
                ASSERT_EQ(m_responder.GetUnexpectedCount(), 0) << "a message was raised";
            }
        EXPECT_FALSE(pEdit->GetUndoRedo()->CanUndo());
        pDoc->SetModifiedFlag(false);
        pDoc->Close();
    }
    EXPECT_GT(nRuns, 1000);
}

// The steps a user took: a space typed before a tab, a line broken after it, and the indentation
// taken away again on the new line.
TEST_F(IndentMixedTest, DecreaseIndentAfterASpaceTypedBeforeATabAndALineBreak)
{
    CQuillmereDoc* pDoc = Open(L"typed.php", "\t\n{");
    ASSERT_NE(pDoc, nullptr);
    QM::Editor::IViewEdit* pEdit = ViewEditOf(pDoc);
    PutCaret(pDoc, 0, 0);
    QWidget* pWidget = ViewOf(pDoc)->GetWidget();
    QTest::keyClick(pWidget, Qt::Key_Space);
    QTest::keyClick(pWidget, Qt::Key_Return);
    Pump(10);
    const std::wstring sTyped = TextOf(pDoc);
    const CTextPoint caret = CaretOf(pDoc);
    ASSERT_EQ(caret.y, 1) << Win::ToUtf8(sTyped);
    pEdit->sigExecuteCommand(L"&Decrease Indent");
    Pump(10);
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0) << "a message was raised";
    const std::vector<std::wstring> aBefore = Lines(sTyped);
    const std::vector<std::wstring> aAfter = Lines(TextOf(pDoc));
    ASSERT_EQ(aAfter.size(), aBefore.size());
    EXPECT_LT(aAfter[1].size(), aBefore[1].size()) << "the new line's indentation was not decreased";
    const CTextPoint after = CaretOf(pDoc);
    EXPECT_EQ(after.y, 1);
    EXPECT_LE(after.x, static_cast<int>(aAfter[1].size()));
    EXPECT_EQ(after.x, Followed(caret.x, ChangeOf(aBefore[1], aAfter[1]), false));
    pEdit->sigExecuteCommand(L"&Undo");
    EXPECT_EQ(Win::ToUtf8(TextOf(pDoc)), Win::ToUtf8(sTyped));
    pDoc->SetModifiedFlag(false);
}
