// The YAML lexer in the parser library's parser: the regions it makes of map keys, list items,
// flow collections and comments, and range re-parses after edits, which must leave the regions of
// a full parse.
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxBase/Reader.h"
#include "Synx/Parser/ParserBase.h"
#include "Synx/Parser/tests/ParserKit.h"
#include "tools/lexdump_yaml/YamlParser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace YamlLexTest
{

using namespace QM::SyntaxParser;
using Strata::CYamlStatesSystem;
using Strata::Testing::CYamlParser;
using Strata::Testing::RegionNumber;

struct SRegion
{
    const ISynRegion* pRegion;
    QM::Base::CTextPoint ptStart, ptEnd;
    std::uint32_t nContext;
    bool operator==(const SRegion&) const = default;
};

class CRegionList : public IStateRegionHandler
{
public:
    bool OnParseBegin(const SChangedRange&, std::shared_ptr<IReader>) override { return true; }
    void OnParseEnd() override {}
    void OnParseDone() override {}
    bool OnRegion(const SStateRegion& r) override
    {
        m_aSeen.push_back({r.m_pRegion, r.m_ptStart, r.m_ptEnd, r.m_nContext});
        return false;
    }
    std::wstring GetHandlerName() override { return L"RegionList"; }
    std::vector<SRegion> m_aSeen;
};

struct SYamlText : Testing::TParsedText<CYamlParser>
{
    using TParsedText::TParsedText;
    std::vector<SRegion> Stored()
    {
        CRegionList list;
        parser.ReplayCache(&list);
        return list.m_aSeen;
    }
};

std::string Narrow(const std::wstring& s)
{
    std::string out;
    for (wchar_t ch : s)
        out += ch == L'\n' ? std::string("\\n") : std::string(1, ch < 0x80 ? char(ch) : '?');
    return out;
}

// N"text" per region: its number in the YAML set and its text from its start (its leading
// blanks) to its end.
std::string Format(const std::wstring& sText, const std::vector<SRegion>& aSeen, std::size_t nFrom = 0,
                   std::size_t nCount = std::string::npos)
{
    std::ostringstream os;
    for (std::size_t i = nFrom; i < aSeen.size() && i - nFrom < nCount; ++i)
    {
        if (os.tellp() > 0)
            os << ' ';
        const std::size_t a = Testing::OffsetOf(sText, aSeen[i].ptStart), b = Testing::OffsetOf(sText, aSeen[i].ptEnd);
        os << RegionNumber(aSeen[i].pRegion) << '"' << Narrow(sText.substr(a, b > a ? b - a : 0)) << '"';
    }
    return os.str();
}

// The state the lexer is in after the text: its name.
std::string StateName(const CYamlStatesSystem& s, const CState* p)
{
    const std::pair<const CState*, const char*> aNames[] = {
        {s.m_pBase, "block"},           {s.m_pListItem, "list item"},
        {s.m_pMapValue, "map value"},   {s.m_pMapKey, "map key"},
        {s.m_pFlowMapping, "flow mapping"}, {s.m_pFlowMapKey, "flow map key"},
        {s.m_pFlowMapValue, "flow map value"}, {s.m_pFlowSequence, "flow sequence"},
        {s.m_pComment, "comment"}};
    for (const auto& [pState, szName] : aNames)
        if (pState == p)
            return szName;
    return "?";
}

struct SCase
{
    const wchar_t* szText;
    const char* szRegions;
    const char* szEndState;
};

void CheckCases(std::initializer_list<SCase> aCases)
{
    for (const SCase& c : aCases)
    {
        SYamlText doc(c.szText);
        doc.parser.Parse(true);
        EXPECT_EQ(Format(c.szText, doc.Stored()), c.szRegions) << "text: " << Narrow(c.szText);
        EXPECT_EQ(StateName(*doc.pImpl->m_pYaml, doc.pImpl->GetCurrentState()), c.szEndState)
            << "text: " << Narrow(c.szText);
    }
}

std::wstring ReadFixture(const std::string& sName)
{
    std::ifstream in(std::string(QM_YAML_FIXTURES) + "/" + sName, std::ios::binary);
    EXPECT_TRUE(in.good()) << sName;
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::wstring(s.begin(), s.end()); // the fixtures are ASCII
}

// Regions: 1 map key, 2/3/5 base (3 a flow comma, 5 a list item's dash), 4 sequence, 6 "{",
// 7 a closing bracket or an inner "[", 8 an outer "[", 10 comment.
TEST(YamlLexer, BlockKeysValuesListItemsAndComments)
{
    CheckCases({
        {L"key: value\n", R"(1"key:" 2" value\n")", "block"},
        {L"key:\n", R"(1"key:" 2"\n")", "block"},
        {L"  nested:  deep value \n", R"(1"  nested:" 2"  deep value \n")", "block"},
        {L"- a # c\n", R"(5"-" 4" a" 10" # c" 2"\n")", "block"},
        // A list item is sequence text to the end of its line: a colon there makes no key.
        {L"- a: b\n", R"(5"-" 4" a: b" 2"\n")", "block"},
        // A hyphen in a block key starts a list item.
        {L"foo-bar: x\n", R"(2"foo" 5"-" 4"bar: x" 2"\n")", "block"},
        // A bare word waits for the next close: a key takes it, a list item or a comment leaves it base.
        {L"word\nkey: v\n", R"(1"word\nkey:" 2" v\n")", "block"},
        {L"word\n- x\n", R"(2"word\n" 5"-" 4" x" 2"\n")", "block"},
        {L"word\n# c\n", R"(2"word\n" 10"# c" 2"\n")", "block"},
        {L"k: v # c # d\n", R"(1"k:" 2" v" 10" # c # d" 2"\n")", "block"},
        {L"k: # c\n  a: b\n", R"(1"k:" 10" # c" 2"\n" 1"  a:" 2" b\n")", "block"},
        // Closing brackets outside a flow collection are text.
        {L"] x\n", R"(2"] x\n")", "block"},
        {L"- a ] }\n", R"(5"-" 4" a ] }" 2"\n")", "block"},
        {L"k: a}\n", R"(1"k:" 2" a}\n")", "block"},
        {L"k:}\n", R"(1"k:" 2"}\n")", "block"},
    });
}

