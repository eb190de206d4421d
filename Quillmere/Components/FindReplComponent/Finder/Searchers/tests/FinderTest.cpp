// The finder in the running host, over real documents in real views: find next and previous
// with their passes, wraps and end messages, replace next and previous, and what the user does
// between two commands (a click, typing, a changed option).
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/SDK/IView.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/EditorText.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Finder.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/File.h"

#include <QTest>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <random>

using namespace DocTest;
using namespace QM::Find;

namespace
{

const std::wstring kInitialPoint = L"Initial point of the search has been reached.";
const std::wstring kNotFound = L"Specified text hasn't been found";

using Range = std::pair<int, int>;

// Lines of a PHP file in which no test's find text occurs.
std::string Filler(int nLines, const std::string& sTag)
{
    std::string s;
    for (int i = 0; i < nLines; ++i)
        s += "    $value" + std::to_string(i) + " = compute('" + sTag + "', " + std::to_string(i) + ");\n";
    return s;
}

class FinderInHost : public CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        // Every message box is answered OK and its text kept.
        m_previous = Win::SetDialogResponder(
            [this](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                m_aMessages.push_back(request.sText);
                return Win::SDialogAnswer{Win::IDOK, {}};
            });
        m_pFinder = std::make_unique<CFinder>();
        m_pFinder->Init(&Host());
    }
    void TearDown() override
    {
        m_pFinder.reset();
        Win::SetDialogResponder(m_previous);
        CDocFixture::TearDown();
    }

    // The request of the dialog: the find (and replace) text, the options and the scope.
    void Ask(const std::wstring& sFind, int nFlags, const std::wstring& sReplace = L"-",
             int nScope = kCurrentDocument)
    {
        CFindData* pRequest = m_pFinder->GetFindData();
        pRequest->m_findOptions.m_find.Add(sFind);
        pRequest->m_findOptions.m_replace.Add(sReplace);
        pRequest->m_findOptions.SetFlags(nFlags);
        pRequest->m_scopeData.SetScope(nScope);
    }
    // A document of a few thousand lines with the text in the middle.
    CQuillmereDoc* OpenWith(const std::wstring& sName, const std::string& sMiddle)
    {
        CQuillmereDoc* pDoc = Open(sName, "<?php\n" + Filler(1500, "head") + sMiddle + Filler(1500, "tail"));
        if (pDoc)
            Activate(pDoc);
        return pDoc;
    }
    void Activate(CQuillmereDoc* pDoc)
    {
        static_cast<QM::SDK::IView*>(ViewOf(pDoc))->Activate(false);
        Pump(10);
    }
    // Where the text occurs in the document, in order.
    static std::vector<int> Occurrences(CQuillmereDoc* pDoc, const std::wstring& sWhat)
    {
        std::vector<int> a;
        const std::wstring sText = TextOf(pDoc);
        for (size_t n = sText.find(sWhat); n != std::wstring::npos; n = sText.find(sWhat, n + 1))
            a.push_back(static_cast<int>(n));
        return a;
    }
    static Range Selection(CQuillmereDoc* pDoc)
    {
        Range r;
        EditorText::GetSelection(ViewOf(pDoc)->GetViewEdit(), r.first, r.second);
        return r;
    }
    // The user selects (or puts the caret).
    static void Select(CQuillmereDoc* pDoc, int a, int b)
    {
        EditorText::Select(ViewOf(pDoc)->GetViewEdit(), a, b, false);
        Pump(5);
    }
    // Runs a command; the texts of the message boxes it showed (each answered OK).
    std::vector<std::wstring> Command(void (CFinder::*pfn)())
    {
        m_aMessages.clear();
        (m_pFinder.get()->*pfn)();
        Pump(5);
        return m_aMessages;
    }
    std::vector<std::wstring> FindNext() { return Command(&CFinder::FindNext); }
    std::vector<std::wstring> FindPrevious() { return Command(&CFinder::FindPrevious); }
    std::vector<std::wstring> Replace() { return Command(&CFinder::Replace); }

    std::unique_ptr<CFinder> m_pFinder;
    std::vector<std::wstring> m_aMessages;
    Win::DialogResponder m_previous;
};

using Messages = std::vector<std::wstring>;

} // namespace

