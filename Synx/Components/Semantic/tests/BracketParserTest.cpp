// The bracket parsers over labelled region streams: the pairs they find, what they store in the
// keeper after whole and partial passes, and the plug-in parser of AddBracketParser.
#include "Synx/Components/Semantic/tests/SemanticHarness.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/Semantic/BracketSemanticParser.h"

#include <gtest/gtest.h>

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

} // namespace
