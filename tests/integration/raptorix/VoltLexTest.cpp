// The Volt lexer in the HTML lexer, as a Volt document runs it: the regions of each construct
// in text and in attribute values of both quote kinds, the keyword list, PHP blocks beside
// Volt constructs, re-parse by range against full parses, and random input.

#include "tests/integration/raptorix/VoltKit.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/SynxErrors.h"
#include "Lib/SynxBase/TokenComparer.h"
#include "Lib/SynxBase/Tokens.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Lib/SynxBase/tests/LexTestKit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace VoltTesting;

namespace
{

// The log goes to a folder of the run's, where the test reads it back.
const auto* g_pUserData = ::testing::AddGlobalTestEnvironment(new QM::Testing::CTempUserData);

// A keyword file of the test's: for, in, set, if.
class CKeywordFile
{
public:
    explicit CKeywordFile(const std::string& sBody = "<keyword name=\"for\"/><keyword name=\"in\"/>"
                                                     "<keyword name=\"set\"/><keyword name=\"if\"/>")
    {
        WriteFile(m_folder.Path() + "/volt_ac.xml", "<root>" + sBody + "<filter name=\"upper\"/></root>");
    }
    std::wstring Path() const { return m_folder.W() + L"/volt_ac.xml"; }

private:
    QM::Testing::CTempFolder m_folder{"qm_volt"};
};

// The Volt regions alone.
std::vector<SRegionSeen> VoltOnly(const std::vector<SRegionSeen>& aSeen)
{
    std::vector<SRegionSeen> aVolt;
    for (const SRegionSeen& seen : aSeen)
        if (seen.pRegion && seen.pRegion->GetLanguage() == L"Volt")
            aVolt.push_back(seen);
    return aVolt;
}

std::string KindOf(const SRegionSeen& seen)
{
    return seen.pRegion ? Narrow(seen.pRegion->GetKey()) : "?";
}

// A construct, its Volt regions, and whether it ends (so that the markup goes on after it; one
// that does not end is checked for the regions it begins with).
struct SConstruct
{
    const wchar_t* szVolt;
    const char* szRegions;
    bool bCloses = true;
};

// Where a construct is put: before it, after it, and the kind of markup region that must follow it.
struct SSurrounding
{
    const wchar_t* szBefore;
    const wchar_t* szAfter;
    const char* szNext;
};

const SSurrounding kSurroundings[] = {
    {L"<div>", L"z</div>", "XML:Text"},
    {L"<a title=\"", L"z\">", "XML:Tag Attribute Value"},
    {L"<a title='", L"z'>", "XML:Tag Attribute Value"},
};

void CheckConstructs(const std::vector<SConstruct>& aCases, const QM::PluginKit::CTemplateKeywords* pKeywords)
{
    for (const SConstruct& c : aCases)
        for (const SSurrounding& where : kSurroundings)
        {
            const std::wstring sText = std::wstring(where.szBefore) + c.szVolt + where.szAfter;
            auto pDoc = MakeVolt(sText, pKeywords);
            pDoc->Parse();
            const std::vector<SRegionSeen> aSeen = pDoc->Stored();
            std::vector<SRegionSeen> aVolt = VoltOnly(aSeen);
            for (SRegionSeen& seen : aVolt)
                seen.nContext = 0;
            const std::string sVolt = Format(VoltLabels(), sText, aVolt);
            if (!c.bCloses)
            {
                EXPECT_EQ(sVolt.substr(0, std::strlen(c.szRegions)), c.szRegions) << Narrow(sText);
                continue;
            }
            EXPECT_EQ(sVolt, c.szRegions) << Narrow(sText);
            // The markup goes on after the closer in the state the construct began in.
            std::size_t nLast = 0;
            for (std::size_t i = 0; i < aSeen.size(); ++i)
                if (aSeen[i].pRegion->GetLanguage() == L"Volt")
                    nLast = i;
            ASSERT_LT(nLast + 1, aSeen.size()) << Narrow(sText);
            EXPECT_EQ(KindOf(aSeen[nLast + 1]), where.szNext) << Narrow(sText);
        }
}

std::vector<std::wstring> VoltPieces()
{
    return {L"{{",  L"}}",   L"{%",     L"%}",     L"{#",        L"#}",   L"{",     L"}",     L"%",   L"#",
            L"|",   L" | ",  L"'",      L"\"",     L"\\",        L"(",    L")",     L"[",     L"]",   L".",
            L",",   L":",    L"~",      L" ",      L"\n",        L"\t",   L"user",  L"name",  L"for", L" in ",
            L"12",  L"3.5",  L"upper",  L"f(",     L"<p x='",    L"'>",   L"<a y=\"", L"\">",  L"</p>", L"<",
            L">",   L"=",    L"<script>", L"</script>", L"<style>", L"</style>", L"<!--", L"-->", L"<?php ", L"?>",
            L"{{ a|e }}", L"{% if x %}", L"{% endif %}", L"{# c #}", L"\u00e9"};
}

} // namespace