TEST_F(FinderInHost, ThreeOccurrencesThenTheInitialPointThenANewPass)
{
    CQuillmereDoc* pDoc =
        OpenWith(L"three.php", "    $x = needle(1);\n    $y = needle(2);\n    $z = needle(3);\n");
    ASSERT_NE(pDoc, nullptr);
    Ask(L"needle", 0);
    const std::vector<int> at = Occurrences(pDoc, L"needle");
    ASSERT_EQ(at.size(), 3u);
    Select(pDoc, 0, 0);
    for (int n : at)
    {
        EXPECT_EQ(FindNext(), Messages{});
        EXPECT_EQ(Selection(pDoc), Range(n, n + 6));
    }
    EXPECT_EQ(FindNext(), Messages{kInitialPoint});
    EXPECT_EQ(Selection(pDoc), Range(at[2], at[2] + 6)) << "the last match stays selected";
    EXPECT_EQ(FindNext(), Messages{});
    EXPECT_EQ(Selection(pDoc), Range(at[0], at[0] + 6)) << "a new pass, from the selection, wraps";
}

TEST_F(FinderInHost, WrapsAndStopsAtAMatchOnTheInitialPoint)
{
    CQuillmereDoc* pDoc = OpenWith(L"wrap.php", "    $a = Needle(1) + needle(2);\n");
    ASSERT_NE(pDoc, nullptr);
    Ask(L"needle", 0);
    const std::vector<int> at = Occurrences(pDoc, L"eedle");
    ASSERT_EQ(at.size(), 2u);
    const int nFirst = at[0] - 1;
    const int nSecond = at[1] - 1;

    // From after the last one: wrapped to the first.
    Select(pDoc, nSecond + 7, nSecond + 7);
    EXPECT_EQ(FindNext(), Messages{});
    EXPECT_EQ(Selection(pDoc), Range(nFirst, nFirst + 6));

    // A match on the initial point is found first, and not again after the wrap.
    Select(pDoc, nSecond, nSecond);
    EXPECT_EQ(FindNext(), Messages{});
    EXPECT_EQ(Selection(pDoc), Range(nSecond, nSecond + 6));
    EXPECT_EQ(FindNext(), Messages{});
    EXPECT_EQ(Selection(pDoc), Range(nFirst, nFirst + 6));
    EXPECT_EQ(FindNext(), Messages{kInitialPoint});

    // Match case finds only the second; nothing at all says so.
    Ask(L"Needle", kMatchCase);
    Select(pDoc, 0, 0);
    EXPECT_EQ(FindNext(), Messages{});
    EXPECT_EQ(Selection(pDoc), Range(nFirst, nFirst + 6));
    EXPECT_EQ(FindNext(), Messages{kInitialPoint});
    Ask(L"haystack", 0);
    EXPECT_EQ(FindNext(), Messages{kNotFound});
}

TEST_F(FinderInHost, FindPreviousRows)
{
    struct SRow
    {
        std::string sMiddle;
        std::wstring sFind;
        int nSelFrom, nSelTo; // in the middle text
        int nFrom, nTo;       // expected, in the middle text
    };
    const SRow rows[] = {
        {"abab\n", L"ab", 2, 4, 0, 2},
        {"aaa\n", L"aa", 1, 3, 0, 2},
        {"x ab x ab\n", L"ab", 2, 2, 7, 9}, // from before the first: wraps to the last
    };
    int nFile = 0;
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.sMiddle);
        CQuillmereDoc* pDoc = OpenWith(L"prev" + std::to_wstring(++nFile) + L".php", row.sMiddle);
        ASSERT_NE(pDoc, nullptr);
        const int nBase = Occurrences(pDoc, std::wstring(row.sMiddle.begin(), row.sMiddle.end()))[0];
        Ask(row.sFind, 0);
        Select(pDoc, nBase + row.nSelFrom, nBase + row.nSelTo);
        EXPECT_EQ(FindPrevious(), Messages{});
        EXPECT_EQ(Selection(pDoc), Range(nBase + row.nFrom, nBase + row.nTo));
        EXPECT_NE(m_pFinder->GetFindData()->m_findOptions.m_nFlags & kSearchUp, 0);
    }
}

