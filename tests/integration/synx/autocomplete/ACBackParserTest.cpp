// The completion back parsers on the real backward reader, one table per reader, and the start-tag
// scanners on a text document over the editor's real document buffer.
#include "Synx/Components/AutoComplete/ACBackParser.h"

#include "Editor/tests/BufferController.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/testing/NullDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

using namespace QM::SyntaxParser;
using QM::Base::CTextPoint;
using TNames = std::vector<std::wstring>;

namespace
{

// A reader loaded as the handlers load it: the text ending at the caret.
CBackSimpleReader Loaded(const std::wstring& sText)
{
    CBackSimpleReader reader;
    reader.SetText(sText);
    return reader;
}

std::string Narrow(const std::wstring& s)
{
    return std::string(s.begin(), s.end());
}

std::string Show(const CChainLinks& aLinks)
{
    std::string s;
    for (const SChainLink& link : aLinks)
        s += "(" + Narrow(link.name) + "," + std::to_string(link.kind) + ")";
    return s;
}

SChainLink Call(const wchar_t* sz)
{
    return {sz, SChainLink::kCall};
}
SChainLink Plain(const wchar_t* sz)
{
    return {sz, SChainLink::kPlain};
}
const SChainLink Index{L"", SChainLink::kIndex};

struct SLinksCase
{
    const wchar_t* szText;
    CChainLinks links;
};

// Runs a chain reader over each text, loaded afresh, into a list that held a stale link.
void ExpectLinks(const std::vector<SLinksCase>& aCases,
                 const std::function<CChainLinks&(CChainLinks&, CBackSimpleReader&)>& read)
{
    for (const SLinksCase& c : aCases)
    {
        SCOPED_TRACE(Narrow(c.szText));
        CChainLinks links = {Plain(L"stale")};
        CBackSimpleReader reader = Loaded(c.szText);
        EXPECT_EQ(Show(read(links, reader)), Show(c.links));
    }
}

} // namespace

TEST(BackParserPrimitives, EachReadStopsWhereItsRuleSays)
{
    // Each case moves the loaded reader onto the last character first, as a caller standing on a
    // bracket or on the end of a separator does.
    struct SCase
    {
        const wchar_t* szText;
        wchar_t chSkipBlanks;
        wchar_t chSkipBrackets;
        bool bFindsOpen;
        wchar_t chNameEnd;
        const wchar_t* szName;
    };
    const SCase aCases[] = {
        {L"x = foo", L'o', L'(', false, L' ', L"foo"},
        {L"foo", L'o', L'(', false, 0, L"foo"},
        {L"a \t ", L'a', L'(', false, 0, L"a"},
        {L"   ", 0, L'(', false, 0, L""},
        {L"$a->get(f(1), [2])", L')', L't', true, L'>', L"get"},
        {L"x[a[1]]", L']', L'x', true, 0, L"x"},
        // An unbalanced closing bracket: no opening one, and no name.
        {L"x)", L')', 0, false, 0, L""},
        // A bracket group reaching the start: no name before it.
        {L"(x)", L')', 0, true, 0, L""},
        {L"1 + (x)", L')', L' ', true, 0, L""},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Narrow(c.szText));
        CBackSimpleReader reader = Loaded(c.szText);
        EXPECT_EQ(CPhpACBackParser::SkipBlanksBack(reader), c.chSkipBlanks);

        reader = Loaded(c.szText);
        reader.MoveNext();
        const wchar_t chLast = reader.GetChar();
        if (chLast == L')' || chLast == L']')
        {
            EXPECT_EQ(CPhpACBackParser::SkipBracketsBack(reader, chLast), c.chSkipBrackets);
            reader = Loaded(c.szText);
            reader.MoveNext();
            EXPECT_EQ(CPhpACBackParser::FindOpenBracket(reader, chLast), c.bFindsOpen);
            if (c.bFindsOpen)
            {
                EXPECT_EQ(reader.GetChar(), chLast == L']' ? L'[' : L'(');
            }
        }

        std::wstring sName = L"stale";
        reader = Loaded(c.szText);
        reader.MoveNext();
        EXPECT_EQ(CPhpACBackParser::ReadNameBack(reader, sName), c.chNameEnd);
        EXPECT_EQ(sName, c.szName);
        reader = Loaded(c.szText);
        reader.MoveNext();
        EXPECT_EQ(CPhpACBackParser::SkipWordBack(reader), c.chNameEnd);
    }

    // Straight after loading the reader stands on no character: the name read starts before it.
    std::wstring sName;
    CBackSimpleReader reader = Loaded(L"x = foo");
    EXPECT_EQ(CPhpACBackParser::ReadNameBack(reader, sName), L' ');
    EXPECT_EQ(sName, L"foo");
}