// The output and statement tags, their names, filters, brackets and closers.
TEST(VoltLexer, Tags)
{
    CKeywordFile file;
    const QM::PluginKit::CTemplateKeywords keywords(file.Path(), 1);
    CheckConstructs(
        {
            {L"{{ user.name|upper }}",
             "Start\"{{\" Variable\" user\" Base\".\" Variable\"name\" Base\"|\" Filter\"upper\" End\" }}\""},
            // A bar after a blank is tag text; the name after it is a name like any other.
            {L"{{ user.name | upper }}",
             "Start\"{{\" Variable\" user\" Base\".\" Variable\"name\" Base\" |\" Variable\" upper\" End\" }}\""},
            {L"{% for item in items %}",
             "Start\"{%\" KeyWord\" for\" Variable\" item\" KeyWord\" in\" Variable\" items\" End\" %}\""},
            // Blanks before "(" do not matter, a line break does.
            {L"{{ f (x) }}", "Start\"{{\" Function\" f\" Open\" (\" Variable\"x\" Close\")\" End\" }}\""},
            {L"{{ f\n(x) }}", "Start\"{{\" Variable\" f\" Base\"\\n\" Open\"(\" Variable\"x\" Close\")\" End\" }}\""},
            {L"{{ a[0]|join(', ') }}",
             "Start\"{{\" Variable\" a\" Open\"[\" Number\"0\" Close\"]\" Base\"|\" Filter\"join\" Open\"(\" "
             "StrOpen\"'\" Str\",\" StrClose\" '\" Close\")\" End\" }}\""},
            // A "}" followed by a blank is a bracket; the first "}}" ends the tag.
            {L"{{ {'a': 1} }}", "Start\"{{\" Open\" {\" StrOpen\"'\" Str\"a\" StrClose\"'\" Base\":\" Number\" 1\" "
                                "Close\"}\" End\" }}\""},
            {L"{{ {'a': 1}}}", "Start\"{{\" Open\" {\" StrOpen\"'\" Str\"a\" StrClose\"'\" Base\":\" Number\" 1\" "
                               "End\"}}\""},
            // "%" is tag text in an output tag and in the middle of a statement tag.
            {L"{{ a % b }}", "Start\"{{\" Variable\" a\" Base\" %\" Variable\" b\" End\" }}\""},
            {L"{% set x = a % b %}", "Start\"{%\" KeyWord\" set\" Variable\" x\" Base\" =\" Variable\" a\" Base\" %\" "
                                     "Variable\" b\" End\" %}\""},
            // The digit class reads a decimal number whole.
            {L"{{ 3.14 }}", "Start\"{{\" Number\" 3.14\" End\" }}\""},
            {L"{{a}}", "Start\"{{\" Variable\"a\" End\"}}\""},
            // A statement tag ends only at "%}": its "}" are brackets.
            {L"{% if a }} b %}",
             "Start\"{%\" KeyWord\" if\" Variable\" a\" Close\" }\" Close\"}\" Variable\" b\" End\" %}\""},
            {L"{% if a }}", "Start\"{%\" KeyWord\" if\" Variable\" a\" Close\" }\" Close\"}\"", false},
        },
        &keywords);
}