TEST_F(FinderInHost, ReplaceFooByBarWithThreeCommands)
{
    CQuillmereDoc* pDoc = OpenWith(L"foo.php", "    // foo foo\n");
    ASSERT_NE(pDoc, nullptr);
    Ask(L"foo", 0, L"bar");
    const int nLine = Occurrences(pDoc, L"// foo foo")[0];
    Select(pDoc, nLine, nLine);
    EXPECT_EQ(Replace(), Messages{});
    EXPECT_EQ(Occurrences(pDoc, L"// foo foo"), std::vector<int>{nLine})
        << "an empty selection replaces nothing";
    EXPECT_EQ(Selection(pDoc), Range(nLine + 3, nLine + 6));
    EXPECT_EQ(Replace(), Messages{});
    EXPECT_EQ(Occurrences(pDoc, L"// bar foo"), std::vector<int>{nLine});
    EXPECT_EQ(Selection(pDoc), Range(nLine + 7, nLine + 10));
    Replace();
    EXPECT_EQ(Occurrences(pDoc, L"// bar bar"), std::vector<int>{nLine});
    EXPECT_TRUE(Occurrences(pDoc, L"foo").empty());
}

TEST_F(FinderInHost, AHandMadeSelectionIsReplacedOnlyWhenItIsTheFindTextExactly)
{
    CQuillmereDoc* pDoc = OpenWith(L"exact.php", "    // FOO foo\n");
    ASSERT_NE(pDoc, nullptr);
    Ask(L"foo", 0, L"bar");
    const int nLine = Occurrences(pDoc, L"// FOO foo")[0];
    Select(pDoc, nLine + 3, nLine + 6);
    EXPECT_EQ(Replace(), Messages{});
    EXPECT_EQ(Occurrences(pDoc, L"// FOO foo"), std::vector<int>{nLine}) << "'FOO' is not 'foo'";
    EXPECT_EQ(Selection(pDoc), Range(nLine + 7, nLine + 10)) << "the command only searched";
    // The same selection made by hand when it is the text: replaced.
    Ask(L"FOO", kMatchCase, L"bar");
    Select(pDoc, nLine + 3, nLine + 6);
    Replace();
    EXPECT_EQ(Occurrences(pDoc, L"// bar foo"), std::vector<int>{nLine});

    // Typing over the selected match leaves no selection: the pass goes on, and the next
    // replace puts nothing in at the caret.
    Ask(L"foo", 0, L"bar");
    Select(pDoc, nLine, nLine);
    Replace();
    ASSERT_EQ(Selection(pDoc), Range(nLine + 7, nLine + 10));
    Type(ViewOf(pDoc), "x");
    Pump();
    ASSERT_EQ(Occurrences(pDoc, L"// bar x\n"), std::vector<int>{nLine});
    Replace();
    EXPECT_EQ(Occurrences(pDoc, L"// bar x\n"), std::vector<int>{nLine});
}

TEST_F(FinderInHost, ExpressionsReplaceWithTheirGroups)
{
    CQuillmereDoc* pDoc = OpenWith(L"groups.php", "    // key=value and hello zz7\n");
    ASSERT_NE(pDoc, nullptr);
    const int nLine = Occurrences(pDoc, L"// key=value")[0];

    Ask(L"(\\w+)=(\\w+)", kRegularExpressions, L"$2=$1");
    Select(pDoc, nLine + 3, nLine + 12);
    Replace();
    EXPECT_EQ(Occurrences(pDoc, L"// value=key and"), std::vector<int>{nLine});

    // A selection the expression does not match is put back as it is; the search goes on.
    Ask(L"zz\\d", kRegularExpressions, L"N");
    const int nHello = Occurrences(pDoc, L"hello")[0];
    Select(pDoc, nHello, nHello + 5);
    EXPECT_EQ(Replace(), Messages{});
    EXPECT_EQ(Occurrences(pDoc, L"hello zz7"), std::vector<int>{nHello});
    EXPECT_EQ(Selection(pDoc), Range(nHello + 6, nHello + 9));
    // Now the match is replaced.
    Replace();
    EXPECT_EQ(Occurrences(pDoc, L"hello N\n"), std::vector<int>{nHello});
}

TEST_F(FinderInHost, ABadExpressionIsReportedAndReplaceLeavesTheSelection)
{
    CQuillmereDoc* pDoc = OpenWith(L"bad.php", "    // a(b here\n");
    ASSERT_NE(pDoc, nullptr);
    const int nAt = Occurrences(pDoc, L"a(b")[0];
    Ask(L"a(b", kRegularExpressions, L"X");
    Select(pDoc, nAt, nAt + 3);
    const Messages aSaid = Replace();
    ASSERT_EQ(aSaid.size(), 1u);
    EXPECT_NE(aSaid[0].find(L"regular expression is not valid"), std::wstring::npos) << Win::ToUtf8(aSaid[0]);
    EXPECT_NE(aSaid[0].find(L"3"), std::wstring::npos) << "the position in the expression";
    EXPECT_EQ(Selection(pDoc), Range(nAt, nAt + 3));
    EXPECT_EQ(Occurrences(pDoc, L"a(b here"), std::vector<int>{nAt});
    EXPECT_EQ(FindNext().size(), 1u);
}