TEST(BackParserPrimitives, MatchBackSkipsBlanksAroundTheTextAndFailsAtTheStart)
{
    struct SCase
    {
        const wchar_t* szText;
        wchar_t chResult;
    };
    const SCase aCases[] = {
        {L"Foo::", L'o'},  {L"Foo ::  ", L'o'}, {L"Foo:", 0}, {L"::", 0},
        {L"a\n::", L'\n'}, {L"$a->", L'a'},     {L"", 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Narrow(c.szText));
        CBackSimpleReader reader = Loaded(c.szText);
        reader.MoveNext();
        const std::wstring sText = std::wstring(c.szText).find(L"->") != std::wstring::npos ? L"->" : L"::";
        EXPECT_EQ(CPhpACBackParser::MatchBack(reader, sText), c.chResult);
    }
}

TEST(BackParserNameChain, ReadsTheNamesBeforeTheSeparatorNearestFirst)
{
    struct SCase
    {
        const wchar_t* szText;
        const wchar_t* szSeparator;
        const wchar_t* szExtra;
        const wchar_t* szChain;
        TNames names;
    };
    const SCase aCases[] = {
        {L"a = Foo::Bar::baz", L"::", L"$", L"", {L"Bar", L"Foo"}},
        {L"x = Foo ::  bar", L"::", L"$", L"", {L"Foo"}},
        {L"x = Foo::", L"::", L"$", L"", {L"Foo"}},
        // A name at the very start of the loaded text (of the file or of the ten-line window).
        {L"Foo::", L"::", L"$", L"", {L"Foo"}},
        {L"Foo ::  bar", L"::", L"$", L"", {L"Foo"}},
        {L"Foo::Bar::", L"::", L"$", L"", {L"Bar", L"Foo"}},
        {L"document.", L".", L"$", L"", {L"document"}},
        {L"x;\nFoo::b", L"::", L"$", L"", {L"Foo"}},
        {L"a = this.", L".", L"$", L"", {L"this"}},
        // "$" is part of the word at the caret only when the caller says so, and never of a name
        // of the chain.
        {L"$this->na", L"->", L"$", L"", {L"this"}},
        {L"$this->$na", L"->", L"$", L"", {L"this"}},
        {L"$this->$na", L"->", L"", L"", {}},
        {L"$post?->author?->na", L"->", L"$", L"", {L"author", L"post"}},
        {L"$this?->", L"->", L"$", L"", {L"this"}},
        {L"$obj::x", L"::", L"$", L"", {L"obj"}},
        {L"a-b::c", L"::", L"$", L"-", {L"a-b"}},
        {L"a-b::c", L"::", L"$", L"", {L"b"}},
        // A line feed ends the chain; blanks do not.
        {L"Foo::\nbar", L"::", L"$", L"", {}},
        {L"Foo\n::bar", L"::", L"$", L"", {}},
        {L"::baz", L"::", L"$", L"", {}},
        {L"x = (1)::y", L"::", L"$", L"", {}},
        {L"foo", L"::", L"$", L"", {}},
        {L"   ", L"::", L"$", L"", {}},
        {L"", L"::", L"$", L"", {}},
    };
    CPhpACBackParser parser;
    CJSACBackParser jsParser;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Narrow(c.szText) + " / " + Narrow(c.szSeparator));
        TNames names = {L"stale"};
        CBackSimpleReader reader = Loaded(c.szText);
        EXPECT_EQ(parser.ReadNameChain(names, reader, c.szSeparator, c.szExtra, c.szChain), c.names);
        reader = Loaded(c.szText);
        EXPECT_EQ(jsParser.ReadNameChain(names, reader, c.szSeparator, c.szExtra, c.szChain), c.names);
    }
}

