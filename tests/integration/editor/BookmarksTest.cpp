// Bookmarks: toggling, named numbers, the next/previous order, shifting with
// edits of the document they belong to, and the stored list.

#include "Editor/Components/Editor/Bookmarks/Bookmark.h"
#include "Editor/Components/Editor/Bookmarks/BookmarkManager.h"
#include "Editor/DocBufferNew.h"
#include "Quillmere/Settings/tests/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using QM::Editor::CBookmark;
using QM::Editor::CBookmarkManager;
using QM::Editor::CDocBufferNew;
using QM::Editor::CTextIterator;

namespace
{

using TMark = std::pair<std::wstring, int>;

std::vector<TMark> Marks(const CBookmarkManager& manager)
{
    std::vector<TMark> a;
    for (const CBookmark* p : manager.GetBookmarks())
        a.emplace_back(p->GetFile(), p->GetLine());
    return a;
}

std::wstring Lines(int nCount)
{
    std::wstring s;
    for (int i = 0; i < nCount; ++i)
        s += (i ? L"\n" : L"") + (L"line " + std::to_wstring(i));
    return s;
}

void Delete(CDocBufferNew& buffer, int nFromX, int nFromY, int nToX, int nToY)
{
    CTextIterator from = buffer.Begin();
    from.SetPos(nFromX, nFromY);
    CTextIterator to = buffer.Begin();
    to.SetPos(nToX, nToY);
    buffer.DeleteText(from, to);
}

void Insert(CDocBufferNew& buffer, int nX, int nY, const std::wstring& sText)
{
    CTextIterator at = buffer.Begin();
    at.SetPos(nX, nY);
    buffer.InsertText(at, sText);
}

} // namespace

TEST(BookmarkToggle, PlainAndNamedBookmarksShareALine)
{
    CBookmarkManager manager;
    std::vector<std::wstring> aAdded, aRemoved;
    manager.sigBookmarkAdded.connect([&](CBookmark* p) { aAdded.push_back(p->GetName()); });
    manager.sigBookmarkRemoved.connect([&](CBookmark* p) { aRemoved.push_back(p->GetName()); });

    manager.ToggleBookmarkAt(L"a.php", 3);
    manager.ToggleBookmarkAt(L"a.php", 3);
    EXPECT_FALSE(manager.HasAny());
    manager.ToggleBookmarkAt(L"", 3); // a document without a name has no bookmarks
    EXPECT_FALSE(manager.HasAny());

    manager.ToggleBookmarkAt(L"a.php", 5);
    manager.ToggleNamedBookmarkAt(L"a.php", 5, 2); // replaces the plain one of the line
    ASSERT_EQ(Marks(manager), (std::vector<TMark>{{L"a.php", 5}}));
    EXPECT_EQ(manager.FindNamed(2), manager.GetBookmarks()[0]);
    manager.ToggleBookmarkAt(L"a.php", 5); // the plain toggle takes the named one away
    EXPECT_FALSE(manager.HasNamed(2));
    EXPECT_EQ(aAdded, (std::vector<std::wstring>{L"Bookmark1", L"Bookmark2", L"Bookmark3"}));
    EXPECT_EQ(aRemoved, (std::vector<std::wstring>{L"Bookmark1", L"Bookmark2", L"Bookmark3"}));
}

TEST(BookmarkToggle, AUsedNumberMovesOnlyWhenTheUserSaysYes)
{
    CBookmarkManager manager;
    std::vector<std::wstring> aQuestions;
    bool bAnswer = false;
    manager.SetAsk(
        [&](const std::wstring& s)
        {
            aQuestions.push_back(s);
            return bAnswer;
        });
    manager.ToggleNamedBookmarkAt(L"/w/b.php", 8, 3);
    manager.ToggleBookmarkAt(L"/w/a.php", 1);

    manager.ToggleNamedBookmarkAt(L"/w/a.php", 1, 3);
    ASSERT_EQ(aQuestions.size(), 1u);
    EXPECT_EQ(aQuestions[0], L"This bookmark already exists in\r\n file - /w/b.php\r\n line - 9\r\n\r\n"
                             L"Do you want to replace it?");
    EXPECT_EQ(Marks(manager), (std::vector<TMark>{{L"/w/a.php", 1}, {L"/w/b.php", 8}}));
    EXPECT_EQ(manager.FindNamed(3)->GetFile(), L"/w/b.php");

    bAnswer = true;
    manager.ToggleNamedBookmarkAt(L"/w/a.php", 1, 3);
    EXPECT_EQ(Marks(manager), (std::vector<TMark>{{L"/w/a.php", 1}}));
    EXPECT_EQ(manager.FindNamed(3)->GetFile(), L"/w/a.php");
    manager.ToggleNamedBookmarkAt(L"/w/a.php", 1, 3); // toggled off on its own line, no question
    EXPECT_FALSE(manager.HasAny());
    EXPECT_EQ(aQuestions.size(), 2u);
}

