// The caret history behind "Back" and "Forward": what is recorded, how far it reaches, and
// how it walks past documents that were closed.

#include "Editor/Components/Editor/Commands/CursorHistory.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace QM::Editor::Test
{
namespace
{

// Open documents with one caret each; the history sees only the active one.
class CFakePlace : public ICursorHistoryPlace
{
public:
    std::wstring ActiveDocumentName() override { return m_sActive; }
    bool GetSelectionStart(int& nColumn, int& nLine) override
    {
        if (m_sActive.empty())
            return false;
        nColumn = m_aCarets[m_sActive].first;
        nLine = m_aCarets[m_sActive].second;
        return true;
    }
    bool ActivateDocument(const std::wstring& sName) override
    {
        if (!m_aCarets.count(sName))
            return false;
        m_sActive = sName;
        return true;
    }
    bool PutCaret(int nColumn, int nLine) override
    {
        m_aCarets[m_sActive] = {nColumn, nLine};
        // The view tells the history about its own caret move.
        if (m_pHistory)
            m_pHistory->OnSelectionChanged();
        return true;
    }
    void CentreSelection() override { ++m_nCentred; }

    // The user moves the caret.
    void MoveTo(const std::wstring& sDocument, int nColumn, int nLine)
    {
        m_sActive = sDocument;
        m_aCarets[sDocument] = {nColumn, nLine};
        m_pHistory->OnSelectionChanged();
    }
    std::wstring Where() { return m_sActive + L":" + std::to_wstring(m_aCarets[m_sActive].second); }

    std::wstring m_sActive;
    std::map<std::wstring, std::pair<int, int>> m_aCarets;
    CCursorHistory* m_pHistory = nullptr;
    int m_nCentred = 0;
};

struct SHistory
{
    SHistory()
    {
        place.m_pHistory = &history;
        history.Bind(&place);
    }
    std::wstring Lines()
    {
        std::wstring s;
        for (const auto& entry : history.GetEntries())
            s += entry.sDocument + L":" + std::to_wstring(entry.nLine) + L" ";
        return s;
    }
    CFakePlace place;
    CCursorHistory history;
};

TEST(Navigation, RecordsJumpsOfTenLinesAndEveryDocumentSwitch)
{
    SHistory h;
    h.place.MoveTo(L"a.php", 0, 0);
    h.place.MoveTo(L"a.php", 3, 9);   // 9 lines: not a jump
    h.place.MoveTo(L"a.php", 1, 10);  // 10 lines from the last entry
    h.place.MoveTo(L"b.php", 0, 10);  // another document, whatever the line
    h.place.MoveTo(L"b.php", 0, 19);
    h.place.MoveTo(L"b.php", 0, 0);
    EXPECT_EQ(h.Lines(), L"a.php:0 a.php:10 b.php:10 b.php:0 ");
    EXPECT_EQ(h.history.GetIndex(), 3);
    EXPECT_TRUE(h.history.CanGoBack());
    EXPECT_FALSE(h.history.CanGoForward());

    // Without a document (no standard view) nothing is recorded.
    h.place.m_sActive.clear();
    h.history.OnSelectionChanged();
    EXPECT_EQ(h.history.GetEntries().size(), 4u);
}

TEST(Navigation, KeepsTheLatestHundred)
{
    SHistory h;
    for (int n = 0; n <= 100; ++n)
        h.place.MoveTo(L"a.php", 0, n * 10);
    ASSERT_EQ(h.history.GetEntries().size(), 100u);
    EXPECT_EQ(h.history.GetEntries().front().nLine, 10);
    EXPECT_EQ(h.history.GetEntries().back().nLine, 1000);
    EXPECT_EQ(h.history.GetIndex(), 99);
}

TEST(Navigation, BackAndForwardWalkTheEntriesWithoutRecordingThemselves)
{
    SHistory h;
    h.place.MoveTo(L"a.php", 0, 0);
    h.place.MoveTo(L"b.php", 0, 20);
    h.place.MoveTo(L"b.php", 4, 40);
    struct SStep
    {
        bool bBack;
        const wchar_t* szWhere;
        int nIndex;
        bool bCanBack, bCanForward;
    };
    const SStep aSteps[] = {
        {true, L"b.php:20", 1, true, true},
        {true, L"a.php:0", 0, false, true},
        {true, L"a.php:0", 0, false, true}, // nothing before the first entry
        {false, L"b.php:20", 1, true, true},
        {false, L"b.php:40", 2, true, false},
        {false, L"b.php:40", 2, true, false}, // nothing after the last
    };
    for (const SStep& s : aSteps)
    {
        s.bBack ? h.history.Back() : h.history.Forward();
        EXPECT_EQ(h.place.Where(), s.szWhere);
        EXPECT_EQ(h.history.GetIndex(), s.nIndex);
        EXPECT_EQ(h.history.CanGoBack(), s.bCanBack);
        EXPECT_EQ(h.history.CanGoForward(), s.bCanForward);
    }
    EXPECT_EQ(h.history.GetEntries().size(), 3u) << "the walk recorded its own moves";
    EXPECT_EQ(h.place.m_aCarets[L"b.php"].first, 4);

    // Back twice, then a jump: appended after the last entry, the others kept.
    h.history.Back();
    h.history.Back();
    h.place.MoveTo(L"a.php", 0, 50);
    EXPECT_EQ(h.Lines(), L"a.php:0 b.php:20 b.php:40 a.php:50 ");
    EXPECT_EQ(h.history.GetIndex(), 3);
}

TEST(Navigation, ClosedDocumentsAreSkipped)
{
    SHistory h;
    h.place.MoveTo(L"a.php", 0, 0);
    h.place.MoveTo(L"gone.php", 0, 0);
    h.place.MoveTo(L"b.php", 0, 0);
    h.place.m_aCarets.erase(L"gone.php");
    h.history.Back();
    EXPECT_EQ(h.place.Where(), L"a.php:0");
    EXPECT_EQ(h.history.GetIndex(), 0);
    h.history.Forward();
    EXPECT_EQ(h.place.Where(), L"b.php:0");
    EXPECT_EQ(h.history.GetIndex(), 2);

    // Only closed documents behind: the index ends at the first entry, the caret stays.
    h.place.m_aCarets.erase(L"a.php");
    h.place.m_sActive = L"b.php";
    h.history.Back();
    EXPECT_EQ(h.place.Where(), L"b.php:0");
    EXPECT_EQ(h.history.GetIndex(), 0);
}

} // namespace
} // namespace QM::Editor::Test