TEST(BackParserCssRule, ReadsThePropertyBeforeTheNearestColon)
{
    struct SCase
    {
        const wchar_t* szText;
        const wchar_t* szChain;
        TNames names;
    };
    const SCase aCases[] = {
        {L"p { color: re", L"-", {L"color"}},
        {L"p { background-color: ", L"-", {L"background-color"}},
        {L"p { background-color: ", L"", {L"color"}},
        {L"p { color:", L"-", {L"color"}},
        // Back over semicolons and line feeds to the nearest colon.
        {L"{ a: b; c", L"-", {L"a"}},
        {L"p {\n  margin-top:\n    1px ", L"-", {L"margin-top"}},
        // A property at the very start of the loaded text.
        {L"color: re", L"-", {L"color"}},
        {L"p { re", L"-", {}},
        {L": re", L"-", {}},
        {L" : re", L"-", {}},
        {L"p { (: re", L"-", {}},
        {L"", L"-", {}},
    };
    CCSSACBackParser parser;
    CPhpACBackParser& asBase = parser;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Narrow(c.szText));
        TNames names = {L"stale"};
        CBackSimpleReader reader = Loaded(c.szText);
        EXPECT_EQ(asBase.ReadNameChain(names, reader, L":", L"-", c.szChain), c.names);
    }
}

TEST(BackParserAccessChain, ReadsTheArrowChainWithCallsBeforeTheMember)
{
    CPhpACBackParser parser;
    ExpectLinks(
        {
            {L"$a->items[2]->get()->na", {Call(L"get"), Plain(L"items"), Plain(L"a")}},
            {L"$a ->b->", {Plain(L"b"), Plain(L"a")}},
            {L"$a -> b -> c", {Plain(L"b"), Plain(L"a")}},
            {L"a->b->", {Plain(L"b"), Plain(L"a")}},
            {L"$a->get(f(1), $x[2])->", {Call(L"get"), Plain(L"a")}},
            {L"$this->", {Plain(L"this")}},
            // PHP 8's nullsafe arrow links as the arrow does.
            {L"$a?->b->get()?->", {Call(L"get"), Plain(L"b"), Plain(L"a")}},
            {L"$a?->na", {Plain(L"a")}},
            {L"$a ?-> b?->", {Plain(L"b"), Plain(L"a")}},
            {L"?->", {}},
            {L"$a", {}},
            {L"", {}},
            {L"1 + ->x", {}},
            // Unbalanced brackets leave the chain without a shape.
            {L"x)->foo->", {}},
            {L"x]->", {}},
            // A line feed is not skipped.
            {L"$a->b\n->c", {}},
            // An object created in brackets roots the chain by its class; a call's arguments
            // that create one do not.
            {L"(new Foo)->", {{L"Foo", SChainLink::kNew}}},
            {L"$x = (new \\App\\Foo(new Bar(1), [2]))->get()->", {Call(L"get"), {L"Foo", SChainLink::kNew}}},
            {L"return ( NEW Foo() )?->b->", {Plain(L"b"), {L"Foo", SChainLink::kNew}}},
            {L"wrap(new Foo)->", {Call(L"wrap")}},
            {L"(new $sClass)->", {}},
            {L"(new Foo + 1)->", {}},
            {L"(newFoo)->", {}},
        },
        [&](CChainLinks& links, CBackSimpleReader& reader) -> CChainLinks&
        { return parser.ReadAccessChain(links, reader, L"->", L"$", L""); });
}

TEST(BackParserKindChain, TellsSubscriptsCallsAndAColonMarkerApart)
{
    CPhpACBackParser parser;
    ExpectLinks(
        {
            {L"$a->b()->c[0]->", {Plain(L"c"), Call(L"b"), Plain(L"a")}},
            {L"x::->y", {Index}},
            {L"$a->b->:->y", {Index}},
            {L"1 + ->x", {}},
        },
        [&](CChainLinks& links, CBackSimpleReader& reader) -> CChainLinks&
        { return parser.ReadKindChain(links, reader, L"->", L"", L""); });
}