TEST(BookmarkWalk, NextAndPreviousRunThroughAllFilesAndWrap)
{
    CBookmarkManager manager;
    manager.ToggleBookmarkAt(L"b.php", 1);
    manager.ToggleBookmarkAt(L"a.php", 10);
    manager.ToggleBookmarkAt(L"a.php", 3);
    manager.ToggleBookmarkAt(L"B.php", 7); // ordinal order: upper case first
    ASSERT_EQ(Marks(manager),
              (std::vector<TMark>{{L"B.php", 7}, {L"a.php", 3}, {L"a.php", 10}, {L"b.php", 1}}));

    const struct
    {
        const wchar_t* pszFile;
        int nLine;
        bool bForward;
        TMark expected;
    } aCases[] = {
        {L"a.php", 10, true, {L"b.php", 1}},  // not its own neighbour
        {L"b.php", 1, true, {L"B.php", 7}},   // wraps to the first
        {L"a.php", 3, false, {L"B.php", 7}},  //
        {L"B.php", 7, false, {L"b.php", 1}},  // wraps to the last
        {L"a.php", 5, true, {L"a.php", 10}},  // between two bookmarks
        {L"a.php", 5, false, {L"a.php", 3}},  //
        {L"c.php", 0, true, {L"B.php", 7}},   // a file without bookmarks: first
        {L"c.php", 99, false, {L"b.php", 1}}, // ... and last, whatever the file order
        {L"0.php", 0, false, {L"b.php", 1}},  //
    };
    for (const auto& c : aCases)
    {
        const CBookmark* p = manager.FindNeighbour(c.pszFile, c.nLine, c.bForward);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(TMark(p->GetFile(), p->GetLine()), c.expected) << c.nLine << c.bForward;
    }
    CBookmarkManager empty;
    EXPECT_EQ(empty.FindNeighbour(L"a.php", 0, true), nullptr);
}

TEST(BookmarkShift, EditsMoveOnlyTheBookmarksOfTheEditedDocumentOnce)
{
    CBookmarkManager manager;
    CDocBufferNew a(Lines(20)), b(Lines(20));
    std::wstring sPathA = L"/w/a.php";
    // Two views of a.php each ask for it to be followed.
    manager.FollowBuffer(&a, [&] { return sPathA; });
    manager.FollowBuffer(&a, [&] { return sPathA; });
    manager.FollowBuffer(&b, [] { return std::wstring(L"/w/b.php"); });
    for (int n : {4, 5, 6, 7, 9})
    {
        manager.ToggleBookmarkAt(L"/w/a.php", n);
        manager.ToggleBookmarkAt(L"/w/b.php", n);
    }

    // From line 4 column 2 to line 7 column 0 in a.
    Delete(a, 2, 4, 0, 7);
    EXPECT_EQ(Marks(manager), (std::vector<TMark>{{L"/w/a.php", 4},
                                                  {L"/w/a.php", 6},
                                                  {L"/w/b.php", 4},
                                                  {L"/w/b.php", 5},
                                                  {L"/w/b.php", 6},
                                                  {L"/w/b.php", 7},
                                                  {L"/w/b.php", 9}}));

    // Enter at the end of line 5 of b, which is not the document anyone looks at.
    Insert(b, b.Begin().GetLineLength(5), 5, L"\n");
    // Two lines pasted at the start of line 4 of a: the bookmark of line 4 stays.
    Insert(a, 0, 4, L"x\ny\n");
    EXPECT_EQ(Marks(manager), (std::vector<TMark>{{L"/w/a.php", 4},
                                                  {L"/w/a.php", 8},
                                                  {L"/w/b.php", 4},
                                                  {L"/w/b.php", 5},
                                                  {L"/w/b.php", 7},
                                                  {L"/w/b.php", 8},
                                                  {L"/w/b.php", 10}}));

    // Edits within one line move nothing; nor does anything while a formatter runs.
    Insert(a, 0, 4, L"abc");
    manager.SetFormatting(true);
    Insert(a, 0, 0, L"\n\n");
    manager.SetFormatting(false);
    EXPECT_EQ(manager.GetBookmarks()[1]->GetLine(), 8);

    // After the formatter the document is shorter: what lies beyond its end goes.
    manager.DropBeyond(L"/w/a.php", 5);
    EXPECT_EQ(Marks(manager).front(), TMark(L"/w/a.php", 4));
    EXPECT_EQ(Marks(manager).size(), 6u);
}