TEST(YamlLexer, FlowMappingsAndSequences)
{
    CheckCases({
        {L"{a: b, c: d}\n", R"(6"{" 1"a:" 2" b" 3"," 1" c:" 2" d" 7"}" 2"\n")", "block"},
        {L"[a, [b]]\n", R"(8"[" 4"a" 3"," 7" [" 4"b" 7"]" 7"]" 2"\n")", "block"},
        // After a blank the bracket is met in the value: back there after it (code 1).
        {L"k: [a] x: y\n", R"(1"k:" 8" [" 4"a" 7"]" 2" x: y\n")", "block"},
        {L"k: [a]", R"(1"k:" 8" [" 4"a" 7"]")", "map value"},
        // Right after the colon it is met in the key, which returns to the block (code 0).
        {L"k:[a] x: y\n", R"(1"k:" 8"[" 4"a" 7"]" 1" x:" 2" y\n")", "block"},
        {L"k:[a]", R"(1"k:" 8"[" 4"a" 7"]")", "block"},
        // A "{" inside a value is value text: the first "}" ends the mapping.
        {L"{a: {b: c}} d: e\n", R"(6"{" 1"a:" 2" {b: c" 7"}" 1"} d:" 2" e\n")", "block"},
        {L"{a:{b: c}}\n", R"(6"{" 1"a:" 6"{" 1"b:" 2" c" 7"}" 7"}" 2"\n")", "block"},
        {L"{a:[b]}\n", R"(6"{" 1"a:" 8"[" 4"b" 7"]" 7"}" 2"\n")", "block"},
        {L"{a: [b, c], d: e}\n", R"(6"{" 1"a:" 8" [" 4"b" 3"," 4" c" 7"]" 3"," 1" d:" 2" e" 7"}" 2"\n")",
         "block"},
        {L"k: {a: 1}\n", R"(1"k:" 6" {" 1"a:" 2" 1" 7"}" 2"\n")", "block"},
        {L"- {a: 1}\n", R"(5"-" 6" {" 1"a:" 2" 1" 7"}" 2"\n")", "block"},
        // A "#" inside brackets starts no comment.
        {L"[a # b]\n", R"(8"[" 4"a # b" 7"]" 2"\n")", "block"},
        {L"{a: b # c}\n", R"(6"{" 1"a:" 2" b # c" 7"}" 2"\n")", "block"},
        // A flow collection may span lines.
        {L"k: [a,\n  b]\nn: m\n", R"(1"k:" 8" [" 4"a" 3"," 4"\n  b" 7"]" 2"\n" 1"n:" 2" m\n")", "block"},
    });
}

// What is pending when the text ends is closed with the regions of the state it ends in; a
// comment on a last line without a line break is a comment.
TEST(YamlLexer, WhatTheTextEndsInsideIsClosedAtTheEnd)
{
    CheckCases({
        {L"k: v # c", R"(1"k:" 2" v" 10" # c")", "comment"},
        {L"# only", R"(10"# only")", "comment"},
        {L"- item", R"(5"-" 4" item")", "list item"},
        {L"key: value", R"(1"key:" 2" value")", "map value"},
        {L"[a, b", R"(8"[" 4"a" 3"," 4" b")", "flow sequence"},
        {L"word", R"(2"word")", "block"},
        {L"", "", "block"},
    });
}

TEST(YamlLexer, TheReturnCodesAreTheCrc8OfYamlTimes256PlusN)
{
    EXPECT_EQ(CYamlStatesSystem::ReturnCode(0), 0xB500u);
    EXPECT_EQ(CYamlStatesSystem::ReturnCode(1), 0xB501u);
    EXPECT_EQ(CYamlStatesSystem::ReturnCode(2), 0xB502u);
    EXPECT_EQ(CYamlStatesSystem::ReturnCode(3), 0xB503u);
    // They are what a flow sequence's records carry: code 1 in a block value, 2 in a mapping.
    for (const auto& [szText, nCode] : {std::pair{L"k: [a]", 0xB501u}, std::pair{L"{k: v [a]}", 0xB503u},
                                        std::pair{L"{[a]}", 0xB502u}, std::pair{L"[a]", 0xB500u}})
    {
        SYamlText doc(szText);
        doc.parser.Parse(true);
        bool bSeen = false;
        for (const SRegion& r : doc.Stored())
            if (RegionNumber(r.pRegion) == Strata::YamlSequence)
            {
                EXPECT_EQ(r.nContext, nCode) << Narrow(szText);
                bSeen = true;
            }
        EXPECT_TRUE(bSeen) << Narrow(szText);
    }
}

TEST(YamlLexer, RangeReparsesGiveTheRegionsOfAFullParse)
{
    const std::wstring sAlphabet = L"{}[]-:#, \nabkey";
    std::mt19937 random(20270101);
    int nRestarts = 0;
    for (const char* szFixture : {"settings.yml", "databases.yml", "flows.yml"})
    {
        const std::wstring sWhole = ReadFixture(szFixture);
        for (int nRun = 0; nRun < 30; ++nRun)
        {
            const std::size_t nLength = std::min<std::size_t>(sWhole.size(), 600);
            const std::size_t nFrom = std::uniform_int_distribution<std::size_t>(0, sWhole.size() - nLength)(random);
            SYamlText doc(sWhole.substr(nFrom, nLength));
            doc.parser.Parse(true);
            for (int nEdit = 0; nEdit < 40; ++nEdit)
            {
                const std::wstring sBefore = doc.Text();
                const std::size_t nSize = sBefore.size();
                const std::size_t nAt = std::uniform_int_distribution<std::size_t>(0, nSize)(random);
                if (nSize == 0 || random() % 2 == 0)
                {
                    std::wstring sPiece;
                    for (std::size_t n = 1 + random() % 3; n > 0; --n)
                        sPiece += sAlphabet[random() % sAlphabet.size()];
                    doc.Insert(nAt, sPiece);
                }
                else
                    doc.Erase(nAt, std::uniform_int_distribution<std::size_t>(0, std::min<std::size_t>(4, nSize - nAt))(
                                       random));
                if (doc.pImpl->GetCache().GetChangedRange().m_nMode != SChangedRange::Full)
                    ++nRestarts;
                SYamlText fresh(doc.Text());
                fresh.parser.Parse(true);
                const std::string sDifference = Testing::ReparseDifference(
                    doc.Stored(), fresh.Stored(), [&](const std::vector<SRegion>& a, std::size_t n, std::size_t c)
                    { return Format(doc.Text(), a, n, c); });
                if (!sDifference.empty())
                    FAIL() << szFixture << " run " << nRun << " edit " << nEdit << ": " << sDifference << "\nbefore:\n"
                           << Narrow(sBefore) << "\nafter:\n" << Narrow(doc.Text());
            }
        }
    }
    // Most edits lex again from a place inside the text, not from its top.
    EXPECT_GT(nRestarts, 1500);
}

} // namespace YamlLexTest