TEST(BackParserCallChain, ReadsDotChainsCountingCallsAndSubscriptsAlike)
{
    ExpectLinks(
        {
            {L"document.getElementById('x').style.",
             {Plain(L"style"), Call(L"getElementById"), Plain(L"document")}},
            {L"document.forms[0].elements.", {Plain(L"elements"), Call(L"forms"), Plain(L"document")}},
            {L"x[1][2].", {Call(L"x")}},
            {L"a . b . c", {Plain(L"b"), Plain(L"a")}},
            {L"f(a.b).na", {Call(L"f")}},
            // A name that reaches the start of the text is kept.
            {L"document.", {Plain(L"document")}},
            {L"$x.y", {Plain(L"x")}},
            {L"a.\nb.", {Plain(L"b")}},
            {L"x).", {}},
            {L"'s'.", {}},
            {L"abc", {}},
            {L"", {}},
        },
        [&](CChainLinks& links, CBackSimpleReader& reader) -> CChainLinks&
        { return CJSACBackParser::ReadCallChain(links, reader, L".", L"$", L""); });
}

TEST(BackParserMemberChain, GivesSubscriptsLinksOfTheirOwn)
{
    ExpectLinks(
        {
            {L"document.forms[0].elements.",
             {Plain(L"elements"), Index, Plain(L"forms"), Plain(L"document")}},
            {L"x[1][2].", {Index, Index, Plain(L"x")}},
            {L"a.b().c", {Call(L"b"), Plain(L"a")}},
            {L"a.f()[0].", {Index, Call(L"f"), Plain(L"a")}},
            {L"a . b .", {Plain(L"b"), Plain(L"a")}},
            {L"x]].", {}},
            {L"x).", {}},
            {L"1+.", {}},
            {L"abc", {}},
        },
        [&](CChainLinks& links, CBackSimpleReader& reader) -> CChainLinks&
        { return CPhpACBackParser::ReadMemberChain(links, reader, L"."); });
}

TEST(BackParserExpression, GivesTheSourceOfTheObjectBeforeTheLastArrow)
{
    struct SCase
    {
        const wchar_t* szText;
        const wchar_t* szExpression;
    };
    const SCase aCases[] = {
        {L"$obj->items[0]->get()->na", L"$obj->items[0]->get()"},
        {L"$obj->db->qu", L"$obj->db"},
        {L"$a ->b->", L"$a ->b"},
        {L"$this->", L"$this"},
        {L"$obj?->db?->qu", L"$obj?->db"},
        {L"$a?->", L"$a"},
        {L"x=foo()->bar->x", L"foo()->bar"},
        {L"  $a->f($b->c)-> ", L"$a->f($b->c)"},
        // An operand without "$" that reaches the start of the text.
        {L"foo()->bar->x", L""},
        {L"$a", L""},
        {L"x)->y", L""},
        {L"1 + ->x", L""},
        {L"", L""},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Narrow(c.szText));
        std::wstring sExpression = L"stale";
        CBackSimpleReader reader = Loaded(c.szText);
        EXPECT_EQ(CPhpACBackParser::ReadExpressionBack(sExpression, reader, L"->"), c.szExpression);
    }
}