// A string ends at the quote that opened it, whatever stands before it; it may hold the other
// quote and line breaks.
TEST(VoltLexer, Strings)
{
    CheckConstructs(
        {
            {L"{{ \"it's\nok\" }}", "Start\"{{\" StrOpen\" \"\" Str\"it's\\nok\" StrClose\"\"\" End\" }}\""},
            {L"{{ '' ~ \"\" }}",
             "Start\"{{\" StrOpen\" '\" StrClose\"'\" Base\" ~\" StrOpen\" \"\" StrClose\"\"\" End\" }}\""},
            // No escape character: the string ends at the inner quote, and the next quote opens a
            // string that runs on past the closer.
            {L"{{ 'a\\'b' }}", "Start\"{{\" StrOpen\" '\" Str\"a\\\" StrClose\"'\" Variable\"b\" StrOpen\"'\"",
             false},
        },
        nullptr);
    EXPECT_EQ(Dump(L"{{ 'a\\'b' }}c'd", nullptr),
              "Start\"{{\" StrOpen\" '\" Str\"a\\\" StrClose\"'\" Variable\"b\" StrOpen\"'\" Str\" }}c\" StrClose\"'\" "
              "Variable\"d\"");
}

TEST(VoltLexer, Comments)
{
    CheckConstructs(
        {
            {L"{# a ## b #}", "CmtOpen\"{\" Cmt\"# a ## b\" CmtClose\" #}\""},
            {L"{# {{ x }} %} #}", "CmtOpen\"{\" Cmt\"# {{ x }} %}\" CmtClose\" #}\""},
            {L"{##}", "CmtOpen\"{\" Cmt\"#\" CmtClose\"#}\""},
            // The last "#" is followed by a blank and "}": the comment runs on.
            {L"{# a # }", "CmtOpen\"{\" Cmt\"# a # }", false},
        },
        nullptr);
}

// A "{" that no "{", "%" or "#" follows at once is the markup's.
TEST(VoltLexer, NotVolt)
{
    EXPECT_EQ(Dump(L"{ { a }} {a} {% x", nullptr), "XML:Text\"{\" XML:Text\" { a }}\" XML:Text\" {a}\" Start\" {%\" Variable\" x\"");
    // A name at the end of the text has no "(" after it.
    EXPECT_EQ(Dump(L"<p x='{a}'>", nullptr),
               "XML:Tag Bracket\"<\" XML:Tag Name\"p\" XML:Tag Attribute Name\" x\" "
               "XML:Tag Attribute Equalation\"=\" XML:Tag Attribute Bracket\"'\" XML:Tag Attribute Value\"{a}\" "
               "XML:Tag Attribute Bracket\"'\" XML:Tag Bracket\">\"");
}

// In a PHP page a PHP block beside Volt constructs is PHP, also inside an attribute value, and
// the constructs after it are Volt again.
TEST(VoltLexer, PhpBlocksBesideConstructs)
{
    EXPECT_EQ(Dump(L"{{ a }}<?php echo \"}}\"; ?>{{ b }}", nullptr, EHost::PhpPage),
              "Start\"{{\" Variable\" a\" End\" }}\" PHP:PHP Begin\"<?php\" PHP:PHP KeyWord\" echo\" "
              "PHP:StringBegin\" \"\" PHP:Php String\"}}\" PHP:StringEnd\"\"\" PHP:Semicolon\";\" PHP:PHP End\" ?>\" "
              "Start\"{{\" Variable\" b\" End\" }}\"");
    EXPECT_EQ(Dump(L"<p title='{{ a }}<?= $b ?>{# c #}'>", nullptr, EHost::PhpPage),
              "XML:Tag Bracket\"<\" XML:Tag Name\"p\" XML:Tag Attribute Name\" title\" "
              "XML:Tag Attribute Equalation\"=\" XML:Tag Attribute Bracket\"'\" Start\"{{\" Variable\" a\" End\" }}\" "
              "PHP:PHP Begin\"<?=\" PHP:Var Dollar\" $\" PHP:Var Name\"b\" PHP:PHP End\" ?>\" CmtOpen\"{\" Cmt\"# c\" "
              "CmtClose\" #}\" XML:Tag Attribute Bracket\"'\" XML:Tag Bracket\">\"");
}

