// The undo stack on its own: the list, the current index and the save point as
// records come and go, what sigModified reports, the saved histories, and the
// XML dump.

#include "Editor/Undo/UndoRedo.h"

#include "Interface/Base/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace QM::Editor;

namespace
{

// A record that writes what is done to it into a shared log.
class CLogRecord : public IUndoRedoRecord
{
public:
    CLogRecord(std::wstring sName, std::vector<std::wstring>& log) : m_sName(std::move(sName)), m_log(log) {}

    void Release() override
    {
        m_log.push_back(L"release " + m_sName);
        delete this;
    }
    void Undo(IViewEdit*) override { m_log.push_back(L"undo " + m_sName); }
    void Redo(IViewEdit*) override { m_log.push_back(L"redo " + m_sName); }
    std::wstring ToXml() override { return L"\t<" + m_sName + L"/>\n"; }
    void SetLinkedViewEdit(IViewEdit* pView) override { m_pLinked = pView; }

    std::wstring m_sName;
    std::vector<std::wstring>& m_log;
    IViewEdit* m_pLinked = nullptr;
};

class UndoStack : public ::testing::Test
{
protected:
    UndoStack()
    {
        m_stack.sigModified.connect([this](bool b) { m_modified.push_back(b); });
    }

    CLogRecord* Add(const std::wstring& sName)
    {
        auto* p = new CLogRecord(sName, m_log);
        m_stack.AddRecord(p);
        return p;
    }