// The callers' own windows (the caret line and up to ten lines above it, prepared as each caller
// prepares it) with the callers' own arguments: what each handler will be told.
TEST(BackParserCallers, EachCallerReadsWhatItsContextNeeds)
{
    enum EReader
    {
        kNames,
        kCssNames,
        kAccess,
        kExpression,
        kCalls,
        kMembers,
    };
    struct SCase
    {
        const char* szCaller;
        EReader reader;
        const wchar_t* szText;
        const wchar_t* szSeparator;
        // The names joined by ",", the links as (name,kind), or the expression text (blanks
        // before the last separator stay in it: the callers drop or search it as it is).
        const char* szResult;
        // The object handler and the typed JavaScript handler read the window as one line.
        bool bLineFeedsAsBlanks = false;
    };
    const SCase aCases[] = {
        {"PHP after ::, in a method", kNames,
         L"<?php\nclass B extends A {\n    function f() {\n        return self::", L"::", "self"},
        {"PHP after ::, a namespaced class", kNames, L"    $post = \\App\\Models\\Post::fi", L"::", "Post"},
        {"PHP after :: on a variable", kNames, L"    $class::cr", L"::", "class"},
        {"PHP after $this->", kNames, L"    function f() {\n        $this->get", L"->", "this"},
        {"PHP argument value: the object of the call, read to the end of its name", kNames,
         L"    $wpdb->prepare", L"->", "wpdb"},
        {"PHP object chain over lines", kAccess, L"$rows = $wpdb\n    ->get_results()\n    ->", L"->",
         "(get_results,1)(wpdb,0)", true},
        {"PHP object expression over lines", kExpression, L"$rows = $wpdb\n    ->get_results()\n    ->",
         L"->", "$wpdb     ->get_results()     ", true},
        {"PHP object chain from a class call", kAccess, L"Post::create()\n    ->with()\n    ->", L"->",
         "(with,1)(create,1)", true},
        // The object handler then reads the class prefix from the text before the expression, here
        // the whole start of the window.
        {"PHP class prefix before the expression", kNames, L"Post::", L"::", "Post"},
        {"PHP class prefix, expression text", kExpression, L"Post::create()     ->with()     ->", L"->",
         "create()     ->with()     "},
        {"JavaScript after this.", kNames, L"function Panel() {\n  this.", L".", "this"},
        {"JavaScript simple object", kCalls, L"var el = document.getElementById('main');\nel.style.", L".",
         "(style,0)(el,0)"},
        {"JavaScript typed object", kMembers, L"var n = document.body\n  .childNodes[0].", L".",
         "(,2)(childNodes,0)(body,0)(document,0)", true},
        {"JavaScript function help, no class call", kNames, L"  Math.max", L"::", ""},
        {"JavaScript function help, then the dot", kNames, L"  Math.max", L".", "Math"},
        {"go to definition, static", kNames, L"    Foo::bar", L"::", "Foo"},
        {"go to definition, method", kNames, L"    $a->bar", L"->", "a"},
        {"CSS value in a rule", kCssNames, L"a:hover {\n  border-left-color: #f", L":", "border-left-color"},
        {"CSS value in a style attribute", kCssNames, L"<p style=\"margin: 0; color: re", L":", "color"},
    };
    CPhpACBackParser php;
    CJSACBackParser js;
    CCSSACBackParser css;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szCaller);
        std::wstring sText = c.szText;
        if (c.bLineFeedsAsBlanks)
            std::replace(sText.begin(), sText.end(), L'\n', L' ');
        CBackSimpleReader reader = Loaded(sText);
        TNames names;
        CChainLinks links;
        std::wstring sResult;
        switch (c.reader)
        {
        case kNames:
            php.ReadNameChain(names, reader, c.szSeparator, L"$", L"");
            break;
        case kCssNames:
            css.ReadNameChain(names, reader, c.szSeparator, L"-", L"-");
            break;
        case kAccess:
            php.ReadAccessChain(links, reader, c.szSeparator, L"", L"");
            break;
        case kExpression:
            CPhpACBackParser::ReadExpressionBack(sResult, reader, c.szSeparator);
            break;
        case kCalls:
            js.ReadCallChain(links, reader, c.szSeparator, L"$", L"");
            break;
        case kMembers:
            CPhpACBackParser::ReadMemberChain(links, reader, c.szSeparator);
            break;
        }
        for (const std::wstring& sName : names)
            sResult += (sResult.empty() ? L"" : L",") + sName;
        EXPECT_EQ(Narrow(sResult) + Show(links), c.szResult);
    }
}