TEST_F(FinderInHost, WhatTheUserDoesBetweenTwoCommands)
{
    CQuillmereDoc* pDoc = OpenWith(L"between.php", "    f(needle); g(needle); h(needle);\n");
    ASSERT_NE(pDoc, nullptr);
    Ask(L"needle", 0);
    std::vector<int> at = Occurrences(pDoc, L"needle");
    ASSERT_EQ(at.size(), 3u);

    // Two commands continue one pass; an unchanged flags word ends nothing.
    Select(pDoc, at[1], at[1]);
    FindNext();
    m_pFinder->GetFindData()->m_findOptions.SetFlags(m_pFinder->GetFindData()->m_findOptions.m_nFlags);
    FindNext();
    FindNext();
    EXPECT_EQ(Selection(pDoc), Range(at[0], at[0] + 6));
    EXPECT_EQ(FindNext(), Messages{kInitialPoint}) << "the pass began at the second";

    // A click starts a new pass where the caret now is.
    Select(pDoc, at[0], at[0] + 6);
    FindNext();
    ASSERT_EQ(Selection(pDoc), Range(at[1], at[1] + 6));
    QWidget* pWidget = ViewOf(pDoc)->GetWidget();
    QTest::mouseClick(pWidget, Qt::LeftButton, Qt::NoModifier,
                      QPoint(pWidget->width() / 2, pWidget->height() / 3));
    Pump();
    const int nCaret = Selection(pDoc).second;
    ASSERT_EQ(Selection(pDoc).first, nCaret);
    const auto next = std::find_if(at.begin(), at.end(), [&](int n) { return n >= nCaret; });
    FindNext();
    const int nExpected = next == at.end() ? at[0] : *next;
    EXPECT_EQ(Selection(pDoc), Range(nExpected, nExpected + 6));
    EXPECT_EQ(FindNext(), Messages{});
    EXPECT_EQ(FindNext(), Messages{});
    EXPECT_EQ(FindNext(), Messages{kInitialPoint}) << "three matches in the new pass, then its end";

    // Typing over the match changes the text only: the pass goes on in the present text.
    Select(pDoc, at[0], at[0] + 6);
    FindNext();
    ASSERT_EQ(Selection(pDoc), Range(at[1], at[1] + 6));
    Type(ViewOf(pDoc), "pin");
    Pump();
    at = Occurrences(pDoc, L"needle");
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(FindNext(), Messages{});
    EXPECT_EQ(Selection(pDoc), Range(at[1], at[1] + 6)) << "found where it is now";
    // A changed option starts a new pass.
    Ask(L"needle", kWholeWords);
    EXPECT_EQ(FindNext(), Messages{});
    EXPECT_EQ(Selection(pDoc), Range(at[0], at[0] + 6));
    EXPECT_EQ(FindNext(), Messages{});
    EXPECT_EQ(FindNext(), Messages{kInitialPoint});
}

TEST_F(FinderInHost, FindNextAfterFindPreviousClearsTheUpFlagAndStartsFromTheSelectionsEnd)
{
    CQuillmereDoc* pDoc = OpenWith(L"updown.php", "    f(needle); g(needle); h(needle);\n");
    ASSERT_NE(pDoc, nullptr);
    Ask(L"needle", 0);
    const std::vector<int> at = Occurrences(pDoc, L"needle");
    Select(pDoc, at[2], at[2]);
    FindPrevious();
    EXPECT_EQ(Selection(pDoc), Range(at[1], at[1] + 6));
    FindNext();
    EXPECT_EQ(m_pFinder->GetFindData()->m_findOptions.m_nFlags & kSearchUp, 0);
    EXPECT_EQ(Selection(pDoc), Range(at[2], at[2] + 6));
    // Find again keeps the direction the flags hold.
    m_pFinder->FindAgain();
    EXPECT_EQ(Selection(pDoc), Range(at[0], at[0] + 6));
    FindPrevious();
    m_pFinder->FindAgain();
    EXPECT_EQ(Selection(pDoc), Range(at[1], at[1] + 6));
    // Replace previous: replaces the selected match, then finds backwards.
    Ask(L"needle", kSearchUp, L"pin");
    Select(pDoc, at[2], at[2] + 6);
    Replace();
    EXPECT_EQ(Occurrences(pDoc, L"needle").size(), 2u);
    EXPECT_EQ(Selection(pDoc), Range(at[1], at[1] + 6));
}