    std::vector<std::wstring> m_log;
    std::vector<bool> m_modified;
    CUndoRedo m_stack{nullptr};
};

TEST_F(UndoStack, NewEditAfterUndoDropsTheUndoneRecordsNewestFirst)
{
    Add(L"a");
    Add(L"b");
    Add(L"c");
    m_stack.Undo(nullptr);
    m_stack.Undo(nullptr);
    m_log.clear();
    m_modified.clear();

    Add(L"d");
    EXPECT_EQ(m_stack.GetRecordsCount(), 2);
    EXPECT_EQ(m_stack.GetCurrent(), 1);
    EXPECT_FALSE(m_stack.CanRedo());
    EXPECT_TRUE(m_stack.CanUndo());
    EXPECT_EQ(m_log, (std::vector<std::wstring>{L"release c", L"release b"}));
    EXPECT_EQ(m_modified, std::vector<bool>{true});
    EXPECT_EQ(m_stack.ToXml(), L"<undoredo saved=\"-1\">\n\t<a/>\n\t<d/>\n</undoredo>\n");
}

TEST_F(UndoStack, UndoAndRedoReportWhetherTheTextDiffersFromTheSavedOne)
{
    Add(L"a");
    Add(L"b");
    m_stack.SetSavePoint();
    m_modified.clear();
    m_stack.Undo(nullptr);
    m_stack.Redo(nullptr);
    EXPECT_EQ(m_modified, (std::vector<bool>{true, false}));
    EXPECT_EQ(m_log, (std::vector<std::wstring>{L"undo b", L"redo b"}));

    // Everything undone is the text as opened: saved there, it is not modified.
    m_stack.Undo(nullptr);
    m_stack.Undo(nullptr);
    EXPECT_FALSE(m_stack.CanUndo());
    m_stack.SetSavePoint();
    m_modified.clear();
    m_stack.Redo(nullptr);
    m_stack.Undo(nullptr);
    EXPECT_EQ(m_modified, (std::vector<bool>{true, false}));
}

TEST_F(UndoStack, TheSavedTextIsLostOnceItsRecordIsDropped)
{
    // Saved after b; b is undone and a new edit c replaces it. No state of the
    // list is the saved text any more, so every undo and redo reports modified
    // (a kept save point of 1 would call [a, c] "not modified").
    Add(L"a");
    Add(L"b");
    m_stack.SetSavePoint();
    m_stack.Undo(nullptr);
    Add(L"c");
    EXPECT_EQ(m_stack.GetSavePoint(), CUndoRedo::kSavePointLost);
    m_modified.clear();

    m_stack.Undo(nullptr);
    m_stack.Redo(nullptr);
    m_stack.Undo(nullptr);
    m_stack.Undo(nullptr);
    EXPECT_EQ(m_modified, (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(m_stack.ToXml(), L"<undoredo saved=\"-2\">\n\t<a/>\n\t<c/>\n</undoredo>\n");

    // A save point below the dropped records stays.
    m_stack.Redo(nullptr);
    m_stack.SetSavePoint();
    Add(L"d");
    EXPECT_EQ(m_stack.GetSavePoint(), 0);
}

TEST_F(UndoStack, SavingBeforeAnyEditKeepsTheFirstEditModified)
{
    // After a reset the index reads 0 with no record: the saved text is the
    // untouched one, not "after the first record".
    m_stack.Reset();
    m_stack.SetSavePoint();
    Add(L"a");
    m_modified.clear();
    m_stack.Undo(nullptr);
    m_stack.Redo(nullptr);
    EXPECT_EQ(m_modified, (std::vector<bool>{false, true}));
}

TEST_F(UndoStack, NothingToUndoOrRedoDoesNothing)
{
    int nSignals = 0;
    m_stack.sigBeforeUndoRedo.connect([&] { ++nSignals; });
    m_stack.Undo(nullptr);
    m_stack.Redo(nullptr);
    Add(L"a");
    m_stack.Redo(nullptr);
    m_stack.Undo(nullptr);
    m_stack.Undo(nullptr);
    EXPECT_EQ(nSignals, 1);
    EXPECT_EQ(m_log, std::vector<std::wstring>{L"undo a"});
}

TEST_F(UndoStack, SignalsOfOneStepComeInOrder)
{
    std::vector<std::string> order;
    m_stack.sigBeforeUndoRedo.connect([&] { order.push_back("beforeUR"); });
    m_stack.sigBeforeChange.connect([&] { order.push_back("before"); });
    m_stack.sigModified.connect([&](bool) { order.push_back("modified"); });
    m_stack.sigAfterChange.connect([&] { order.push_back("after"); });
    m_stack.sigAfterUndoRedo.connect([&] { order.push_back("afterUR"); });
    Add(L"a");
    order.clear();
    m_stack.Undo(nullptr);
    EXPECT_EQ(order, (std::vector<std::string>{"beforeUR", "before", "modified", "after", "afterUR"}));
}

TEST_F(UndoStack, ADeadRecordIsRefused)
{
    EXPECT_THROW(m_stack.AddRecord(nullptr), QM::Base::CAccessViolation);
    try
    {
        m_stack.AddRecord(nullptr);
    }
    catch (const QM::Base::CAccessViolation& e)
    {
        EXPECT_EQ(e.GetLine(), 74);
        EXPECT_EQ(e.GetFile(), "Components/Module/UndoRedo");
    }
    EXPECT_EQ(m_stack.GetRecordsCount(), 0);
}

TEST_F(UndoStack, TheLinkedViewGoesToTheCurrentRecord)
{
    auto* pA = Add(L"a");
    auto* pB = Add(L"b");
    m_stack.Undo(nullptr);
    auto* pView = reinterpret_cast<IViewEdit*>(pA);
    m_stack.SetLinkedViewEdit(pView);
    EXPECT_EQ(pA->m_pLinked, pView);
    EXPECT_EQ(pB->m_pLinked, nullptr);
}

TEST_F(UndoStack, AnEmptyStackDumpsItsTwoLines)
{
    EXPECT_EQ(m_stack.ToXml(), L"<undoredo saved=\"-1\">\n</undoredo>\n");
}

// --- saved histories --------------------------------------------------------

TEST_F(UndoStack, AHistoryComesBackForTheSameText)
{
    m_stack.SwitchHistory(L"one", L"", 1);
    Add(L"a");
    Add(L"b");
    m_stack.SetSavePoint();
    m_stack.Undo(nullptr);

    m_stack.SwitchHistory(L"two", L"one+a", 2);
    EXPECT_EQ(m_stack.GetRecordsCount(), 0);
    EXPECT_FALSE(m_stack.CanUndo());
    EXPECT_EQ(m_stack.GetSavePoint(), -1);
    Add(L"x");

    m_stack.SwitchHistory(L"one+a", L"two+x", 1);
    EXPECT_EQ(m_stack.GetHistoryId(), 1);
    EXPECT_EQ(m_stack.GetRecordsCount(), 2);
    EXPECT_EQ(m_stack.GetCurrent(), 0);
    EXPECT_EQ(m_stack.GetSavePoint(), 1);
    m_log.clear();
    m_stack.Redo(nullptr);
    EXPECT_EQ(m_log, std::vector<std::wstring>{L"redo b"});

    m_stack.SwitchHistory(L"two+x", L"one+a+b", 2);
    EXPECT_EQ(m_stack.GetRecordsCount(), 1);
    EXPECT_EQ(m_stack.ToXml(), L"<undoredo saved=\"-1\">\n\t<x/>\n</undoredo>\n");
}

TEST_F(UndoStack, AHistoryIsNotRestoredOntoAnotherText)
{
    // "ab" and "ba" have the same sum of code units; they are different texts.
    m_stack.SwitchHistory(L"ab", L"", 1);
    Add(L"a");
    m_stack.SwitchHistory(L"", L"ab", 2);
    m_stack.SwitchHistory(L"ba", L"", 1);
    EXPECT_EQ(m_stack.GetRecordsCount(), 0);
    EXPECT_FALSE(m_stack.CanUndo());
    EXPECT_EQ(m_stack.GetHistoryId(), 1);

    EXPECT_NE(STextChecksum::Of(L"ab"), STextChecksum::Of(L"ba"));
    EXPECT_NE(STextChecksum::Of(L"a"), STextChecksum::Of(std::wstring(L"a\0", 2)));
    EXPECT_EQ(STextChecksum::Of(L"ab"), STextChecksum::Of(std::wstring(L"ab")));
}

TEST_F(UndoStack, SwitchingAwayWithAnEmptyListKeepsTheSavedHistory)
{
    m_stack.SwitchHistory(L"t", L"", 1);
    Add(L"a");
    m_stack.SwitchHistory(L"u", L"t", 2);
    m_stack.SwitchHistory(L"other", L"u", 1); // not restored: different text
    m_stack.SwitchHistory(L"u", L"other", 2); // the list of 1 is empty: nothing replaces its history
    m_stack.SwitchHistory(L"t", L"u", 1);
    EXPECT_EQ(m_stack.GetRecordsCount(), 1);
    EXPECT_TRUE(m_stack.CanUndo());
}

TEST_F(UndoStack, RecordsSharedWithASavedHistoryLiveUntilTheLastHoldGoes)
{
    m_stack.SwitchHistory(L"t", L"", 1);
    Add(L"a");
    m_stack.SwitchHistory(L"u", L"t", 2);
    m_stack.SwitchHistory(L"t", L"u", 1);
    // The live list and the history of 1 both hold a; dropping it from the
    // live list must not free it under the history.
    m_stack.Undo(nullptr);
    Add(L"b");
    EXPECT_TRUE(m_log.end() == std::find(m_log.begin(), m_log.end(), L"release a"));
    m_stack.SwitchHistory(L"v", L"t+b", 2);
    // Saved history 1 replaced by [b]: a has no hold left.
    EXPECT_FALSE(m_log.end() == std::find(m_log.begin(), m_log.end(), L"release a"));
    EXPECT_TRUE(m_stack.HasSavedHistory(1));
}

TEST_F(UndoStack, SameIdentifierChangesNothing)
{
    m_stack.SwitchHistory(L"t", L"", 1);
    Add(L"a");
    m_stack.SwitchHistory(L"other", L"t", 1);
    EXPECT_EQ(m_stack.GetRecordsCount(), 1);
    EXPECT_FALSE(m_stack.HasSavedHistory(1));
}

TEST(UndoStackLifetime, DestroyingTheStackReleasesEveryRecordOnce)
{
    std::vector<std::wstring> log;
    {
        CUndoRedo stack(nullptr);
        stack.SwitchHistory(L"t", L"", 1);
        stack.AddRecord(new CLogRecord(L"a", log));
        stack.SwitchHistory(L"u", L"t", 2);
        stack.SwitchHistory(L"t", L"u", 1);
        stack.AddRecord(new CLogRecord(L"b", log));
    }
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::wstring>{L"release a", L"release b"}));
}

} // namespace