// Any text, any separator: the readers end, never throw, and answer only names of the text.
TEST(BackParserRandomTexts, EveryReaderEndsWithNamesTakenFromTheText)
{
    std::mt19937 random(20261220);
    const std::wstring sAlphabet = L"ab$_-:>.()[] \t\n'\"=<;{}";
    const std::wstring aSeparators[] = {L"::", L"->", L".", L":"};
    CPhpACBackParser php;
    CCSSACBackParser css;
    for (int i = 0; i < 3000; ++i)
    {
        std::wstring sText;
        for (int n = std::uniform_int_distribution<int>(0, 14)(random); n > 0; --n)
            sText += sAlphabet[std::uniform_int_distribution<std::size_t>(0, sAlphabet.size() - 1)(random)];
        const std::wstring& sSeparator = aSeparators[i % 4];
        SCOPED_TRACE(Narrow(sText) + " / " + Narrow(sSeparator));
        const auto InText = [&](const std::wstring& s)
        { return !s.empty() && sText.find(s) != std::wstring::npos; };
        TNames names;
        CChainLinks links;
        std::wstring sExpression;
        CBackSimpleReader reader = Loaded(sText);
        for (const std::wstring& s : php.ReadNameChain(names, reader, sSeparator, L"$", L"-"))
            EXPECT_TRUE(InText(s));
        reader = Loaded(sText);
        for (const std::wstring& s : css.ReadNameChain(names, reader, sSeparator, L"-", L"-"))
            EXPECT_TRUE(InText(s));
        reader = Loaded(sText);
        for (const SChainLink& link : php.ReadAccessChain(links, reader, sSeparator, L"", L""))
            EXPECT_TRUE(InText(link.name));
        reader = Loaded(sText);
        for (const SChainLink& link : php.ReadKindChain(links, reader, sSeparator, L"", L""))
            EXPECT_TRUE(link.kind == SChainLink::kIndex ? link.name.empty() : InText(link.name));
        reader = Loaded(sText);
        for (const SChainLink& link : CPhpACBackParser::ReadCallChain(links, reader, sSeparator, L"$", L""))
            EXPECT_TRUE(InText(link.name));
        reader = Loaded(sText);
        for (const SChainLink& link : CPhpACBackParser::ReadMemberChain(links, reader, sSeparator))
            EXPECT_TRUE(link.kind == SChainLink::kIndex ? link.name.empty() : InText(link.name));
        reader = Loaded(sText);
        EXPECT_NO_THROW(CPhpACBackParser::ReadExpressionBack(sExpression, reader, sSeparator));
        if (!sExpression.empty())
        {
            EXPECT_TRUE(InText(sExpression));
        }
    }
}

namespace
{

// Which region of the default ones a part carries.
enum ERegion
{
    kTagName,
    kAttrName,
    kAttrValue,
};

struct SPart
{
    int nKind;
    const wchar_t* szName;
    ERegion region;
    CTextPoint ptStart;
};

SPart TagName(const CTextPoint& ptOpen = CTextPoint(0, 0))
{
    return {XML_TAG_NAME, L"", kTagName, ptOpen};
}
SPart Attr(const wchar_t* szName, const CTextPoint& ptStart)
{
    return {XML_ATTRIBUTE, szName, kAttrName, ptStart};
}
SPart Value(const CTextPoint& ptStart)
{
    return {XML_ATTRIBUTE_VALUE_OPEN, L"", kAttrValue, ptStart};
}

class StartTagScan : public ::testing::Test
{
protected:
    const ISynRegion* RegionOf(ERegion region) const
    {
        const SXmlElementSet& element = *m_regions.m_pXml->m_pElement;
        return region == kTagName    ? element.m_pName
               : region == kAttrName ? element.m_pAttrName
                                     : element.m_pAttribute->m_pValue;
    }

    // The document holds sMarked without its "|", the caret where the "|" was; the text after
    // the caret stays in the document, unseen by the scan.
    struct SMarked
    {
        std::wstring sText;
        CTextPoint ptCaret;
        CTextPoint ptOpen;
    };
    static SMarked Unmark(const std::wstring& sMarked)
    {
        SMarked m;
        const std::size_t nCaret = sMarked.find(L'|');
        m.sText = sMarked.substr(0, nCaret) + sMarked.substr(nCaret + 1);
        CTextPoint pt(0, 0);
        for (std::size_t i = 0; i < nCaret; ++i)
        {
            if (sMarked[i] == L'<')
                m.ptOpen = pt;
            pt = sMarked[i] == L'\n' ? CTextPoint(0, pt.y + 1) : CTextPoint(pt.x + 1, pt.y);
        }
        m.ptCaret = pt;
        return m;
    }

