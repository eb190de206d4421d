// The CSS lexer on small style sheets (region by region), on random edits of
// real ones (a range re-parse gives what a full parse gives) and on random text.

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/StateRules.h"
#include "Lib/SynxBase/TokenComparer.h"
#include "Lib/SynxBase/Tokens.h"
#include "Lib/SynxBase/tests/LexTestKit.h"
#include "Synx/Components/State/CSSStates.h"
#include "Synx/Components/State/CSSStatesSystem.h"
#include "Synx/Components/State/tests/StyleLexKit.h"

#include <gtest/gtest.h>

using namespace QM::SyntaxParser;
using namespace QM::SyntaxParser::Testing;

namespace
{

// Stands for the HTML system that embeds CSS (built by a later step): a tag whose
// quote opens a style attribute's value, linked to the CSS states as an embedder
// links them, so inline CSS runs through the real states.
class CStyleAttributeHost : public CCSSStatesSystem
{
public:
    CStyleAttributeHost(CDefRegions* pRegions, CRegionMaker* pMaker) : CCSSStatesSystem(pRegions, pMaker)
    {
        m_pTag = AddState(new CState(this));
        SetStartState(m_pTag);
        m_pTag->AddRule((new CEnterRule(m_pInlineStart, m_pTag, pMaker))
                            ->AddRegion(pRegions->m_pXml->m_pElement->m_pAttrEq));
        m_pTag->AddRule(
            (new CSimpleRule(new CAllTokenComparer, m_pTag, pMaker))->AddRegion(pRegions->m_pXml->m_pText));
        m_pInlineEnd->SetParentState(m_pTag);
        m_pBase->SetParentState(m_pTag);
    }
    CState* m_pTag;
};

// Stands for the XML/PHP system that embeds CSS (built by a later step): it links
// a PHP base state in as that system does, so "<?" in CSS begins PHP and the PHP
// block returns to the CSS state where "<" began. The stand-in reads PHP text up
// to "?>".
class CPhpInCssHost : public CCSSStatesSystem
{
public:
    CPhpInCssHost(CDefRegions* pRegions, CRegionMaker* pMaker) : CCSSStatesSystem(pRegions, pMaker)
    {
        m_pPhp = AddState(new CState(this));
        m_pPhp->AddRule((new CComposeRuleOut(m_pPhp, pMaker))
                            ->AddRegion(pRegions->m_pXml->m_pText)
                            ->AddComparer(new CTokenComparer(TokenPunct, L"?"))
                            ->AddComparer(new CTokenComparerNoSpace(TokenPunct, L">"))
                            ->AddRegion(pRegions->m_pPhp->m_pDelimiter->m_pEnd));
        m_pPhp->AddRule(new CSimpleRule(new CAllTokenComparer, m_pPhp, pMaker));
        m_pPhpBeginQuestMark->SetParentState(m_pPhp);
        m_pCloseBracket->AddRule(new CEnterRule(m_pPhpBeginQuestMark, m_pCloseBracket, pMaker), 0);
        m_pOpenTagBr->AddRule(new CEnterRule(m_pPhpBeginQuestMark, m_pOpenTagBr, pMaker), 0);
    }
    CState* m_pPhp;
};

struct SGolden
{
    const wchar_t* szText;
    const char* szRegions;
};

template <class TSystem = CCSSStatesSystem> void CheckGoldens(const std::vector<SGolden>& aCases)
{
    for (const SGolden& c : aCases)
        EXPECT_EQ(Dump<TSystem>(Regions(), c.szText), c.szRegions) << "text: " << Narrow(c.szText);
}

// Pieces of CSS text; with bLessThan also those that leave CSS ("<", "</style>").
std::vector<std::wstring> CssPieces(bool bLessThan = true)
{
    std::vector<std::wstring> pieces{L"a",         L"div",       L"font-size", L"-webkit-keyframes",
                                     L"media",     L"keyframes", L"screen",    L"and",
                                     L"min-width", L"12",        L"1.5",       L"%",
                                     L"px",        L".",         L"#",         L":",
                                     L"::",        L";",         L"{",         L"}",
                                     L"(",         L")",         L"[",         L"]",
                                     L"=",         L"|=",        L"~",         L"*",
                                     L"/",         L"/*",        L"*/",        L"\"",
                                     L"'",         L"\\",        L"@",         L"@media ",
                                     L",",         L">",         L"+",         L"!",
                                     L" ",         L"\n",        L"\t",        L"@import ",
                                     L"url(",      L"\u00e9"};
    if (bLessThan)
        pieces.insert(pieces.end(), {L"<", L"</", L"</style>", L"<?php"});
    return pieces;
}

} // namespace

