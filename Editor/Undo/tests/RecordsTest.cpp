// The records on a real document buffer and a view that follows it: edits
// made, undone and redone one group at a time, the fill of virtual space,
// block deletion, the XML dump, and records that fail part-way.

#include "FakeView.h"

#include "Editor/Undo/URRecords.h"
#include "Interface/Base/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace QM::Editor;
using namespace QM::Editor::Test;
using QM::Base::CException;

namespace
{

// Throws from a document buffer signal on its nth call from now (1 = the
// next), once.
class CFailOnce
{
public:
    template <class TSignal> void Arm(TSignal& signal, int nCall)
    {
        m_nLeft = nCall;
        m_connection = signal.connect([this](auto&&...) { Tick(); });
    }

    int m_nLeft = 0;

private:
    void Tick()
    {
        if (m_nLeft > 0 && --m_nLeft == 0)
            throw std::runtime_error("listener failed");
    }

    boost::signals2::scoped_connection m_connection;
};

TEST(Records, TypingIsOneStepThatRestoresTheSelectionsOnUndoAndRedo)
{
    SFakeDocument d(L"hello\nworld");
    d.view.Select(1, 0, 5, 0);
    Type(d.view, L"ipp\nyo");
    EXPECT_EQ(d.view.Text(), L"hipp\nyo\nworld");
    EXPECT_EQ(d.undo.GetRecordsCount(), 1);
    EXPECT_EQ(d.view.m_nDesiredXUpdates, 1);
    EXPECT_EQ(d.view.m_scrollModes, std::vector<int>{0});

    d.view.m_nNotifiedSelections = 0;
    d.undo.Undo(&d.view);
    EXPECT_EQ(d.view.Text(), L"hello\nworld");
    EXPECT_EQ(PosOf(d.view.m_sel.begin), "(1,0)");
    EXPECT_EQ(PosOf(d.view.m_sel.end), "(5,0)");
    EXPECT_EQ(d.view.m_nNotifiedSelections, 1);

    d.undo.Redo(&d.view);
    EXPECT_EQ(d.view.Text(), L"hipp\nyo\nworld");
    EXPECT_EQ(PosOf(d.view.m_sel.begin), "(2,1)");
    EXPECT_EQ(PosOf(d.view.m_sel.end), "(2,1)");
    EXPECT_EQ(d.view.m_scrollModes, (std::vector<int>{0, 0, 0}));
}

TEST(Records, AnInsertionSelectsWhatItInserted)
{
    SFakeDocument d(L"ab");
    SViewRange sel = d.view.Range(1, 0, 1, 0);
    auto* pRecord = new CURInsert(&d.view, sel, L"xy\r\nz");
    EXPECT_EQ(d.view.Text(), L"axy\nzb");
    EXPECT_EQ(PosOf(sel.begin), "(1,0)");
    EXPECT_EQ(PosOf(sel.end), "(1,1)");
    pRecord->Release();
}

struct SFillCase
{
    int nTabSize;
    bool bSpaces;
    int nColumn;
    const wchar_t* szExpected;
};

TEST(Records, TypingBeyondTheLineEndFillsWithTabsAndSpaces)
{
    const SFillCase cases[] = {
        {4, false, 6, L"ab\tx"},    // four columns beyond: one tab
        {4, true, 6, L"ab    x"},   // the same with spaces
        {4, false, 8, L"ab\t  x"},  // six: a tab and two spaces
        {3, false, 9, L"ab\t\t x"}, // seven with tab size 3
        {4, false, 5, L"ab   x"},   // fewer than a tab
        {4, false, 2, L"abx"},      // on the line end: no fill
    };
    for (const SFillCase& c : cases)
    {
        SCOPED_TRACE(c.szExpected);
        SFakeDocument d(L"ab\ncd");
        d.view.m_settings.m_nTabSize = c.nTabSize;
        d.view.m_settings.m_bSpaces = c.bSpaces;
        d.view.Select(c.nColumn, 0, c.nColumn, 0);
        Type(d.view, L"x");
        EXPECT_EQ(d.view.Text(), std::wstring(c.szExpected) + L"\ncd");

        // The fill and the character are one step.
        d.undo.Undo(&d.view);
        EXPECT_EQ(d.view.Text(), L"ab\ncd");
        EXPECT_FALSE(d.undo.CanUndo());
        d.undo.Redo(&d.view);
        EXPECT_EQ(d.view.Text(), std::wstring(c.szExpected) + L"\ncd");
    }
}

TEST(Records, InsertingAtAPositionAndDeletingFromVirtualSpaceFillFirst)
{
    SFakeDocument d(L"ab\ncd");
    auto* pInsert = new CURInsert(&d.view, d.view.m_viewBuffer.At(6, 1), L"!");
    EXPECT_EQ(d.view.Text(), L"ab\ncd\t!");
    EXPECT_EQ(pInsert->GetParts().size(), 2u);

    SViewRange sel = d.view.Range(5, 0, 1, 1);
    auto* pDelete = new CURDelete(&d.view, sel);
    EXPECT_EQ(d.view.Text(), L"ab   d\t!");
    EXPECT_EQ(PosOf(sel.begin), "(5,0)");
    EXPECT_EQ(PosOf(sel.end), "(5,0)");

    pDelete->Undo(&d.view);
    EXPECT_EQ(d.view.Text(), L"ab\ncd\t!");
    pInsert->Undo(&d.view);
    EXPECT_EQ(d.view.Text(), L"ab\ncd");
    pDelete->Release();
    pInsert->Release();
}

TEST(Records, BlockDeletionRunsFromTheBottomLineUp)
{
    SFakeDocument d(L"abcdef\nghijkl\nmnopqr");
    std::vector<int> deletedLines;
    d.doc.sigBeforeTextDelete.connect([&](const CTextIterator& from, const CTextIterator&)
                                      { deletedLines.push_back(from.m_pos.y); });
    d.view.Select(1, 0, 4, 2, true);
    RunCommand(d.view, [&](IURBase& group, SViewRange& sel) { group.Add(new CURBlockDelete(&d.view, sel)); });

    EXPECT_EQ(d.view.Text(), L"aef\ngkl\nmqr");
    EXPECT_EQ(deletedLines, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(PosOf(d.view.m_sel.begin), "(1,0)");
    EXPECT_EQ(PosOf(d.view.m_sel.end), "(1,0)");
    EXPECT_EQ(d.undo.ToXml(), L"<undoredo saved=\"-1\">\n"
                              L"\t<urrecord type=\"del\" text=\"nop\" sel=\"1,2;4,2;1,2;1,2\"/>\n"
                              L"\t<urrecord type=\"del\" text=\"hij\" sel=\"1,1;4,1;1,1;1,1\"/>\n"
                              L"\t<urrecord type=\"del\" text=\"bcd\" sel=\"1,0;4,0;1,0;1,0\"/>\n"
                              L"</undoredo>\n");

    d.undo.Undo(&d.view);
    EXPECT_EQ(d.view.Text(), L"abcdef\nghijkl\nmnopqr");
    EXPECT_TRUE(d.view.m_sel.m_bBlock);
    EXPECT_EQ(PosOf(d.view.m_sel.begin), "(1,0)");
    EXPECT_EQ(PosOf(d.view.m_sel.end), "(4,2)");
}

TEST(Records, AColumnInsertionTakesOverTheRecordsOfTheBlockService)
{
    SFakeDocument d(L"ab\ncd\nef");
    SViewRange sel = d.view.Range(1, 0, 1, 0);
    EXPECT_THROW(CURBlockInsert(&d.view, sel, L"X\nY"), QM::Base::CNotImplementedYetError);

    struct SUnset
    {
        ~SUnset() { CURBlockInsert::SetColumnInserter(nullptr); }
    } unset;
    // A stand-in for the edit view's service: one insertion per line of text,
    // each on the next view line.
    CURBlockInsert::SetColumnInserter(
        [](IViewEdit* pView, const SViewRange& at, const std::wstring& sText)
        {
            auto& view = *static_cast<CFakeViewEdit*>(pView);
            std::vector<IUndoRedoRecord*> records;
            size_t nStart = 0;
            for (int nLine = at.begin.m_pos.y; nStart <= sText.size(); ++nLine)
            {
                const size_t nBreak = std::min(sText.find(L'\n', nStart), sText.size());
                records.push_back(new CURInsert(pView, view.m_viewBuffer.At(at.begin.m_pos.x, nLine),
                                                sText.substr(nStart, nBreak - nStart)));
                nStart = nBreak + 1;
            }
            return records;
        });
    d.view.Select(1, 0, 1, 0);
    RunCommand(d.view,
               [&](IURBase& group, SViewRange& s) { group.Add(new CURBlockInsert(&d.view, s, L"X\nY")); });
    EXPECT_EQ(d.view.Text(), L"aXb\ncYd\nef");
    d.undo.Undo(&d.view);
    EXPECT_EQ(d.view.Text(), L"ab\ncd\nef");
    d.undo.Redo(&d.view);
    EXPECT_EQ(d.view.Text(), L"aXb\ncYd\nef");
}

TEST(Records, WrongSelectionKindsAreRefused)
{
    struct SCase
    {
        const char* szName;
        bool bBlock;
        std::function<void(CFakeViewEdit&, SViewRange&)> fn;
        const wchar_t* szMessage;
        int nLine;
    };
    const SCase cases[] = {
        {"block delete of a stream", false,
         [](CFakeViewEdit& v, SViewRange& s) { (void)new CURBlockDelete(&v, s); },
         L"Critical error: viewSel.m_bBlock", 240},
        {"stream delete of a block", true,
         [](CFakeViewEdit& v, SViewRange& s) { (void)new CURDeleteImpl(&v, s); },
         L"Critical error: !viewSel.m_bBlock", 120},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        SFakeDocument d(L"abc\ndef");
        SViewRange sel = d.view.Range(0, 0, 2, 1, c.bBlock);
        try
        {
            c.fn(d.view, sel);
            ADD_FAILURE() << "no error";
        }
        catch (const QM::Base::CCriticalError& e)
        {
            EXPECT_EQ(e.GetMessage(), c.szMessage);
            EXPECT_EQ(e.GetLine(), c.nLine);
            EXPECT_EQ(e.GetFile(), "Components/Module/URBaseRecord");
        }
        EXPECT_EQ(d.view.Text(), L"abc\ndef");
    }
}

TEST(Records, TheDumpWritesEveryPartWithItsRangesAndEscapedText)
{
    SFakeDocument d(L"x");
    d.view.m_settings.m_bSpaces = true;
    d.view.Select(3, 0, 3, 0);
    Type(d.view, L"&<");
    d.undo.SetSavePoint();
    d.view.Select(0, 0, 1, 0);
    Type(d.view, L"'\">");
    EXPECT_EQ(d.view.Text(), L"'\">  &<");

    const std::wstring sExpected =
        L"<undoredo saved=\"0\">\n"
        L"\t<urrecord type=\"ins\" text=\"  \" sel=\"1,0;1,0;1,0;3,0\"/>\n"
        L"\t<urrecord type=\"ins\" text=\"&amp;&lt;\" sel=\"3,0;3,0;3,0;5,0\"/>\n"
        L"\t<urrecord type=\"del\" text=\"x\" sel=\"0,0;1,0;0,0;0,0\"/>\n"
        L"\t<urrecord type=\"ins\" text=\"&apos;&quot;&gt;\" sel=\"0,0;0,0;0,0;3,0\"/>\n"
        L"</undoredo>\n";
    EXPECT_EQ(d.undo.ToXml(), sExpected);
    // Undone records stay in the dump.
    d.undo.Undo(&d.view);
    EXPECT_EQ(d.undo.ToXml(), sExpected);
}

TEST(Records, AGroupWithoutRecordsIsNoStep)
{
    SFakeDocument d(L"abc");
    int nBefore = 0, nAfter = 0;
    IURBase* pEnded = nullptr;
    d.undo.sigBeforeChange.connect([&] { ++nBefore; });
    d.undo.sigAfterChange.connect([&] { ++nAfter; });
    d.undo.sigGroupEnded.connect([&](IURBase* p) { pEnded = p; });

    auto* pGroup = new CURBase;
    IUndoRedoRecord* pAsRecord = pGroup;
    IURBase* pAsGroup = pGroup;
    pGroup->Begin(&d.view, 7);
    pGroup->End(true);
    EXPECT_FALSE(QM::Base::IsAlive(pAsRecord));
    EXPECT_EQ(pEnded, pAsGroup);
    EXPECT_EQ(nBefore, 1);
    EXPECT_EQ(nAfter, 1);
    EXPECT_EQ(d.undo.GetRecordsCount(), 0);
    EXPECT_TRUE(d.view.m_scrollModes.empty());
}

TEST(Records, ALinkedViewFollowsUndoAndRedo)
{
    SFakeDocument a(L"left");
    SFakeDocument b(L"right");
    a.view.Select(4, 0, 4, 0);
    Type(a.view, L"1");
    b.view.Select(5, 0, 5, 0);
    Type(b.view, L"2");
    a.undo.SetLinkedViewEdit(&b.view);

    a.undo.Undo(&a.view);
    EXPECT_EQ(a.view.Text(), L"left");
    EXPECT_EQ(b.view.Text(), L"right");
    a.undo.Redo(&a.view);
    EXPECT_EQ(a.view.Text(), L"left1");
    EXPECT_EQ(b.view.Text(), L"right2");

    // Linked to a view of its own stack, the group does not undo itself twice.
    a.undo.SetLinkedViewEdit(&a.view);
    a.undo.Undo(&a.view);
    EXPECT_EQ(a.view.Text(), L"left");
    EXPECT_EQ(a.undo.GetCurrent(), -1);
}

// --- failures -------------------------------------------------------------

class FailingRecord : public ::testing::Test
{
protected:
    FailingRecord() : d(L"hello world")
    {
        d.undo.sigModified.connect([this](bool) { ++m_nModified; });
        d.undo.sigBeforeUndoRedo.connect([this] { ++m_nOpened; });
        d.undo.sigAfterUndoRedo.connect([this] { ++m_nClosed; });
        // One step of two parts: "world" deleted, "there" inserted.
        d.view.Select(6, 0, 11, 0);
        Type(d.view, L"there");
        m_nModified = 0;
    }

    SFakeDocument d;
    CFailOnce m_fail;
    int m_nModified = 0;
    int m_nOpened = 0;
    int m_nClosed = 0;
};

TEST_F(FailingRecord, AFailingUndoPutsBackThePartsAlreadyUndone)
{
    // Undo takes "there" out, then fails putting "world" back.
    m_fail.Arm(d.doc.sigBeforeTextInsert, 1);
    EXPECT_THROW(d.undo.Undo(&d.view), std::runtime_error);
    EXPECT_EQ(d.view.Text(), L"hello there");
    EXPECT_EQ(d.undo.GetCurrent(), 0);
    EXPECT_TRUE(d.undo.CanUndo());
    EXPECT_EQ(m_nModified, 0);
    EXPECT_EQ(m_nOpened, m_nClosed);

    d.undo.Undo(&d.view);
    EXPECT_EQ(d.view.Text(), L"hello world");
}

TEST_F(FailingRecord, AFailingRedoLeavesTheIndexAndTheTextWhereTheyWere)
{
    d.undo.Undo(&d.view);
    // The listener fails after the buffer has inserted "there": that insertion
    // is taken back too, then the deletion of "world".
    m_fail.Arm(d.doc.sigAfterTextInsert, 1);
    EXPECT_THROW(d.undo.Redo(&d.view), std::runtime_error);
    EXPECT_EQ(d.view.Text(), L"hello world");
    EXPECT_EQ(d.undo.GetCurrent(), -1);
    EXPECT_TRUE(d.undo.CanRedo());
    EXPECT_EQ(m_nOpened, m_nClosed);

    d.undo.Redo(&d.view);
    EXPECT_EQ(d.view.Text(), L"hello there");
    EXPECT_EQ(d.undo.GetCurrent(), 0);
}

TEST_F(FailingRecord, APartWhoseTextChangedMeanwhileRefusesToDeleteIt)
{
    struct SCase
    {
        bool bUndo;
        int nLine;
    };
    for (const SCase c : {SCase{true, 364}, SCase{false, 176}})
    {
        SCOPED_TRACE(c.nLine);
        SFakeDocument e(L"xAby");
        e.view.Select(1, 0, 3, 0);
        if (c.bUndo)
            Type(e.view, L"Cd"); // the insertion of "Cd" will be undone
        else
        {
            RunCommand(e.view,
                       [&](IURBase& group, SViewRange& sel) { group.Add(new CURDelete(&e.view, sel)); });
            e.undo.Undo(&e.view); // the deletion of "Ab" will be redone
        }
        // The text under the part changes case by other means.
        CTextIterator from(e.doc.Begin()), to(e.doc.Begin());
        from.m_pos.x = 1;
        to.m_pos.x = 2;
        const std::wstring sOld = e.doc.GetText(from, to, L"\n");
        e.doc.DeleteText(from, to);
        e.doc.InsertText(from, sOld == L"C" ? L"c" : L"a");
        const std::wstring sChanged = e.view.Text();
        const int nCurrent = e.undo.GetCurrent();
        try
        {
            c.bUndo ? e.undo.Undo(&e.view) : e.undo.Redo(&e.view);
            ADD_FAILURE() << "no error";
        }
        catch (const QM::Base::CCriticalError& err)
        {
            EXPECT_EQ(err.GetMessage(),
                      L"Critical error: pViewEdit->GetDocBuffer()->GetText(m_sel) == m_text");
            EXPECT_EQ(err.GetLine(), c.nLine);
            EXPECT_EQ(err.GetFile(), "Components/Module/URBaseRecord");
        }
        EXPECT_EQ(e.view.Text(), sChanged);
        EXPECT_EQ(e.undo.GetCurrent(), nCurrent);
    }
}

TEST_F(FailingRecord, ARecordThatFailsWhileMadeLeavesNoEditBehind)
{
    SFakeDocument e(L"ab");
    e.view.Select(6, 0, 6, 0);
    auto* pGroup = new CURBase;
    pGroup->Begin(&e.view, 0);
    SViewRange sel = e.view.GetSel();
    // The fill goes in; the character fails after the buffer inserted it.
    m_fail.Arm(e.doc.sigAfterTextChange, 2);
    EXPECT_THROW(new CURInsert(&e.view, sel, L"x"), std::runtime_error);
    EXPECT_EQ(e.view.Text(), L"ab");
    EXPECT_EQ(PosOf(sel.begin), "(6,0)");
    pGroup->End(true);
    EXPECT_EQ(e.undo.GetRecordsCount(), 0);
}

TEST_F(FailingRecord, AFailingDeletionTakesItselfBack)
{
    SFakeDocument e(L"one\ntwo");
    SViewRange sel = e.view.Range(1, 0, 2, 1);
    m_fail.Arm(e.doc.sigTextDeleted, 1);
    EXPECT_THROW(new CURDelete(&e.view, sel), std::runtime_error);
    EXPECT_EQ(e.view.Text(), L"one\ntwo");
    EXPECT_EQ(PosOf(sel.begin), "(1,0)");
    EXPECT_EQ(PosOf(sel.end), "(2,1)");
}

} // namespace

// An edit written through one view of a text while the user works in another (the inspector's
// rule writes): the step's after-selection is taken from the view named, so redoing it in the
// user's view selects there; with no step in effect nothing changes.
TEST(Records, TheCurrentStepTakesTheSelectionOfAnotherViewForItsRedo)
{
    SFakeDocument d(L"hello\nworld");
    d.undo.SetCurrentSelection(&d.view);
    EXPECT_EQ(d.undo.GetRecordsCount(), 0);
    CFakeViewEdit other(d.doc, &d.undo);
    d.view.Select(1, 0, 5, 0);
    Type(d.view, L"ipp");
    other.Select(0, 1, 3, 1);
    d.undo.SetCurrentSelection(&other);
    d.undo.Undo(&d.view);
    EXPECT_EQ(PosOf(d.view.m_sel.begin), "(1,0)");
    // Nothing in effect: the undone step keeps what it noted.
    d.undo.SetCurrentSelection(&d.view);
    d.undo.Redo(&d.view);
    EXPECT_EQ(d.view.Text(), L"hipp\nworld");
    EXPECT_EQ(PosOf(d.view.m_sel.begin), "(0,1)");
    EXPECT_EQ(PosOf(d.view.m_sel.end), "(3,1)");
}