    void ExpectParts(const std::vector<SSemanticTreeNode>& aNodes, const std::vector<SPart>& aParts,
                     const CTextPoint& ptCaret)
    {
        ASSERT_EQ(aNodes.size(), aParts.size());
        for (std::size_t i = 0; i < aParts.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(aNodes[i].m_Data, aParts[i].nKind);
            EXPECT_EQ(aNodes[i].m_sName, aParts[i].szName);
            EXPECT_EQ(aNodes[i].m_pRegion, RegionOf(aParts[i].region));
            EXPECT_EQ(aNodes[i].m_ptStart, aParts[i].ptStart);
            EXPECT_EQ(aNodes[i].m_ptEnd, ptCaret);
        }
    }

    CDefRegions m_regions;
};

} // namespace

TEST_F(StartTagScan, ForwardAnswersWhereInTheStartTagTheCaretIs)
{
    struct SCase
    {
        const wchar_t* szMarked;
        std::vector<SPart> parts;
    };
    const SCase aCases[] = {
        {L"<|", {}},
        {L"<  |", {}},
        {L"<di|v>", {TagName()}},
        {L"<div|", {TagName()}},
        {L"< svg:rect-x|", {TagName()}},
        {L"<div |", {}},
        {L"<div cla|ss", {}},
        {L"<div class |", {}},
        {L"<div class=|", {Attr(L"class", {5, 0}), Value({11, 0})}},
        {L"<div class= \t|", {Attr(L"class", {5, 0}), Value({11, 0})}},
        {L"<div class=\"a b|\">", {Attr(L"class", {5, 0}), Value({11, 0})}},
        {L"<div class='a|", {Attr(L"class", {5, 0}), Value({11, 0})}},
        {L"<div class=ab|", {Attr(L"class", {5, 0}), Value({11, 0})}},
        {L"<div class=ab |", {}},
        {L"<div class=\"ab\"|", {Attr(L"class", {5, 0}), Value({11, 0})}},
        {L"<div class=\"ab\" |", {}},
        {L"<div class='a\"b' |", {}},
        // An escaped quote does not close the value.
        {L"<a title=\"a\\\"|", {Attr(L"title", {3, 0}), Value({9, 0})}},
        {L"<a title=\"a\\\" b|", {Attr(L"title", {3, 0}), Value({9, 0})}},
        {L"<a title=\"a\\\"b\" data-id=|", {Attr(L"data-id", {16, 0}), Value({24, 0})}},
        // A tag over several lines, the "<" not at the start of its line.
        {L"x <div\n  data-x=\"1\"\n  cl|", {}},
        {L"x <div\n  data-x=\"1\n2|\"", {Attr(L"data-x", {2, 1}), Value({9, 1})}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Narrow(c.szMarked));
        const SMarked m = Unmark(c.szMarked);
        QM::Editor::Test::CBufferDocument document(L"/tmp/page.html", m.sText);
        std::vector<SSemanticTreeNode> aNodes;
        ScanWordsForward(aNodes, m.ptCaret, m.ptOpen, &document, m_regions);
        std::vector<SPart> aParts = c.parts;
        for (SPart& part : aParts)
            if (part.nKind == XML_TAG_NAME)
                part.ptStart = m.ptOpen;
        ExpectParts(aNodes, aParts, m.ptCaret);
    }
}