TEST(BookmarkShift, ABufferGoneIsNoLongerFollowed)
{
    CBookmarkManager manager;
    manager.ToggleBookmarkAt(L"a.php", 3);
    {
        CDocBufferNew a(Lines(5));
        manager.FollowBuffer(&a, [] { return std::wstring(L"a.php"); });
        Insert(a, 0, 0, L"\n");
    }
    EXPECT_EQ(manager.GetBookmarks()[0]->GetLine(), 4);
    // A new buffer, possibly at the same address, is followed anew.
    CDocBufferNew again(Lines(5));
    manager.FollowBuffer(&again, [] { return std::wstring(L"a.php"); });
    Insert(again, 0, 0, L"\n");
    EXPECT_EQ(manager.GetBookmarks()[0]->GetLine(), 5);
}

TEST(BookmarkClear, ClearsOneFileAndReadsTheMarkedText)
{
    CBookmarkManager manager;
    for (const wchar_t* psz : {L"a.php", L"b.php", L"c.php"})
        for (int n : {0, 2})
            manager.ToggleBookmarkAt(psz, n);
    manager.ClearFile(L"a.php"); // the first entries of the list
    manager.ClearFile(L"c.php");
    EXPECT_EQ(Marks(manager), (std::vector<TMark>{{L"b.php", 0}, {L"b.php", 2}}));

    CDocBufferNew b(L"first\nsecond\nthird");
    CBookmark* p = manager.GetBookmarks()[1];
    EXPECT_EQ(p->GetText(nullptr), L""); // never read, file not open
    EXPECT_EQ(p->GetText(&b), L"third");
    Delete(b, 0, 1, 5, 2);
    EXPECT_EQ(p->GetText(&b), L"third"); // the line is gone: the last text read stays
}

class BookmarkStore : public SettingsTest::CSettingsTest
{
};

TEST_F(BookmarkStore, ChangesAreStoredAtOnceAndComeBackAfterARestart)
{
    auto pStore = MakeStore();
    {
        CBookmarkManager manager;
        manager.Load(pStore.get());
        manager.ToggleBookmarkAt(L"/w/b.php", 4);
        manager.ToggleNamedBookmarkAt(L"/w/a.php", 2, 7);
        manager.ToggleBookmarkAt(L"/w/\u0434.php", 0);
        manager.Rename(manager.GetBookmarks()[1], L"Entry point");
        EXPECT_EQ(pStore->ReadString(L"Bookmarks", L"Count"), L"3");
        EXPECT_EQ(pStore->ReadString(L"Bookmarks\\0", L"File"), L"/w/a.php");
        EXPECT_EQ(pStore->ReadString(L"Bookmarks\\0", L"ID"), L"7");
        EXPECT_EQ(pStore->ReadString(L"Bookmarks\\1", L"Name"), L"Entry point");
        EXPECT_EQ(pStore->ReadString(L"Bookmarks\\1", L"ID"), L"-1");
        // Left without an orderly shut-down: what was stored is what comes back.
    }
    pStore.reset();
    auto pAgain = MakeStore();
    CBookmarkManager manager;
    manager.Load(pAgain.get());
    ASSERT_EQ(Marks(manager),
              (std::vector<TMark>{{L"/w/a.php", 2}, {L"/w/b.php", 4}, {L"/w/\u0434.php", 0}}));
    EXPECT_EQ(manager.GetBookmarks()[0]->GetName(), L"Bookmark2");
    EXPECT_EQ(manager.GetBookmarks()[1]->GetName(), L"Entry point");
    EXPECT_EQ(manager.FindNamed(7), manager.GetBookmarks()[0]);
    EXPECT_EQ(manager.GetBookmarks()[2]->GetNumber(), -1);
    manager.ToggleBookmarkAt(L"/w/a.php", 9);
    EXPECT_EQ(manager.GetBookmarks()[1]->GetName(), L"Bookmark4");
}

TEST_F(BookmarkStore, StoredCountIsBoundedByTheKeysThatExist)
{
    auto pStore = MakeStore();
    const struct
    {
        const wchar_t* pszCount;
        std::size_t nExpected;
    } aCases[] = {{L"2", 2}, {L"1000000000", 2}, {L"", 0}, {L"x", 0}, {L" 1z", 1}, {L"-5", 0}};
    for (int i = 0; i < 2; ++i)
    {
        const std::wstring sKey = L"Bookmarks\\" + std::to_wstring(i);
        pStore->CreateKey(sKey);
        pStore->WriteString(sKey, L"File", L"f.php");
        pStore->WriteString(sKey, L"Line", std::to_wstring(i));
        pStore->WriteString(sKey, L"ID", L"-1");
        pStore->WriteString(sKey, L"Name", L"n");
    }
    for (const auto& c : aCases)
    {
        pStore->WriteString(L"Bookmarks", L"Count", c.pszCount);
        CBookmarkManager manager;
        manager.Load(pStore.get());
        EXPECT_EQ(manager.GetBookmarks().size(), c.nExpected) << Win::ToUtf8(c.pszCount);
    }
}