TEST_F(FinderInHost, AllOpenDocumentsAreSearchedOneAfterTheOther)
{
    CQuillmereDoc* pFirst = OpenWith(L"one.php", "    one(needle);\n");
    CQuillmereDoc* pSecond = OpenWith(L"two.php", "    two(needle);\n");
    ASSERT_TRUE(pFirst && pSecond);
    Ask(L"needle", 0, L"-", kOpenDocuments);
    const int nFirst = Occurrences(pFirst, L"needle")[0];
    const int nSecond = Occurrences(pSecond, L"needle")[0];
    std::vector<CQuillmereDoc*> aFound;
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(FindNext(), Messages{});
        if (Selection(pFirst) == Range(nFirst, nFirst + 6) &&
            !std::count(aFound.begin(), aFound.end(), pFirst))
            aFound.push_back(pFirst);
        else if (Selection(pSecond) == Range(nSecond, nSecond + 6))
            aFound.push_back(pSecond);
    }
    EXPECT_EQ(aFound.size(), 2u) << "each document's occurrence, in turn";
    EXPECT_EQ(FindNext(), Messages{kInitialPoint});
}

TEST_F(FinderInHost, WithNoDocumentOpenEveryCommandEndsWithItsMessage)
{
    Ask(L"needle", 0, L"pin");
    EXPECT_EQ(FindNext(), Messages{kNotFound});
    EXPECT_EQ(FindPrevious(), Messages{kNotFound});
    EXPECT_EQ(Replace(), Messages{kNotFound});
    Ask(L"(", kRegularExpressions, L"pin");
    EXPECT_EQ(Replace(), Messages{kNotFound}) << "nothing was searched, so nothing is wrong yet";
}

TEST_F(FinderInHost, TheFinderSavesItsHistoriesWhenItGoes)
{
    Ask(L"remembered text", kWholeWords);
    m_pFinder.reset();
    const std::string sXml = Win::ReadWholeFile(Host().GetDataFolder() + L"find.xml");
    EXPECT_NE(sXml.find("remembered text"), std::string::npos);
    EXPECT_THROW(CFinder().Init(nullptr), QM::Base::CAccessViolation);
}

TEST_F(FinderInHost, TheHistoriesAreReadAtTheFirstUseAndAFinderNeverUsedLeavesTheFile)
{
    Ask(L"remembered text", kWholeWords);
    m_pFinder.reset();
    const std::wstring sPath = Host().GetDataFolder() + L"find.xml";
    // A comment the finder's own writing would not keep shows whether the file was written again.
    const std::string sKept = Win::ReadWholeFile(sPath) + "<!-- kept -->\r\n";
    Win::WriteWholeFile(sPath, sKept);
    {
        CFinder unused;
        unused.Init(&Host());
        EXPECT_FALSE(unused.IsRequestRead());
    }
    EXPECT_EQ(Win::ReadWholeFile(sPath), sKept) << "a finder nobody asked leaves the histories as they were";

    CFinder finder;
    finder.Init(&Host());
    EXPECT_FALSE(finder.IsRequestRead());
    // What the file holds when the request is first wanted is what the request holds.
    std::string sLater = sKept;
    sLater.replace(sLater.find("remembered text"), 15, "text of later");
    Win::WriteWholeFile(sPath, sLater);
    CFindData* pRequest = finder.GetFindData();
    EXPECT_TRUE(finder.IsRequestRead());
    EXPECT_EQ(pRequest->m_findOptions.GetFindHistory().GetFirst(), L"text of later");
    EXPECT_NE(pRequest->m_findOptions.m_nFlags & kWholeWords, 0);
    EXPECT_EQ(finder.GetFindData(), pRequest);
    pRequest->m_findOptions.m_find.Add(L"newest text");
    EXPECT_EQ(finder.GetFindData()->m_findOptions.GetFindHistory().GetFirst(), L"newest text")
        << "a second call reads nothing again";
}