TEST_F(StartTagScan, ForwardAppendsAndAddsNothingForWhatIsNoStartTagOfAText)
{
    QM::Editor::Test::CBufferDocument document(L"/tmp/page.html", L"<div class=");
    std::vector<SSemanticTreeNode> aNodes(1);
    ScanWordsForward(aNodes, {11, 0}, {0, 0}, &document, m_regions);
    EXPECT_EQ(aNodes.size(), 3u);

    const CTextPoint aBad[][2] = {{{12, 0}, {0, 0}}, {{3, 1}, {0, 0}}, {{4, 0}, {5, 0}}, {{0, 0}, {0, 0}}};
    for (const auto& bad : aBad)
    {
        aNodes.clear();
        ScanWordsForward(aNodes, bad[0], bad[1], &document, m_regions);
        EXPECT_TRUE(aNodes.empty());
    }
    QM::Testing::CNullDocument<> notText(L"/tmp/page.html");
    QM::Testing::CNullStandartDocument noController(L"/tmp/page.html");
    const std::vector<QM::SDK::IDocument*> aNotText = {&notText, &noController, nullptr};
    for (QM::SDK::IDocument* pDocument : aNotText)
    {
        ScanWordsForward(aNodes, {11, 0}, {0, 0}, pDocument, m_regions);
        EXPECT_TRUE(aNodes.empty());
        EXPECT_TRUE(ScanWordsBackward({11, 0}, {0, 0}, pDocument, m_regions).empty());
    }
}

TEST_F(StartTagScan, BackwardFindsTheTagOnTheLineAndPutsTheStartTagMarkersFirst)
{
    struct SCase
    {
        const wchar_t* szMarked;
        // The limit is column 0 of the caret's line unless the case says (0, 0).
        bool bFromStart;
        bool bFound;
        std::vector<SPart> parts;
    };
    const SCase aCases[] = {
        {L"<p>text <a href=|", false, true, {Attr(L"href", {11, 0}), Value({16, 0})}},
        {L"<p>\n  <img|", false, true, {TagName({2, 1})}},
        {L"<a>x|", false, false, {}},
        {L"x <a cl|", false, false, {}},
        {L"<a\nhref=|", false, false, {}},
        {L"<a\nhref=|", true, true, {Attr(L"href", {0, 1}), Value({5, 1})}},
        {L"|<a", false, false, {}},
        {L"x|", false, false, {}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Narrow(c.szMarked));
        const SMarked m = Unmark(c.szMarked);
        QM::Editor::Test::CBufferDocument document(L"/tmp/page.html", m.sText);
        const CTextPoint ptLimit = c.bFromStart ? CTextPoint(0, 0) : CTextPoint(0, m.ptCaret.y);
        const std::vector<SSemanticTreeNode> aNodes =
            ScanWordsBackward(m.ptCaret, ptLimit, &document, m_regions);
        if (!c.bFound)
        {
            EXPECT_TRUE(aNodes.empty());
            continue;
        }
        std::vector<SPart> aParts = {{XML_ELEMENT, L"", kTagName, m.ptOpen},
                                     {XML_COMPLETE_START_TAG, L"", kTagName, m.ptOpen}};
        aParts.insert(aParts.end(), c.parts.begin(), c.parts.end());
        ExpectParts(aNodes, aParts, m.ptCaret);
    }
}

TEST(SkipBlanksForward, StopsAtTheFirstOtherCharacterOrAtTheEnd)
{
    QM::Editor::Test::CBufferDocument document(L"/tmp/a.php", L"a \t b\n  c");
    QM::Editor::IDocBuffer& buffer = document.Buffer();
    struct SCase
    {
        CTextPoint ptFrom;
        CTextPoint ptEnd;
        CTextPoint ptStop;
    };
    const SCase aCases[] = {
        {{1, 0}, {5, 0}, {4, 0}},
        {{1, 0}, {3, 0}, {3, 0}},
        {{0, 0}, {5, 0}, {0, 0}},
        // A line end is no blank.
        {{5, 0}, {3, 1}, {5, 0}},
        {{0, 1}, {3, 1}, {2, 1}},
    };
    for (const SCase& c : aCases)
    {
        QM::Editor::CTextIterator it = buffer.Begin();
        QM::Editor::CTextIterator itEnd = buffer.Begin();
        it.SetPos(c.ptFrom);
        itEnd.SetPos(c.ptEnd);
        SkipBlanksForward(it, itEnd);
        EXPECT_EQ(it.GetPos(), c.ptStop);
    }
}