TEST(CSSLexTest, ContextValuesComeFromTheLanguageName)
{
    EXPECT_EQ(Crc8("123456789"), 0xF7);
    EXPECT_EQ(Crc8("CSS"), 0x94);
    EXPECT_EQ(Crc8(""), 0xFF);

    CRegionLog log;
    CRegionMaker maker(&log);
    CCSSStatesSystem css(&Regions(), &maker);
    EXPECT_EQ(css.GetStateForRegion(0x9400), css.m_pBase);
    EXPECT_EQ(css.GetStateForRegion(0x9401), css.m_pBody);
    EXPECT_EQ(css.GetStateForRegion(0x9402), css.m_pBodyParam);
    EXPECT_EQ(css.GetStateForRegion(0x9403), css.m_pBodyParamValue);
    EXPECT_EQ(css.GetStateForRegion(0x9404), css.m_pInlineBody);
    EXPECT_EQ(css.GetStateForRegion(0x9405), nullptr);
    EXPECT_EQ(css.GetStateForRegion(0), nullptr);
    EXPECT_EQ(css.GetStartState(), css.m_pBase);
    EXPECT_EQ(css.GetStates().size(), 40u);
}

// An embedding system restarts its CSS part through OnEmbeddedRegionChange: the
// CSS identifier class comes only with a region of the language "CSS" (exact
// case), and every state's rules are reset (the value strings' quotes come back).
TEST(CSSLexTest, EmbeddedRestartArmsCssIdentifiersOnlyForCssRegions)
{
    TStyleDocument<CCSSStatesSystem> doc(Regions(), L"a { b: 'c' }");
    CCSSStatesSystem& css = *doc.pImpl->m_pSystem;
    auto& classes = dynamic_cast<CBaseSyntaxSystem&>(*css.GetActiveObject()->GetSyntaxSystem());
    CTestRegion cssRegion(L"CSS:CSS Base"), lowerRegion(L"css:CSS Base");
    SStateRegion record;

    classes.ClearIdentTokenClass();
    record.m_pRegion = &lowerRegion;
    css.OnEmbeddedRegionChange(nullptr, &record);
    EXPECT_FALSE(classes.IsIdentActive());

    css.m_pStringInValue->SetQuotes(L"'");
    record.m_pRegion = &cssRegion;
    css.OnEmbeddedRegionChange(nullptr, &record);
    ASSERT_TRUE(classes.IsIdentActive());
    EXPECT_EQ(classes.GetIdentTokenClass()->GetType(), TokenCSSIdent);
    EXPECT_TRUE(css.m_pStringInValue->OnEnter(MakeToken<CPunctToken>(L"\"")));
}

TEST(CSSLexTest, ANonLiveRegionMakerBuildsNothing)
{
    CRegionLog log;
    auto* pMaker = new CRegionMaker(&log);
    pMaker->m_nValid = 100;
    EXPECT_THROW(CCSSStatesSystem(&Regions(), pMaker), QM::Base::CAccessViolation);
    pMaker->m_nValid = 10;
    delete pMaker;
}

