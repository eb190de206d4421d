// The bracket parsers over labelled region streams: the pairs they find, what they store in the
// keeper after whole and partial passes, and the plug-in parser of AddBracketParser.
#include "Synx/Components/Semantic/tests/SemanticHarness.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/Semantic/BracketSemanticParser.h"

#include <gtest/gtest.h>

#include <random>

using namespace SemanticHarness;

namespace
{

class BracketParserTest : public ::testing::Test
{
protected:
    CDefRegions m_regions;
    std::map<std::wstring, ISynRegion*> m_kinds = [this]
    {
        auto kinds = MarkupKinds(m_regions);
        kinds[L"o"] = m_regions.m_pPhp->m_pBase->m_pOpenBracket;
        kinds[L"c"] = m_regions.m_pPhp->m_pBase->m_pCloseBracket;
        return kinds;
    }();

    // The tree a whole pass stores for the text.
    std::wstring Stored(const std::shared_ptr<CBracketSemanticParser>& pParser, const std::wstring& sMarked)
    {
        CSemanticHarness h;
        h.Add(pParser);
        h.Init();
        h.SetText(Mark(sMarked, m_kinds));
        h.Pass(SChangedRange(), {pParser.get()});
        CBracketTree tree;
        h.Keeper().GetBracketTree(pParser->GetLanguage(), tree);
        return DumpBrackets(tree);
    }
    std::shared_ptr<CBracketSemanticParser> Php() { return std::make_shared<CPhpBracketSemanticParser>(&m_regions, L"PHP"); }
    std::shared_ptr<CBracketSemanticParser> Markup(bool bHtml)
    {
        return std::make_shared<CXmlBracketSemanticParser>(&m_regions, bHtml ? L"HTML" : L"XML", bHtml);
    }
};

TEST_F(BracketParserTest, PairsOfBracketsAndTags)
{
    struct SCase
    {
        const char* szWhat;
        bool bMarkup;
        bool bHtml;
        const wchar_t* szMarked;
        const wchar_t* szTree;
    } aCases[] = {
        {"( [ ): the square pair stays open inside", false, false, L"[o:(] [o:\\[] [c:)]",
         L"0:0..0:1 0:4..0:5 closed\n  0:2..0:3 - open\n"},
        {"{ ( }: the round pair stays open inside", false, false, L"[o:{] [o:(] [c:}]",
         L"0:0..0:1 0:4..0:5 closed\n  0:2..0:3 - open\n"},
        {"( { ): the closer is blocked by the curly bracket", false, false, L"[o:(] [o:{] [c:)]",
         L"0:0..0:1 - open\n  0:2..0:3 - open\n    0:4..0:5 0:4..0:5 open\n"},
        {"a closer first has no opener", false, false, L"[c:)] [o:(][c:)]",
         L"- 0:0..0:1 open\n0:2..0:3 0:3..0:4 closed\n"},
        {"a bracket at the very start pairs", false, false, L"[o:(]a[c:)]", L"0:0..0:1 0:2..0:3 closed\n"},
        {"HTML: two li left open inside ul", true, true,
         L"[lt:<][n:ul][gt:>][lt:<][n:li][gt:>]a[lt:<][n:li][gt:>]b[et:</][tn:ul][etc:>]",
         L"0:0..0:4 0:14..0:19 closed\n  0:4..0:8 - open\n    0:9..0:13 - open\n"},
        {"HTML: a void br gives its content to p", true, true,
         L"[lt:<][n:p][gt:>][lt:<][n:br][gt:>][lt:<][n:i][gt:>]x[et:</][tn:i][etc:>][et:</][tn:p][etc:>]",
         L"0:0..0:3 0:15..0:19 closed\n  0:7..0:10 0:11..0:15 closed\n"},
        {"HTML: <BR> is void and </P> closes <p>", true, true,
         L"[lt:<][n:p][gt:>][lt:<][n:BR][gt:>]x[et:</][tn:P][etc:>]", L"0:0..0:3 0:8..0:12 closed\n"},
        {"XML: b stays open inside a", true, false,
         L"[lt:<][n:a][gt:>][lt:<][n:b][gt:>][et:</][tn:a][etc:>]",
         L"0:0..0:3 0:6..0:10 closed\n  0:3..0:6 - open\n"},
        {"an end tag without its start tag", true, true, L"[et:</][tn:x][etc:>]", L"0:3..0:3 0:0..0:4 open\n"},
        {"<a/> leaves nothing", true, false, L"[lt:<][n:a][sc:/>]", L""},
        {"a start tag whose > does not follow its name", true, false, L"[lt:<][n:a] x[gt:>][et:</][tn:a][etc:>]",
         L"0:0..0:2 0:5..0:9 closed\n"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        EXPECT_EQ(Stored(c.bMarkup ? Markup(c.bHtml) : Php(), c.szMarked), c.szTree);
    }
}

TEST_F(BracketParserTest, OnlyEditsThatCanChangeThePairsStartAPass)
{
    struct SCase
    {
        SChangedRange change;
        bool bScript;
        bool bMarkup;
    } aCases[] = {
        {Inserted({1, 0}, {2, 0}, L"a"), false, true},  // a letter may be part of a tag name
        {Inserted({1, 0}, {2, 0}, L"("), true, true},
        {Inserted({1, 0}, {2, 0}, L"}"), true, true},
        {Inserted({1, 0}, {2, 0}, L"["), true, true},  // square brackets pair as well
        {Inserted({1, 0}, {3, 0}, L"ab"), true, true}, // two columns
        {Deleted({1, 0}, {2, 0}, L")"), true, true},
        {Inserted({1, 0}, {0, 1}, L"\n"), true, true}, // a new line
        {SChangedRange(), true, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.change.m_sText) + " mode " + std::to_string(c.change.m_nMode));
        for (bool bMarkup : {false, true})
        {
            CSemanticHarness h;
            auto pParser = bMarkup ? Markup(false) : Php();
            h.Add(pParser);
            h.Init();
            h.SetText(Mark(L"[o:(]ab[c:)]", m_kinds));
            EXPECT_EQ(h.Pass(c.change, {pParser.get()}), std::vector<bool>{bMarkup ? c.bMarkup : c.bScript});
        }
    }
}

TEST_F(BracketParserTest, DeletingBeforeAnUnclosedBraceKeepsItAndItsPairs)
{
    CSemanticHarness h;
    auto pParser = Php();
    h.Add(pParser);
    h.Init();
    h.SetText(Mark(L"x[o:{][o:(][c:)]", m_kinds));
    h.Pass(SChangedRange(), {pParser.get()});
    // The deleted letter changes no pair: the parser stays out and the keeper moves the pairs.
    EXPECT_EQ(h.Edit(Mark(L"[o:{][o:(][c:)]", m_kinds), Deleted({0, 0}, {1, 0}, L"x"), {pParser.get()}),
              std::vector<bool>{false});
    CBracketTree tree;
    h.Keeper().GetBracketTree(L"PHP", tree);
    EXPECT_EQ(DumpBrackets(tree), L"0:0..0:1 - open\n  0:1..0:2 0:2..0:3 closed\n");
    EXPECT_EQ(DumpBrackets(tree), Stored(Php(), L"[o:{][o:(][c:)]"));
}

TEST_F(BracketParserTest, AnEditMadeWhileAPassRunsStaysPendingAfterTheStore)
{
    CSemanticHarness h;
    auto pParser = Php();
    h.Add(pParser);
    h.Init();
    const SMarked before = Mark(L"[o:(]ab[c:)] [o:{][c:}]", m_kinds);
    h.SetText(before);
    ASSERT_TRUE(pParser->OnParseBegin(SChangedRange(), h.Reader()));
    for (const SStateRegion& region : before.aRegions)
        pParser->OnRegion(region);
    // The user types "xy" after "(" while the pass is under way.
    h.Keeper().OnTextInserted(CTextPoint(1, 0), CTextPoint(3, 0));
    pParser->OnParseEnd();
    pParser->OnParseDone();

    // The stored pairs follow the edit, which is still to be parsed.
    CBracketTree tree;
    h.Keeper().GetBracketTree(L"PHP", tree);
    EXPECT_EQ(DumpBrackets(tree), L"0:0..0:1 0:5..0:6 closed\n0:7..0:8 0:8..0:9 closed\n");
    const SPendingChanges pending = h.Keeper().GetStructures(L"PHP");
    EXPECT_EQ(pending.ChangedFrom, CTextPoint(1, 0));
    EXPECT_EQ(pending.ChangedTo, CTextPoint(3, 0));
}

TEST_F(BracketParserTest, APartialPassRebuildsTheEnclosingPairOrFallsBackToTheWholeText)
{
    // Each edit types one character at (9, 0), inside the second brace of "{ () } { b }": the
    // pass rebuilds that brace alone while it stays one pair with nothing in it that looks for
    // its partner outside, and the whole text otherwise; either way the stored tree is the one
    // a whole pass gives.
    struct SCase
    {
        const char* szWhat;
        const wchar_t* szTyped;
        const wchar_t* szAfter;
        bool bFull;
    } aCases[] = {
        {"an opener", L"(", L"[o:{] [o:(][c:)] [c:}] [o:{] [o:(]b [c:}]", false},
        {"a closer the brace blocks", L")", L"[o:{] [o:(][c:)] [c:}] [o:{] [c:)]b [c:}]", false},
        {"a brace closing the pair early", L"}", L"[o:{] [o:(][c:)] [c:}] [o:{] [c:}]b [c:}]", true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        CSemanticHarness h;
        auto pParser = Php();
        h.Add(pParser);
        h.Init();
        h.SetText(Mark(L"[o:{] [o:(][c:)] [c:}] [o:{] b [c:}]", m_kinds));
        h.Pass(SChangedRange(), {pParser.get()});
        h.Edit(Mark(c.szAfter, m_kinds), Inserted({9, 0}, {10, 0}, c.szTyped), {pParser.get()});
        EXPECT_EQ(pParser->WasFullPass(), c.bFull);
        CBracketTree tree;
        h.Keeper().GetBracketTree(L"PHP", tree);
        EXPECT_EQ(DumpBrackets(tree), Stored(Php(), c.szAfter));
    }
}

TEST_F(BracketParserTest, AddBracketParserPairsAPluginLanguagesKinds)
{
    // A template language whose lexer marks "{%" and "%}" of block tags and the words that open
    // and end a block: each block word pairs with the next end word.
    CSemanticHarness h;
    ISynRegion* pBlock = m_regions.m_pJs->m_pBase->m_a[0];
    ISynRegion* pEnd = m_regions.m_pJs->m_pBase->m_a[1];
    h.Document().AddBracketParser({pBlock}, {pEnd}, L"Twig", L"TwigBracketParser");
    h.Init();
    auto pParser = std::dynamic_pointer_cast<CBracketSemanticParser>(h.Document().GetComponent(L"TwigBracketParser"));
    ASSERT_NE(pParser, nullptr);
    EXPECT_EQ(pParser->GetHandlerName(), L"CBracketSemanticParser");
    h.SetText(Mark(L"{% [b:block] %}{% [b:if] %}x{% [e:endif] %}{% [e:endblock] %}", {{L"b", pBlock}, {L"e", pEnd}}));
    h.Pass(SChangedRange(), {pParser.get()});
    CBracketTree tree;
    h.Keeper().GetBracketTree(L"Twig", tree);
    EXPECT_EQ(DumpBrackets(tree), L"0:3..0:8 0:34..0:42 closed\n  0:14..0:16 0:23..0:28 closed\n");
}

// A reader of the same text that is not a plain reader of lines: the pass reads each bracket's
// text through GetTextRange.
class CCopyingReader : public IReader
{
public:
    explicit CCopyingReader(std::shared_ptr<CSimpleReader> pText) : m_pText(std::move(pText)) {}
    void Reset() override { m_pText->Reset(); }
    bool MoveNext() override { return m_pText->MoveNext(); }
    bool MovePrev() override { return m_pText->MovePrev(); }
    wchar_t GetChar() override { return m_pText->GetChar(); }
    CTextPoint GetPos() override { return m_pText->GetPos(); }
    void SetPos(int x, int y) override { m_pText->SetPos(x, y); }
    std::wstring GetText() override { return m_pText->GetText(); }
    std::wstring GetTextRange(int x1, int y1, int x2, int y2) override { return m_pText->GetTextRange(x1, y1, x2, y2); }
    void SetText(const std::wstring& sText) override { m_pText->SetText(sText); }
    std::wstring GetFirstLine() override { return m_pText->GetFirstLine(); }
    void Release() override {}
    CTextPoint GetEndPos() override { return m_pText->GetEndPos(); }

private:
    std::shared_ptr<CSimpleReader> m_pText;
};

// A whole pass of a plug-in language with many more brackets than it reads ahead of handling
// them: 40 nested pairs over several lines, the closers with blanks before them, closers that
// find no opener of their kind and a delimiter of several characters; the pairs are the same read
// from the pass's lines where they stand and through a reader that copies the text out.
TEST_F(BracketParserTest, AWholePassPairsManyBracketsAlikeFromAnyReader)
{
    ISynRegion* pOpen = m_regions.m_pJs->m_pBase->m_a[0];
    ISynRegion* pClose = m_regions.m_pJs->m_pBase->m_a[1];
    std::wstring sMarked = L"[b:{%]";
    std::wstring sExpected = L"0:0..0:2 2:5..2:7 closed\n";
    for (int i = 0; i < 40; ++i)
    {
        sMarked += L"[b:(]";
        sExpected += std::wstring(2 * (i + 1), L' ') + L"0:" + std::to_wstring(2 + i) + L"..0:" + std::to_wstring(3 + i) +
                     L" 1:" + std::to_wstring(3 * (39 - i) + 3) + L"..1:" + std::to_wstring(3 * (39 - i) + 4) +
                     L" closed\n";
    }
    // A "]" stays unpaired inside the "(" it meets: the next ")" still closes that one.
    sMarked += L"\n[e:\\]]";
    for (int i = 0; i < 40; ++i)
        sMarked += L"[e:  )]";
    sMarked += L"\nxx[e:}]%}[e:%}]";
    const SMarked marked = Mark(sMarked, {{L"b", pOpen}, {L"e", pClose}});
    std::vector<std::wstring> aDumps;
    for (bool bPlain : {true, false})
    {
        CSemanticHarness h;
        h.Document().AddBracketParser({pOpen}, {pClose}, L"Twig", L"TwigBracketParser");
        h.Init();
        auto pParser = std::dynamic_pointer_cast<CBracketSemanticParser>(h.Document().GetComponent(L"TwigBracketParser"));
        ASSERT_NE(pParser, nullptr);
        h.Reader()->SetText(marked.sText);
        std::shared_ptr<IReader> pReader = h.Reader();
        if (!bPlain)
            pReader = std::make_shared<CCopyingReader>(h.Reader());
        ASSERT_TRUE(pParser->OnParseBegin(SChangedRange(), pReader));
        for (const SStateRegion& region : marked.aRegions)
            pParser->OnRegion(region);
        pParser->OnParseEnd();
        pParser->OnParseDone();
        CBracketTree tree;
        h.Keeper().GetBracketTree(L"Twig", tree);
        aDumps.push_back(DumpBrackets(tree));
    }
    const std::wstring sDump = aDumps[0];
    EXPECT_EQ(aDumps[1], sDump);
    // The "{%" pair holds the 40 round ones, each the one before it, and the "]" alone.
    EXPECT_EQ(sDump.substr(0, sExpected.size()), sExpected);
    EXPECT_NE(sDump.find(L"- 1:0..1:1 open"), std::wstring::npos) << sDump;
    EXPECT_NE(sDump.find(L"- 2:2..2:3 open"), std::wstring::npos) << sDump;
}

// The line index a whole pass hands the keeper, made as the pairs close, against the one the
// keeper makes by walking a copy of the same pairs: seeded random texts of a plug-in language
// (nested and stray brackets of the three kinds, delimiters of several characters, pairs across
// lines, hundreds of siblings so that the root and some pairs hold many children), every node's
// lines and mark compared, then the same random edits made in both keepers (which walk only the
// subtrees the index names) and the pairs, the pair at points and the open pairs compared after
// each.
TEST_F(BracketParserTest, AWholePassIndexesItsPairsAsTheKeeperWouldAcrossEdits)
{
    ISynRegion* pOpen = m_regions.m_pJs->m_pBase->m_a[0];
    ISynRegion* pClose = m_regions.m_pJs->m_pBase->m_a[1];
    std::mt19937 random(212);
    const auto Pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int nRound = 0; nRound < 30; ++nRound)
    {
        // The text and its regions, a token at a time.
        SMarked marked;
        CTextPoint pt(0, 0);
        const auto Put = [&](const std::wstring& sText, ISynRegion* pKind)
        {
            const CTextPoint start = pt;
            for (const wchar_t ch : sText)
            {
                marked.sText += ch;
                pt = ch == L'\n' ? CTextPoint(0, pt.y + 1) : CTextPoint(pt.x + 1, pt.y);
            }
            if (pKind)
            {
                SStateRegion region;
                region.m_pRegion = pKind;
                region.m_ptStart = start;
                region.m_ptEnd = pt;
                marked.aRegions.push_back(region);
            }
        };
        const int nTokens = 200 + Pick(1800);
        // Mostly pairs closed soon after they open, so that levels hold many siblings.
        int nDepth = 0;
        for (int n = 0; n < nTokens; ++n)
        {
            const int nWhat = Pick(20);
            static const wchar_t* const aOpeners[] = {L"(", L"[", L"{", L" (", L"{%"};
            static const wchar_t* const aClosers[] = {L")", L"]", L"}", L"  )", L"%}"};
            if (nWhat < 6 && nDepth < 6)
            {
                Put(aOpeners[Pick(5)], pOpen);
                ++nDepth;
            }
            else if (nWhat < 13)
            {
                Put(aClosers[nDepth > 0 ? Pick(5) : Pick(3)], pClose);
                nDepth = std::max(0, nDepth - 1);
            }
            else if (nWhat < 16)
                Put(L"\n", nullptr);
            else
                Put(L"xy", nullptr);
        }
        CSemanticHarness h;
        h.Document().AddBracketParser({pOpen}, {pClose}, L"Twig", L"TwigBracketParser");
        h.Init();
        auto pParser = std::dynamic_pointer_cast<CBracketSemanticParser>(h.Document().GetComponent(L"TwigBracketParser"));
        ASSERT_NE(pParser, nullptr);
        h.SetText(marked);
        h.Pass(SChangedRange(), {pParser.get()});
        CSynxStructuresKeeper& built = h.Keeper();
        // The model: the same pairs stored by copy, which the keeper indexes by a walk.
        CSynxStructuresKeeper walked;
        walked.AddLanguage(L"Twig");
        {
            CBracketTree copy;
            built.GetBracketTree(L"Twig", copy);
            walked.SetBracketTree(L"Twig", copy, walked.GetTextVersion());
        }
        {
            const CBracketTree* pBuilt = built.GetBracketTreeUnlocked(L"Twig");
            const CBracketTree* pWalked = walked.GetBracketTreeUnlocked(L"Twig");
            ASSERT_TRUE(pBuilt && pWalked);
            std::size_t nNodes = 0;
            CBracketTree::iterator a = pBuilt->begin();
            CBracketTree::iterator b = pWalked->begin();
            for (; a && b; a = CBracketTree::next(a), b = CBracketTree::next(b), ++nNodes)
            {
                ASSERT_EQ(a->data, b->data) << "round " << nRound << ", node " << nNodes;
                ASSERT_EQ(a->first_line, b->first_line) << "round " << nRound << ", node " << nNodes;
                ASSERT_EQ(a->last_line, b->last_line) << "round " << nRound << ", node " << nNodes;
                ASSERT_EQ(a->marked, b->marked) << "round " << nRound << ", node " << nNodes;
            }
            ASSERT_TRUE(!a && !b) << "round " << nRound << ": the trees differ in size";
        }
        std::wstring sText = marked.sText;
        const auto Lines = [&]
        {
            std::vector<std::wstring> aLines{std::wstring()};
            for (const wchar_t ch : sText)
                if (ch == L'\n')
                    aLines.emplace_back();
                else
                    aLines.back() += ch;
            return aLines;
        };
        for (int nEdit = 0; nEdit < 12; ++nEdit)
        {
            const std::vector<std::wstring> aLines = Lines();
            const auto RandomPoint = [&]
            {
                const int y = Pick(static_cast<int>(aLines.size()));
                return CTextPoint(Pick(static_cast<int>(aLines[static_cast<std::size_t>(y)].size()) + 1), y);
            };
            CTextPoint from = RandomPoint();
            if (Pick(2) == 0)
            {
                // A character or a line break typed.
                const CTextPoint to = Pick(3) == 0 ? CTextPoint(0, from.y + 1) : CTextPoint(from.x + 1, from.y);
                built.OnTextInserted(from, to);
                walked.OnTextInserted(from, to);
                std::vector<std::wstring> aAfter = aLines;
                std::wstring& sLine = aAfter[static_cast<std::size_t>(from.y)];
                if (to.y > from.y)
                {
                    aAfter.insert(aAfter.begin() + from.y + 1, sLine.substr(static_cast<std::size_t>(from.x)));
                    aAfter[static_cast<std::size_t>(from.y)].resize(static_cast<std::size_t>(from.x));
                }
                else
                    sLine.insert(static_cast<std::size_t>(from.x), 1, L'x');
                sText.clear();
                for (std::size_t y = 0; y < aAfter.size(); ++y)
                    sText += (y ? L"\n" : L"") + aAfter[y];
            }
            else
            {
                // A stretch deleted, within a line or across a few.
                CTextPoint to = RandomPoint();
                if (to < from)
                    std::swap(from, to);
                if (to.y > from.y + 3)
                    to = CTextPoint(0, from.y + 3);
                if (from == to)
                    continue;
                built.OnTextDeleting(from, to);
                walked.OnTextDeleting(from, to);
                std::vector<std::wstring> aAfter(aLines.begin(), aLines.begin() + from.y);
                aAfter.push_back(aLines[static_cast<std::size_t>(from.y)].substr(0, static_cast<std::size_t>(from.x)) +
                                 aLines[static_cast<std::size_t>(to.y)].substr(static_cast<std::size_t>(to.x)));
                aAfter.insert(aAfter.end(), aLines.begin() + to.y + 1, aLines.end());
                sText.clear();
                for (std::size_t y = 0; y < aAfter.size(); ++y)
                    sText += (y ? L"\n" : L"") + aAfter[y];
            }
            CBracketTree afterBuilt;
            CBracketTree afterWalked;
            built.GetBracketTree(L"Twig", afterBuilt);
            walked.GetBracketTree(L"Twig", afterWalked);
            ASSERT_EQ(DumpBracketTree(afterBuilt), DumpBracketTree(afterWalked)) << "round " << nRound << ", edit " << nEdit;
            ASSERT_EQ(built.GetUnclosedBrackets(L"Twig"), walked.GetUnclosedBrackets(L"Twig"))
                << "round " << nRound << ", edit " << nEdit;
            const std::vector<std::wstring> aNow = Lines();
            for (int nAsk = 0; nAsk < 20; ++nAsk)
            {
                const int y = Pick(static_cast<int>(aNow.size()));
                const CTextPoint at(Pick(static_cast<int>(aNow[static_cast<std::size_t>(y)].size()) + 1), y);
                ASSERT_EQ(built.GetBracketAt(L"Twig", at), walked.GetBracketAt(L"Twig", at))
                    << "round " << nRound << ", edit " << nEdit << " at " << at.y << ":" << at.x;
            }
        }
    }
}

} // namespace