// The keyword file: read once per run for every document, its bad words skipped.
TEST(VoltLexer, KeywordFile)
{
    const std::wstring sFor = L"{% for item in items %}";
    // Without a file (or with a missing one) keywords are names.
    EXPECT_EQ(Dump(sFor, nullptr),
              "Start\"{%\" Variable\" for\" Variable\" item\" Variable\" in\" Variable\" items\" End\" %}\"");
    const QM::PluginKit::CTemplateKeywords missing(L"/nonexistent/volt_ac.xml", 1);
    EXPECT_EQ(Dump(sFor, &missing), Dump(sFor, nullptr));
    EXPECT_EQ(missing.GetTable().GetCount(), 0u);

    // A word listed twice and one of 31 characters are skipped, with a log line each; the rest
    // colour.
    const std::string sLong(31, 'w');
    CKeywordFile file("<keyword name=\"for\"/><keyword name=\"" + sLong +
                      "\"/><keyword name=\"in\"/><keyword name=\"for\"/><keyword name=\"\"/>");
    const QM::PluginKit::CTemplateKeywords keywords(file.Path(), 1);
    EXPECT_EQ(Dump(sFor, &keywords),
              "Start\"{%\" KeyWord\" for\" Variable\" item\" KeyWord\" in\" Variable\" items\" End\" %}\"");
    EXPECT_EQ(keywords.GetTable().GetCount(), 2u);
    int nSkipped = 0;
    for (const std::string& sLine : QM::Testing::CTempUserData::Lines("quillmere.log"))
        if (sLine.find("Keyword skipped") != std::string::npos && sLine.find(Narrow(file.Path())) != std::string::npos)
        {
            ++nSkipped;
            EXPECT_TRUE(sLine.find(sLong) != std::string::npos || sLine.find(": for") != std::string::npos) << sLine;
        }
    EXPECT_EQ(nSkipped, 2);

    // Every document of the run shares the one reading.
    for (int n = 0; n < 5; ++n)
        MakeVolt(sFor, &keywords)->Parse();
    EXPECT_EQ(keywords.GetReadCount(), 1);

    // The program's own list colours the statements of the fixtures.
    const QM::PluginKit::CTemplateKeywords shipped(L"" QM_VOLT_KEYWORDS, 1);
    EXPECT_GE(shipped.GetTable().GetCount(), 40u);
    EXPECT_EQ(Dump(sFor, &shipped), Dump(sFor, &keywords));
}

// A construct's regions carry the context the markup entered it with; in text the markup after
// it goes on as if the construct were not there.
TEST(VoltLexer, Contexts)
{
    auto plain = MakeVolt(L"<p>t</p>x", nullptr), volt = MakeVolt(L"<p>{{ a }}t</p>{# b #}x", nullptr);
    plain->Parse();
    volt->Parse();
    std::vector<std::uint32_t> aPlain, aHost;
    for (const SRegionSeen& seen : plain->Stored())
        aPlain.push_back(seen.nContext);
    for (const SRegionSeen& seen : volt->Stored())
        if (seen.pRegion->GetLanguage() != L"Volt")
            aHost.push_back(seen.nContext);
    EXPECT_EQ(aHost, aPlain);

    auto attr = MakeVolt(L"<p x='{{ a|e }}' y=\"{# b #}\" z='{% c %}'>", nullptr);
    attr->Parse();
    const std::vector<SRegionSeen> aSeen = attr->Stored();
    for (std::size_t i = 1; i < aSeen.size(); ++i)
    {
        if (aSeen[i].pRegion->GetLanguage() != L"Volt")
            continue;
        // The quote that opened the value was closed by the entry, with the entry's context.
        EXPECT_NE(aSeen[i].nContext, 0u) << i;
        EXPECT_EQ(aSeen[i].nContext, aSeen[i - 1].nContext) << i;
    }
}

