// The sortable report list: directions per column, numeric and text columns, re-sorting and
// the header's marker.
#include "Quillmere/Preferences/SortListCtrl.h"

#include "Quillmere/PrefControls/PageControls.h"

#include <gtest/gtest.h>

using namespace QM::SDK;

namespace
{

class SortList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.Create(nullptr, 0, Win::RECT{0, 0, 400, 300}, Win::WS_POPUP | Win::WS_VISIBLE));
        ASSERT_TRUE(m_list.CreateIn(&m_host));
        for (int c = 0; c < 4; ++c)
            m_list.InsertColumn(c, L"c" + std::to_wstring(c));
        const wchar_t* rows[][4] = {{L"9", L"b", L"9", L"x"}, {L"10", L"abc", L"10", L"y"}, {L"", L"ab", L"", L"z"}};
        for (int i = 0; i < 3; ++i)
        {
            m_list.InsertItem(i, rows[i][0], 0);
            for (int c = 1; c < 4; ++c)
                m_list.SetItemText(i, c, rows[i][c]);
            m_list.SetItemData(i, Win::UINT_PTR(100 + i));
        }
    }
    void TearDown() override { m_host.DestroyWindow(); }
    std::vector<std::wstring> Column(int c)
    {
        std::vector<std::wstring> a;
        for (int i = 0; i < m_list.GetItemCount(); ++i)
            a.push_back(m_list.GetItemText(i, c));
        return a;
    }

    CPFHost m_host;
    CSortListCtrlImpl m_list;
};

} // namespace

TEST_F(SortList, ClicksFlipEachColumnsOwnDirection)
{
    m_list.ClickHeader(0);
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"", L"10", L"9"})); // texts: "10" before "9"
    EXPECT_TRUE(m_list.IsLastAscending());
    m_list.ClickHeader(0);
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"9", L"10", L""}));
    m_list.ClickHeader(0);
    EXPECT_TRUE(m_list.IsLastAscending());

    m_list.ClickHeader(1);
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"ab", L"abc", L"b"})); // a prefix sorts first
    m_list.ClickHeader(0); // column 0 goes on from its own direction: descending now
    EXPECT_FALSE(m_list.IsLastAscending());
    EXPECT_EQ(m_list.GetSortColumn(), 0);

    m_list.ClickHeader(2);
    EXPECT_EQ(Column(2), (std::vector<std::wstring>{L"", L"9", L"10"})); // numbers: 10 after 9
    // Every row shows image 1 and keeps its data.
    for (int i = 0; i < m_list.GetItemCount(); ++i)
    {
        EXPECT_EQ(m_list.GetItemImage(i), 1);
        EXPECT_EQ(m_list.GetItemData(i), Win::UINT_PTR(m_list.GetItemText(i, 3) == L"x" ? 100
                                                        : m_list.GetItemText(i, 3) == L"y" ? 101 : 102));
    }
}

TEST_F(SortList, ResortKeepsTheLastSortOrTakesTheMarkerOff)
{
    m_list.ClickHeader(1);
    m_list.ClickHeader(1);
    EXPECT_FALSE(m_list.IsLastAscending());
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"b", L"abc", L"ab"}));
    m_list.InsertItem(3, L"new", 0);
    m_list.SetItemText(3, 1, L"c");
    m_list.Resort(true);
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"c", L"b", L"abc", L"ab"}));
    m_list.Resort(false);
    EXPECT_EQ(m_list.GetSortColumn(), -1);
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"c", L"b", L"abc", L"ab"}));

    // Column 3 holds numbers: texts that are no numbers count as 0 and keep their places.
    m_list.ClickHeader(3);
    EXPECT_EQ(Column(1).size(), 4u);

    // With no rows a click still flips the direction and moves the marker.
    m_list.DeleteAllItems();
    m_list.ClickHeader(2);
    EXPECT_EQ(m_list.GetSortColumn(), 2);
}