TEST(CSSLexTest, SelectorsAreColouredTokenByToken)
{
    CheckGoldens({
        {L"a, b > c { color: red; }",
         R"~(ElementName1"a" C.Base3"," ElementName1" b" C.Base6" >" ElementName1" c" B.OpenBracket" {" ParamName" color" C.Base4":" ParamValue" red" C.Base5";" B.CloseBracket" }")~"},
        {L".menu li:hover::before #x #1 * + ~ {}",
         R"~(ClassName".menu" ElementName1" li" PseudoClassName1":hover" PseudoClassName2"::before" ElementID" #x" ElementID" #1" Star" *" C.Base9" +" C.Base10" ~" B.OpenBracket" {" B.CloseBracket"}")~"},
        // A dot before a digit stands alone; a number with "%" is one region, "." joins a number.
        {L".5% 50% 10.5em 1.2.3",
         R"~(C.Base2"." ElementName2"5%" ElementName2" 50%" C.Base1" 10.5" ElementName1"em" ElementName2" 1.2.3")~"},
        {L":: x :1 a:", R"~(PseudoClassName2":: x" C.Base4" :" C.Base1"1" ElementName1" a")~"},
        // Attribute selectors: a quoted value is no string, the first "]" ends it; an operator
        // character without "=" is part of the name.
        {L"[type=text] [lang|=en] [a~b] [disabled] [x=\"]\"] [a *= b]",
         R"~(C.OpenBracket"[" AttributeName"type" A.Base"=" AttributeValue"text" C.CloseBracket"]" C.OpenBracket" [" AttributeName"lang" A.Base"|=" AttributeValue"en" C.CloseBracket"]" C.OpenBracket" [" AttributeName"a~b" C.CloseBracket"]" C.OpenBracket" [" AttributeName"disabled" C.CloseBracket"]" C.OpenBracket" [" AttributeName"x" A.Base"=" AttributeValue""" C.CloseBracket"]" C.Base1""" C.CloseBracket"]" C.OpenBracket" [" AttributeName"a" A.Base" *=" AttributeValue" b" C.CloseBracket"]")~"},
        // Brackets outside blocks never reach the rules; a stray "}" stays in the base state.
        {L"a(b)] } }",
         R"~(ElementName1"a" C.OpenBracket"(" ElementName1"b" C.CloseBracket")" C.CloseBracket"]" C.CloseBracket" }" C.CloseBracket" }")~"},
    });
}

TEST(CSSLexTest, DeclarationValuesAreOneRegion)
{
    CheckGoldens({
        {L"a { margin: 0 auto }",
         R"~(ElementName1"a" B.OpenBracket" {" ParamName" margin" C.Base4":" ParamValue" 0 auto" B.CloseBracket" }")~"},
        // Brackets, strings and escaped quotes inside a value all join it.
        {L"a { b: f(1, 2) 'x;y' \"q\\\"r\" !important; }",
         R"~(ElementName1"a" B.OpenBracket" {" ParamName" b" C.Base4":" ParamValue" f(1, 2) 'x;y' "q\"r" !important" C.Base5";" B.CloseBracket" }")~"},
        // An escaped backslash does not escape the quote after it; an open string ends at "}".
        {L"a { b: \"x\\\\\" y; c: \"open }",
         R"~(ElementName1"a" B.OpenBracket" {" ParamName" b" C.Base4":" ParamValue" "x\\" y" C.Base5";" ParamName" c" C.Base4":" ParamValue" "open" B.CloseBracket" }")~"},
        {L"a {\n  color: red;\n}\n",
         R"~(ElementName1"a" B.OpenBracket" {" C.Base1"\n" ParamName"  color" C.Base4":" ParamValue" red" C.Base5";" C.Base1"\n" B.CloseBracket"}" C.Base1"\n")~"},
    });
}

TEST(CSSLexTest, AtRulesMediaQueriesAndKeyframes)
{
    CheckGoldens({
        // Media words in any case; "(" and ")" by the bracket step; "{" back to the base state.
        {L"@media screen AND (min-width: 100px) { a { } }",
         R"~(AtRuleName"@media" MediaType" screen" MediaOperator" AND" C.OpenBracket" (" MediaFeature"min-width" C.Base1": 100px" C.CloseBracket")" C.OpenBracket" {" ElementName1" a" B.OpenBracket" {" B.CloseBracket" }" C.CloseBracket" }")~"},
        // Written in capitals it is a generic at-rule: its "{" opens a declaration block.
        {L"@MEDIA print { a: b }",
         R"~(AtRuleName"@MEDIA" C.Base1" print" B.OpenBracket" {" ParamName" a" C.Base4":" ParamValue" b" B.CloseBracket" }")~"},
        {L"@1x; @ -webkit-keyframes k { 0% { top: 0 } } @-moz-keyframes m {}",
         R"~(C.Base1"@" C.Base1"1" ElementName1"x" C.Base1";" AtRuleName" @ -webkit-keyframes" C.Base1" k" C.OpenBracket" {" ElementName2" 0%" B.OpenBracket" {" ParamName" top" C.Base4":" ParamValue" 0" B.CloseBracket" }" C.CloseBracket" }" AtRuleName" @-moz-keyframes" C.Base1" m" B.OpenBracket" {" B.CloseBracket"}")~"},
        {L"@import \"x\\\"y\\n\" url(z);",
         R"~(AtRuleName"@import" String1" "" String2"x" String2"\"y" String2"\n" String3""" C.Base1" url" C.OpenBracket"(" C.Base1"z" C.CloseBracket")" C.Base5";")~"},
        // The longest feature has 23 characters; a word of 31 is never a keyword.
        {L"@media min-device-aspect-ratio, abcdefghijabcdefghijabcdefghijk",
         R"~(AtRuleName"@media" MediaFeature" min-device-aspect-ratio" C.Base1", abcdefghijabcdefghijabcdefghijk")~"},
    });
}

TEST(CSSLexTest, CommentsInEveryContext)
{
    CheckGoldens({
        // "/" without a glued "*" stays pending and joins what the base state colours next.
        {L"/* a */ b /x / *y",
         R"~(Comment1"/" Comment2"* a" Comment3" */" ElementName1" b" ElementName1" /x" Star" / *" ElementName1"y")~"},
        {L"a { /* c */ b: 1 /* d */ 2; }",
         R"~(ElementName1"a" B.OpenBracket" {" Comment1" /" Comment2"* c" Comment3" */" ParamName" b" C.Base4":" ParamValue" 1" Comment1" /" Comment2"* d" Comment3" */" ParamValue" 2" C.Base5";" B.CloseBracket" }")~"},
        {L"@font-face /* c */ { }",
         R"~(AtRuleName"@font-face" Comment1" /" Comment2"* c" Comment3" */" B.OpenBracket" {" B.CloseBracket" }")~"},
        // The closer is the last star with its slash, blanks before it included.
        {L"/* **/ x /* a * */ /* / */",
         R"~(Comment1"/" Comment2"* *" Comment3"*/" ElementName1" x" Comment1" /" Comment2"* a *" Comment3" */" Comment1" /" Comment2"* /" Comment3" */")~"},
        // An open comment runs to the end of the text.
        {L"/* a", R"~(Comment1"/" Comment2"* a")~"},
    });
}

TEST(CSSLexTest, StyleCloseTagAndPhpAreTextInAStandaloneSheet)
{
    CheckGoldens({
        {L"</style> a", R"~(XML.TagBracket"</"@9400 C.Base6"style>" ElementName1" a")~"},
        // "<" in a value stays in it; after a block it leaves the machine in the base state.
        {L"a { b: 1 < 2; } < x </ *c*/",
         R"~(ElementName1"a" B.OpenBracket" {" ParamName" b" C.Base4":" ParamValue" 1"@9403 ParamValue" < 2"@9403 C.Base5";"@9403 B.CloseBracket" }"@9403 C.Base1" <"@9400 ElementName1" x"@9400 C.Base1" </"@9400 Star" *"@9400 ElementName1"c"@9400 Star"*"@9400 Comment1"/"@9400)~"},
        {L"<?php echo 1; ?>",
         R"~(C.Base1"<"@9400 C.Base1"?"@9400 ElementName1"php"@9400 ElementName1" echo"@9400 C.Base1" 1"@9400 C.Base1";"@9400 C.Base1" ?"@9400 C.Base6">"@9400)~"},
    });
}

TEST(CSSLexTest, StyleAttributesPairTheirQuotes)
{
    CheckGoldens<CStyleAttributeHost>({
        // Inside double quotes only apostrophes open strings, and the closing quote
        // (with what is pending) is B.Base3; the tag goes on after it.
        {L"x\"color: red; b: 'it''s' \"; c\" y",
         R"~(XML.Text"x" B.Base2""" ParamName"color" C.Base4":" ParamValue" red" C.Base5";" ParamName" b" C.Base4":" ParamValue" 'it''s'" B.Base3" "" XML.Text";" XML.Text" c" B.Base2""" ParamName" y")~"},
        // The other way about; an open string runs past the attribute's end.
        {L"x'color: \"a;b\"' y 'a: \"q' z",
         R"~(XML.Text"x" B.Base2"'" ParamName"color" C.Base4":" ParamValue" "a;b"" B.Base3"'" XML.Text" y" B.Base2" '" ParamName"a" C.Base4":" ParamValue" "q' z")~"},
        // No comments, braces or "<" inside an inline value: they are value text.
        {L"x\"a: 1 /* \" */ b: 2\" y",
         R"~(XML.Text"x" B.Base2""" ParamName"a" C.Base4":" ParamValue" 1 /*" B.Base3" "" XML.Text" *" XML.Text"/" XML.Text" b" XML.Text":" XML.Text" 2" B.Base2""" ParamName" y")~"},
        {L"x\"a: 1 } b < c\" y",
         R"~(XML.Text"x" B.Base2""" ParamName"a" C.Base4":" ParamValue" 1 } b < c" B.Base3""" XML.Text" y")~"},
        {L"x\"{a}\" y",
         R"~(XML.Text"x" B.Base2""" C.Base1"{" ParamName"a" C.Base1"}" B.Base3""" XML.Text" y")~"},
        // A comment returns to the block body, where the closing quote still ends the
        // attribute, though not inside the comment; the next attribute pairs afresh.
        {L"x\"/* c */ a: 1; /* \" */ b: 2\" y \"c:'q'\"",
         R"~(XML.Text"x" B.Base2""" Comment1"/" Comment2"* c" Comment3" */" ParamName" a" C.Base4":" ParamValue" 1" C.Base5";" Comment1" /" Comment2"* "" Comment3" */" ParamName" b" C.Base4":" ParamValue" 2" B.Base3""" XML.Text" y" B.Base2" "" ParamName"c" C.Base4":" ParamValue"'q'" B.Base3""")~"},
    });
}

// Under the XML/PHP system "<?", "<?=" and "<?php" begin PHP in the base, body and value
// states, and the PHP block returns to the state where "<" began.
TEST(CSSLexTest, PhpInsideCssReturnsWhereItBegan)
{
    CheckGoldens<CPhpInCssHost>({
        {L"a { b: 1 <?php x ?> 2; }",
         R"~(ElementName1"a" B.OpenBracket" {" ParamName" b" C.Base4":" ParamValue" 1"@9403 PHP.Begin" <?php"@9403 XML.Text" x"@9403 PHP.End" ?>"@9403 ParamValue" 2" C.Base5";" B.CloseBracket" }")~"},
        {L"<?php x ?> a { c <? y ?>: d }",
         R"~(PHP.Begin"<?php"@9400 XML.Text" x"@9400 PHP.End" ?>"@9400 ElementName1" a" B.OpenBracket" {" ParamName" c" PHP.Begin" <?"@9401 XML.Text" y"@9401 PHP.End" ?>"@9401 C.Base4":" ParamValue" d" B.CloseBracket" }")~"},
        {L"a { <?PHP z ?> } <?= w ?>",
         R"~(ElementName1"a" B.OpenBracket" {" PHP.Begin" <?PHP"@9401 XML.Text" z"@9401 PHP.End" ?>"@9401 B.CloseBracket" }" PHP.Begin" <?="@9400 XML.Text" w"@9400 PHP.End" ?>"@9400)~"},
    });
}

TEST(CSSLexTest, StringStatesNeedTheirClosingRule)
{
    CRegionLog log;
    CRegionMaker maker(&log);
    CCSSStatesSystem css(&Regions(), &maker);
    CPunctToken quote = MakeToken<CPunctToken>(L"'");
    // The states are built with a closing rule; one emptied by mistake is reported.
    struct CEmptied : CCSSStringInValueState
    {
        using CCSSStringInValueState::CCSSStringInValueState;
        void Empty() { m_aRules.clear(); }
    };
    CEmptied broken(&css);
    broken.BuildRules();
    std::vector<CStateRuleBase*> rules = broken.GetRules();
    broken.Empty();
    EXPECT_THROW(broken.OnEnter(quote), QM::Base::CCriticalError);
    for (CStateRuleBase* pRule : rules)
        delete pRule;
    // A built one takes the opening quote as its closer.
    EXPECT_TRUE(css.m_pStringInValue->OnEnter(quote));
    auto* pClose = dynamic_cast<const CSimpleRule*>(css.m_pStringInValue->GetRules().front());
    ASSERT_NE(pClose, nullptr);
    EXPECT_EQ(pClose->GetComparer()->GetText(), L"'");
}

TEST(CSSLexTest, RangeReparseGivesTheRegionsOfAFullParse)
{
    int nRestarts = 0;
    unsigned nSeed = 32;
    for (const char* szFixture : {"bootstrap-reboot.css", "bootstrap-excerpt.css"})
        nRestarts += CheckRangeReparse<CCSSStatesSystem>(Regions(), ReadFixture(szFixture), CssPieces(false),
                                                         nSeed++, 60, 30);
    // Most edits restart inside the text instead of lexing it all again.
    EXPECT_GT(nRestarts, 2000);
}

// Text that leaves CSS ("<", "</style") sets the context values an embedding
// system resumes by; a standalone sheet carries them on, and a re-parse resuming
// after them may carry other values. Regions and spans are still those of a full parse.
TEST(CSSLexTest, RangeReparseAroundTagTextGivesTheRegionsOfAFullParse)
{
    for (const char* szFixture : {"bootstrap-reboot.css", "bootstrap-excerpt.css"})
        CheckRangeReparse<CCSSStatesSystem>(Regions(), ReadFixture(szFixture), CssPieces(true), 3, 40, 30,
                                            false);
}

TEST(CSSLexTest, RandomTextNeverRaises)
{
    CheckRandomInput<CCSSStatesSystem>(Regions(), CssPieces(), 7, 1500);
    CheckRandomInput<CStyleAttributeHost>(Regions(), CssPieces(), 8, 500);
    CheckRandomInput<CPhpInCssHost>(Regions(), CssPieces(), 9, 500);
}