// The frame's restart: a record of the language sets where the construct returns (the host's
// state for its context) and gives the state its context.
TEST(VoltLexer, RestartSetsReturnAndContext)
{
    auto pDoc = MakeVolt(L"<p x='{{ a }}'>", nullptr);
    pDoc->Parse();
    auto& volt = dynamic_cast<CVoltStatesSystem&>(*pDoc->Guest());
    auto& html = dynamic_cast<QM::SyntaxParser::CHtmlStatesSystem&>(*pDoc->Host());
    QM::SyntaxParser::SStateRegion record;
    record.m_pRegion = VoltRegions().m_regions.m_pVariable;
    record.m_nContext = html.m_xml.Context(1);
    volt.OnRegionChange(volt.m_pContent, &record);
    EXPECT_EQ(volt.GetOuterState(), html.m_xml.GetStateForRegion(html.m_xml.Context(1)));
    EXPECT_EQ(volt.m_pContent->GetContext(), html.m_xml.Context(1));
    EXPECT_EQ(volt.m_pCloseTag->GetParentState(), volt.GetOuterState());
    // A context the host does not know: back to the host's start state.
    record.m_nContext = 0x12345;
    volt.OnRegionChange(volt.m_pContent, &record);
    EXPECT_EQ(volt.GetOuterState(), html.GetStartState());
    // A record of the host's changes nothing of the construct's.
    record.m_pRegion = HostRegions().m_pXml->m_pText;
    volt.OnRegionChange(volt.m_pContent, &record);
    EXPECT_EQ(volt.m_pContent->GetContext(), 0x12345u);
}

// The closing state's entry test raises the consistency error when it runs before its rules
// exist (the content state arms its comparer).
TEST(VoltLexer, EntryBeforeRulesRaises)
{
    CVoltStatesSystem volt(VoltRegions(), nullptr);
    volt.m_pCloseTag->SetEnterComparer(new QM::SyntaxParser::CTokenComparer(QM::SyntaxParser::TokenPunct, L"}"));
    EXPECT_THROW(volt.m_pCloseTag->OnEnter(QM::SyntaxParser::Testing::MakeToken<QM::SyntaxParser::CPunctToken>(L"}")),
                 QM::Base::CCriticalError);
}

// The region set: 17 distinct regions in order, with their names, style words and colours.
TEST(VoltLexer, RegionSet)
{
    const SVoltRegionSet set;
    ASSERT_EQ(set.GetCount(), 17u);
    const SVoltRegions& r = set.m_regions;
    EXPECT_EQ(set.At(0), r.m_pBase);
    EXPECT_EQ(set.At(16), r.m_pArea);
    for (std::size_t i = 0; i < set.GetCount(); ++i)
        for (std::size_t j = i + 1; j < set.GetCount(); ++j)
            EXPECT_NE(set.At(i), set.At(j));
    EXPECT_EQ(r.m_pOpenBracket->GetKey(), L"Volt:Volt Base");
    EXPECT_EQ(r.m_pCommentClose->GetName(), L"Volt Comment");
    EXPECT_EQ(r.m_pStart->GetLanguage(), L"Volt");
    EXPECT_EQ(r.m_pVariable->GetColor().m_crFore, 0x000088u);
    EXPECT_EQ(r.m_pFunction->GetColor().m_crFore, 0x880000u);
    EXPECT_EQ(r.m_pNumber->GetColor().m_crFore, 0x3C641Eu);
    EXPECT_EQ(r.m_pStart->GetColor().m_crFore, 0xFF6464u);
    EXPECT_EQ(r.m_pKeyWord->GetFontStyle(), 2);
    EXPECT_EQ(r.m_pArea->GetFontStyle(), 0);
    EXPECT_EQ(r.m_pArea->GetColor().m_crBack, 0xFEFCF5u);
    EXPECT_EQ(r.m_pArea->GetColor().m_dwFlags, 0u);
}