TEST_F(FinderInHost, AFinderUsedWritesItsHistoriesBackWithTheOnesItRead)
{
    Ask(L"older text", 0);
    m_pFinder.reset();
    const std::wstring sPath = Host().GetDataFolder() + L"find.xml";
    {
        CFinder finder;
        finder.Init(&Host());
        finder.GetFindData()->m_findOptions.m_find.Add(L"newer text");
    }
    const std::string sXml = Win::ReadWholeFile(sPath);
    const size_t nNewer = sXml.find("newer text");
    const size_t nOlder = sXml.find("older text");
    ASSERT_NE(nNewer, std::string::npos);
    ASSERT_NE(nOlder, std::string::npos);
    EXPECT_LT(nNewer, nOlder) << "the newest entry first, the one read from the file after it";
}

namespace
{

// What find next, find previous and a click do to the selection and the pass, over the list
// of occurrences of a six-character text.
struct SPassModel
{
    std::vector<int> at;
    int nLength = 0;
    Range sel{0, 0};
    bool bStarted = false;
    bool bUp = false;
    bool bWrapped = false;
    int nInitial = 0;
    int nTotal = 0;

    bool Past(int p) const { return bWrapped && (bUp ? p <= nInitial : p >= nInitial); }
    std::optional<int> Find(int nPos) const
    {
        if (!bUp)
        {
            const auto it = std::lower_bound(at.begin(), at.end(), nPos);
            return it == at.end() ? std::nullopt : std::optional<int>(*it);
        }
        std::optional<int> last;
        for (int n : at)
            if (n + 6 <= std::min(nLength, nPos + 1))
                last = n;
        return last;
    }
    Messages Step(bool bUpward)
    {
        if (!bStarted || bUpward != bUp)
        {
            bStarted = true;
            bUp = bUpward;
            bWrapped = false;
            nTotal = 0;
            nInitial = bUp ? sel.first : sel.second;
        }
        int nPos = bUp ? sel.first : sel.second;
        for (;;)
        {
            if (Past(nPos))
            {
                bStarted = false;
                return {nTotal ? kInitialPoint : kNotFound};
            }
            const std::optional<int> m = Find(nPos);
            if (!m)
            {
                nPos = bWrapped ? nInitial : (bUp ? nLength : 0);
                bWrapped = true;
                continue;
            }
            const int p = bUp ? *m + 6 : *m;
            if (Past(p))
            {
                nPos = p;
                continue;
            }
            sel = {*m, *m + 6};
            ++nTotal;
            return {};
        }
    }
    void Click(int n)
    {
        sel = {n, n};
        bStarted = false;
    }
};

} // namespace

TEST_F(FinderInHost, RandomCommandsAndClicksFollowThePassModel)
{
    std::mt19937 random(89);
    std::string sMiddle;
    for (int i = 0; i < 40; ++i)
    {
        sMiddle += "    call(";
        for (int k = 0, n = static_cast<int>(random() % 3); k < n; ++k)
            sMiddle += random() % 2 ? "needle, " : "$x, needle";
        sMiddle += ");\n";
    }
    CQuillmereDoc* pDoc = OpenWith(L"random.php", sMiddle);
    ASSERT_NE(pDoc, nullptr);
    Ask(L"needle", 0);
    SPassModel model;
    model.at = Occurrences(pDoc, L"needle");
    model.nLength = static_cast<int>(TextOf(pDoc).size());
    ASSERT_GT(model.at.size(), 5u);
    const int nFrom = model.at.front() - 200;
    const int nTo = model.at.back() + 200;
    Select(pDoc, 0, 0);
    for (int nStep = 0; nStep < 80; ++nStep)
    {
        SCOPED_TRACE("step " + std::to_string(nStep));
        const unsigned nWhat = random() % 10;
        if (nWhat < 2)
        {
            int n = nFrom + static_cast<int>(random() % static_cast<unsigned>(nTo - nFrom));
            if (Selection(pDoc) == Range(n, n))
                ++n;
            Select(pDoc, n, n);
            model.Click(n);
            continue;
        }
        const bool bUp = nWhat >= 6;
        const Messages expected = model.Step(bUp);
        EXPECT_EQ(bUp ? FindPrevious() : FindNext(), expected);
        ASSERT_EQ(Selection(pDoc), model.sel);
    }
}