// A range re-parse after every edit of real templates gives exactly what a full parse gives.
TEST(VoltLexer, RangeReparseEqualsFullParse)
{
    const QM::PluginKit::CTemplateKeywords keywords(L"" QM_VOLT_KEYWORDS, 1);
    const FMakeText fnMake = [&](const std::wstring& s) -> std::unique_ptr<ILexText> { return MakeVolt(s, &keywords); };
    // Of the edits made inside a construct, how many re-parses began inside the text.
    int nInConstruct = 0, nInConstructResumed = 0;
    const FEditSeen fnEdit = [&](const std::wstring& sBefore, const std::vector<SRegionSeen>& aBefore, std::size_t nAt,
                                 bool bResumed)
    {
        const QM::Base::CTextPoint pt = PointOf(sBefore, nAt);
        for (const SRegionSeen& seen : aBefore)
            if (seen.pRegion->GetLanguage() == L"Volt" && seen.ptStart < pt && pt < seen.ptEnd)
            {
                ++nInConstruct;
                nInConstructResumed += bResumed;
                return;
            }
    };
    int nSeed = 211;
    for (const char* szFile : {"layout.volt", "products.volt"})
    {
        const std::wstring sText = ReadFixture(szFile);
        ASSERT_GT(sText.size(), 2000u) << szFile;
        const int nRestarts = CheckRangeReparse(fnMake, VoltLabels(), sText, VoltPieces(), nSeed++, 12, 30, true, fnEdit);
        EXPECT_GT(nRestarts, 12 * 30 / 2) << szFile << ": re-parses should mostly restart inside the text";
    }
    EXPECT_GT(nInConstruct, 60);
    EXPECT_GT(nInConstructResumed, nInConstruct * 3 / 4)
        << "edits inside constructs should mostly re-parse from the markup before the construct";
    // Constructs close together in attribute values of both quote kinds.
    std::wstring sDense;
    for (int n = 0; n < 20; ++n)
        sDense += L"<a href=\"{{ url('x/" + std::to_wstring(n) + L"') }}\" title='{{ t|e }}{# c #}'>{% if a %}" +
                  L"{{ n }}{% endif %}</a>\n";
    EXPECT_GT(CheckRangeReparse(fnMake, VoltLabels(), sDense, VoltPieces(), 7, 20, 30), 200);
}

// Random input never raises (no "Parser States Error!!!" either), and a construct put anywhere
// in text or in a quoted value hands the markup back in the state it came from.
TEST(VoltLexer, RandomInput)
{
    const QM::PluginKit::CTemplateKeywords keywords(L"" QM_VOLT_KEYWORDS, 1);
    const FMakeText fnMake = [&](const std::wstring& s) -> std::unique_ptr<ILexText> { return MakeVolt(s, &keywords); };
    CheckRandomInput(fnMake, VoltPieces(), 21, 600);
    const FMakeText fnPhp = [&](const std::wstring& s) -> std::unique_ptr<ILexText>
    { return MakeVolt(s, &keywords, EHost::PhpPage); };
    CheckRandomInput(fnPhp, VoltPieces(), 22, 300);

    // Closed constructs made of random inner pieces (no closer among them), in each surrounding.
    const std::vector<std::wstring> aInner = {L" a", L".b", L"|e", L" | f", L"(", L")", L"[1]", L" 'x}}'", L" \"%}\"",
                                              L" %", L"\n", L" ~ ", L"{", L" {a: 1} ", L"#", L"} "};
    std::mt19937 random(23);
    for (int n = 0; n < 300; ++n)
    {
        std::wstring sInner;
        for (int i = int(random() % 6); i > 0; --i)
            sInner += aInner[random() % aInner.size()];
        const int nKind = int(random() % 3);
        std::wstring sConstruct;
        if (nKind == 0)
            sConstruct = L"{{" + sInner + L" }}";
        else if (nKind == 1)
            sConstruct = L"{%" + sInner + L" %}";
        else
            sConstruct = L"{#" + sInner + L" #}";
        // A "{" right before a statement tag's closer would leave the tag open; a "#" right
        // before "}" closes a comment early: both are what the language says.
        if (sConstruct.find(L"{ %}") != std::wstring::npos || sConstruct.find(L"{ }}") != std::wstring::npos)
            continue;
        const SSurrounding& where = kSurroundings[random() % std::size(kSurroundings)];
        const std::wstring sText = std::wstring(where.szBefore) + sConstruct + where.szAfter;
        auto pDoc = MakeVolt(sText, &keywords);
        ASSERT_NO_THROW(pDoc->Parse()) << Narrow(sText);
        std::vector<SRegionSeen> aSeen = pDoc->Stored();
        // The region holding the "z" after the construct.
        const QM::Base::CTextPoint ptZ = PointOf(sText, sText.find(L'z', std::wcslen(where.szBefore) + sConstruct.size()));
        std::string sNext;
        for (const SRegionSeen& seen : aSeen)
            if (!(seen.ptEnd <= ptZ) && (seen.ptStart <= ptZ))
            {
                sNext = KindOf(seen);
                break;
            }
        EXPECT_EQ(sNext, where.szNext) << Narrow(sText);
    }
}
