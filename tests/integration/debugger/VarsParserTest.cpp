// The stop-report reader: frames, the variables of a frame as a tree, the copy of the globals
// into other frames, references, texts and the errors of a report that cannot be read.
#include "Stepper/Components/VarsParser/tests/ReportBuilder.h"

#include "Stepper/Components/VarsParser/VariablesSaxParser.h"

#include "Interface/Base/Exception.h"
#include "Lib/dbgchannel/Messages.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/TempFolder.h"
#include "Quillmere/Encoding/Encoding.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

using namespace QM::Stepper;
using StepperTest::ReportText;
using StepperTest::SFrameText;
using StepperTest::SVar;

namespace
{

using It = CVariableTree::iterator;

// name:type=value, members in braces, siblings separated by blanks.
std::string Dump(const tree<CPhpVariable>& t, It parent = It())
{
    std::string s;
    for (It it = t.first_of(parent); it.node; it = CVariableTree::next_sibling(it))
    {
        if (!s.empty())
            s += ' ';
        s += Win::ToUtf8(it->m_sName) + ":" + Win::ToUtf8(it->m_sType) + "=" + Win::ToUtf8(it->m_sValue);
        if (CVariableTree::first_child(it).node)
            s += "{" + Dump(t, it) + "}";
    }
    return s;
}

SVar Long(const std::string& sName, const std::string& sValue)
{
    return SVar{sName, "LONG", sValue};
}

SVar Array(const std::string& sName, const std::string& sId, std::vector<SVar> aMembers)
{
    return SVar{sName, "ARRAY", std::to_string(aMembers.size()), sId, std::move(aMembers)};
}

SVar Ref(const std::string& sName, const std::string& sId)
{
    return SVar{sName, "SERIATED", "", sId};
}

struct SEdgeCase
{
    const char* pszName;
    std::vector<SFrameText> aFrames;
    // Per frame: its tree, or "-" for a frame left unparsed.
    std::vector<std::string> aExpected;
    std::string sCurrent;
    int nGlobalsFrame;
};

std::ostream& operator<<(std::ostream& os, const SEdgeCase& c)
{
    return os << c.pszName;
}

const SVar kGlobals = Array("GLOBALS", "7", {Long("[g]", "1")});

const SEdgeCase kEdgeCases[] = {
    {"NoFunctionElement", {}, {}, "", -1},
    {"SingleGlobalsFrameGetsNoCopyOfGlobals",
     {{"MAIN", "/srv/a.php", 3, true, {Long("g", "1"), kGlobals}}},
     {"GLOBALS:ARRAY=1{[g]:LONG=1} g:LONG=1"},
     "GLOBALS:ARRAY=1{[g]:LONG=1} g:LONG=1",
     0},
    {"OtherFramesGetTheGlobalsAfterTheirOwnAndMiddleFramesWait",
     {{"foo", "/srv/a.php", 9, false, {Long("x", "5")}},
      {"bar", "/srv/a.php", 14, false, {Long("y", "6")}},
      {"MAIN", "/srv/a.php", 20, true, {kGlobals}}},
     {"x:LONG=5 GLOBALS:ARRAY=1{[g]:LONG=1}", "-", "GLOBALS:ARRAY=1{[g]:LONG=1}"},
     "x:LONG=5 GLOBALS:ARRAY=1{[g]:LONG=1}",
     2},
    {"WithoutAGlobalsFrameTheLastFrameStandsForIt",
     {{"foo", "/srv/a.php", 9, false, {Long("x", "5")}}, {"MAIN", "/srv/a.php", 20, false, {kGlobals}}},
     {"x:LONG=5", "-"},
     "x:LONG=5",
     1},
    {"EachLevelComesInReverseReportOrder",
     {{"MAIN", "/srv/a.php", 1, true, {Long("a", "1"), Long("b", "2"), Array("c", "3", {Long("[0]", "7"), Long("[1]", "8")})}}},
     {"c:ARRAY=2{[1]:LONG=8 [0]:LONG=7} b:LONG=2 a:LONG=1"},
     "c:ARRAY=2{[1]:LONG=8 [0]:LONG=7} b:LONG=2 a:LONG=1",
     0},
    {"EveryReferenceIsALinkWithAPlaceholderForItsMembers",
     {{"MAIN", "/srv/a.php", 1, true,
       {Array("arr", "5", {Long("[k]", "1")}), Ref("alias", "5"),
        SVar{"obj", "OBJECT", "Box", "6", {Ref("inner", "5")}}}}},
     {"obj:OBJECT=Box{inner:ARRAY=1{:=}} alias:ARRAY=1{:=} arr:ARRAY=1{[k]:LONG=1}"},
     "obj:OBJECT=Box{inner:ARRAY=1{:=}} alias:ARRAY=1{:=} arr:ARRAY=1{[k]:LONG=1}",
     0},
    {"UnresolvedReferenceStaysAsItIs",
     {{"MAIN", "/srv/a.php", 1, true, {Ref("lost", "99")}}},
     {"lost:SERIATED="},
     "lost:SERIATED=",
     0},
    {"AReferenceToTheContainerItLiesInEndsTheCycleThere",
     {{"MAIN", "/srv/a.php", 1, true,
       {Array("list", "4", {Long("[0]", "1")}), Array("GLOBALS", "8", {Ref("[list]", "4"), Ref("[GLOBALS]", "8")})}}},
     {"GLOBALS:ARRAY=2{[GLOBALS]:ARRAY=2 [list]:ARRAY=1{:=}} list:ARRAY=1{[0]:LONG=1}"},
     "GLOBALS:ARRAY=2{[GLOBALS]:ARRAY=2 [list]:ARRAY=1{:=}} list:ARRAY=1{[0]:LONG=1}",
     0},
};

class StopReportEdges : public ::testing::TestWithParam<SEdgeCase>
{
};

// The real encodings of the program, as the host hands them to the parser.
class CEncodingApplication : public QM::Testing::CFakeApplication
{
public:
    QM::Encoding::IEncoding* GetEncoding() override { return &m_encoding; }
    QM::Encoding::CEncoding m_encoding;
};

std::wstring W(const std::string& s)
{
    return Win::FromUtf8(s);
}

} // namespace

TEST_P(StopReportEdges, FramesTreesAndCurrentVariables)
{
    const SEdgeCase& c = GetParam();
    CEncodingApplication app;
    CVariablesSaxParser parser;
    parser.Initialize(&app);
    SStopReport report;
    parser.ParseStopReport(W(ReportText("/srv/a.php", 3, c.aFrames)), report);
    EXPECT_EQ(report.m_sFile, L"/srv/a.php");
    EXPECT_EQ(report.m_nLine, 3);
    ASSERT_EQ(report.m_aFrames.size(), c.aExpected.size());
    for (std::size_t i = 0; i < c.aExpected.size(); ++i)
    {
        const SStackFrame& frame = report.m_aFrames[i];
        EXPECT_EQ(W(c.aFrames[i].sName), frame.m_sFunction);
        EXPECT_EQ(W(c.aFrames[i].sFile), frame.m_sFile);
        EXPECT_EQ(c.aFrames[i].nLine, frame.m_nLine);
        EXPECT_EQ(c.aFrames[i].bGlobals ? 1 : 0, frame.m_nGlobals);
        if (c.aExpected[i] == "-")
            EXPECT_EQ(frame.m_nParsed, 0) << "frame " << i;
        else
        {
            EXPECT_EQ(frame.m_nParsed, 1) << "frame " << i;
            EXPECT_EQ(Dump(frame.m_variables), c.aExpected[i]) << "frame " << i;
        }
    }
    EXPECT_EQ(Dump(parser.GetCurrentVariables()), c.sCurrent);
    EXPECT_EQ(parser.GetGlobalsFrame(), c.nGlobalsFrame);
}

INSTANTIATE_TEST_SUITE_P(Table, StopReportEdges, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST(StopReport, AFrameSelectedLaterIsParsedOnceWithTheGlobalsAndLeavesTheShownVariables)
{
    CVariablesSaxParser parser;
    SStopReport report;
    parser.ParseStopReport(W(ReportText("/srv/a.php", 9,
                                        {{"foo", "/srv/a.php", 9, false, {Long("x", "5")}},
                                         {"bar", "/srv/a.php", 14, false, {Long("y", "6")}},
                                         {"MAIN", "/srv/a.php", 20, true, {kGlobals}}})),
                           report);
    parser.ParseFrameVariables(1, report);
    parser.ParseFrameVariables(1, report);
    EXPECT_EQ(report.m_aFrames[1].m_nParsed, 1);
    EXPECT_EQ(Dump(report.m_aFrames[1].m_variables), "y:LONG=6 GLOBALS:ARRAY=1{[g]:LONG=1}");
    EXPECT_EQ(Dump(parser.GetCurrentVariables()), "x:LONG=5 GLOBALS:ARRAY=1{[g]:LONG=1}");
    EXPECT_THROW(parser.ParseFrameVariables(3, report), QM::XML::CXmlError);
}

TEST(StopReport, KeysAndStringsAreDecodedByDetectionNamesAsUtf8)
{
    CEncodingApplication app;
    CVariablesSaxParser parser;
    parser.Initialize(&app);
    const std::string sLatin1 = "caf\xE9";         // not UTF-8
    const std::string sUtf8Key = "[\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87]"; // [ключ]
    SStopReport report;
    parser.ParseStopReport(
        W(ReportText("/srv/a.php", 1,
                     {{"MAIN", "/srv/a.php", 1, true,
                       {Array("map", "2", {SVar{sUtf8Key, "STRING", "\xC3\xA9t\xC3\xA9"}}),
                        SVar{"s", "STRING", sLatin1}, SVar{"n\xC3\xA4me", "LONG", "1"},
                        SVar{"cut", "STRING", "abc", "", {}, true}}}})),
        report);
    const CVariableTree& vars = report.m_aFrames[0].m_variables;
    std::vector<CPhpVariable> aTop;
    for (It it = vars.begin(); it.node; it = CVariableTree::next_sibling(it))
        aTop.push_back(*it);
    ASSERT_EQ(aTop.size(), 4u);
    EXPECT_EQ(aTop[0].m_sValue, L"abc \u2026");
    EXPECT_EQ(aTop[1].m_sName, L"n\u00E4me");
    EXPECT_EQ(aTop[2].m_sName, L"s");
    // Not UTF-8: the default encoding reads it, and its bytes come back as they were.
    QM::Encoding::IEnc* pDefault = app.m_encoding.GetDefaultEncoding();
    EXPECT_EQ(aTop[2].m_sValue, pDefault->Decode(QM::Encoding::IEnc::StringBuffer(sLatin1)));
    const std::unique_ptr<QM::Encoding::IEnc::StringBuffer> pBack(pDefault->Encode(aTop[2].m_sValue));
    EXPECT_EQ(pBack->ToString(), sLatin1);
    It map = vars.begin();
    while (map.node && map->m_sName != L"map")
        map = CVariableTree::next_sibling(map);
    const It key = CVariableTree::first_child(map);
    ASSERT_TRUE(key.node);
    EXPECT_EQ(key->m_sName, L"[\u043A\u043B\u044E\u0447]");
    EXPECT_EQ(key->m_sValue, L"\u00E9t\u00E9");
}

TEST(StopReport, ValuesAreCutAtAZeroByteAndIdsReadAsNumbers)
{
    CVariablesSaxParser parser;
    SStopReport report;
    parser.ParseStopReport(W(ReportText("/srv/a.php", 1,
                                        {{"MAIN", "/srv/a.php", 1, true,
                                          {SVar{"z", "STRING", std::string("a\0b", 3)}, Array("a", "-12", {}),
                                           SVar{"e", "ARRAY", "0", ""}}}})),
                           report);
    const CVariableTree& vars = report.m_aFrames[0].m_variables;
    It it = vars.begin();
    EXPECT_EQ(it->m_sName, L"e");
    EXPECT_EQ(it->m_nId, -1);
    it = CVariableTree::next_sibling(it);
    EXPECT_EQ(it->m_nId, -12);
    EXPECT_EQ(it->m_nReferencedId, -2);
    it = CVariableTree::next_sibling(it);
    EXPECT_EQ(it->m_sValue, L"a");
}

TEST(StopReport, AMalformedBlockFailsTheReportAndTheLogHoldsNoVariableText)
{
    QM::Testing::CTempFolder data("qm_stopreport");
    setenv("QM_USER_DATA", data.Path().c_str(), 1);
    const std::string sLog = data.Path() + "/quillmere.log";
    const std::string sSecret = QM::Base64::Encode("hunter2-db-password");
    SFrameText frame{"MAIN", "/srv/a.php", 1, true};
    frame.sRawBlock = "<variables>\n<variable name =\"" + sSecret + "\" type = \"STRING\" value =\"" + sSecret +
                      "\">\n</variables> ";
    CVariablesSaxParser parser;
    SStopReport report;
    const std::wstring sText = W(ReportText("/srv/a.php", 1, {frame}));
    try
    {
        parser.ParseStopReport(sText, report);
        FAIL() << "no error";
    }
    catch (const QM::XML::CXmlError& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Xml exception: debug xml error");
    }
    std::ifstream in(sLog);
    std::stringstream log;
    log << in.rdbuf();
    const std::string sLines = log.str();
    EXPECT_NE(sLines.find("frame 0"), std::string::npos) << sLines;
    EXPECT_NE(sLines.find(std::to_string(sText.size()) + " characters"), std::string::npos) << sLines;
    EXPECT_EQ(sLines.find(sSecret), std::string::npos) << sLines;
    EXPECT_EQ(sLines.find("hunter2"), std::string::npos) << sLines;
    EXPECT_EQ(sLines.find("/srv/a.php"), std::string::npos) << sLines;

    for (const std::wstring& sBad : {std::wstring(L"<bp filename=\"x\""), std::wstring(L"not xml at all")})
        EXPECT_THROW(parser.ParseStopReport(sBad, report), QM::XML::CXmlError);
}

TEST(StopReport, TheShownVariablesAreCopiedAndSearchedInPreOrder)
{
    CVariablesSaxParser parser;
    SStopReport report;
    parser.ParseStopReport(W(ReportText("/srv/a.php", 1,
                                        {{"f", "/srv/a.php", 1, false,
                                          {Array("first", "3", {Long("[a]", "1")}), Array("second", "3", {})}},
                                         {"MAIN", "/srv/a.php", 1, true,
                                          {Array("other", "4", {Long("[b]", "2"), Long("[c]", "3")})}}})),
                           report);
    CPhpVariable reference;
    reference.m_nReference = 1;
    reference.m_nReferencedId = 3;
    // Reverse order: "second" comes first.
    auto found = parser.FindVariableById(reference);
    ASSERT_TRUE(found);
    EXPECT_EQ(Dump(*found), "second:ARRAY=0");
    reference.m_nReferencedId = 4;
    EXPECT_FALSE(parser.FindVariableById(reference));

    parser.ParseFrameVariables(1, report);
    parser.SetCurrentVariables(report.m_aFrames[1].m_variables);
    report.m_aFrames[1].m_variables.clear();
    found = parser.FindVariableById(reference);
    ASSERT_TRUE(found);
    EXPECT_EQ(Dump(*found), "other:ARRAY=2{[c]:LONG=3 [b]:LONG=2}");
}

namespace
{

// The rule as written, searching the whole tree for every reference: the model the indexed
// resolution must agree with.
void ResolveByModel(CVariableTree& t)
{
    for (It it = t.begin(); it.node; ++it)
    {
        if (!it->m_nReference || it->m_sType != L"SERIATED")
            continue;
        It target;
        for (It s = t.begin(); s.node; ++s)
            if (!s->m_nReference && s->m_nId == it->m_nReferencedId)
            {
                target = s;
                break;
            }
        if (!target.node)
            continue;
        it->m_sType = target->m_sType;
        it->m_sValue = target->m_sValue;
        if (!CVariableTree::first_child(target).node)
            continue;
        bool bInside = false;
        for (It up = CVariableTree::parent(it); up.node; up = CVariableTree::parent(up))
            bInside = bInside || up == target;
        if (bInside)
            continue;
        CPhpVariable empty;
        empty.m_sValue.clear();
        t.insert(it, It(), empty);
    }
}

// A random block: containers with ids, scalars, references to ids that exist or not, and now
// and then a GLOBALS array at the top.
SVar RandomVar(std::mt19937& rng, int nDepth, int& nNextId, std::vector<int>& aIds)
{
    const int nKind = int(rng() % 6);
    const std::string sName = "v" + std::to_string(rng() % 50);
    if (nKind <= 1 && nDepth < 4)
    {
        const int nId = nNextId++;
        aIds.push_back(nId);
        SVar v{sName, nKind == 0 ? "ARRAY" : "OBJECT", "c" + std::to_string(nId), std::to_string(nId)};
        const int nMembers = int(rng() % 4);
        for (int i = 0; i < nMembers; ++i)
            v.aMembers.push_back(RandomVar(rng, nDepth + 1, nNextId, aIds));
        return v;
    }
    if (nKind == 2 && !aIds.empty())
        return Ref(sName, std::to_string(rng() % 3 == 0 ? 1000 : aIds[rng() % aIds.size()]));
    if (nKind == 3)
        return Ref(sName, std::to_string(int(rng() % (nNextId + 1))));
    return Long(sName, std::to_string(rng() % 100));
}

} // namespace

TEST(StopReport, IndexedReferencesAgreeWithTheWholeTreeSearch)
{
    for (unsigned nSeed = 1; nSeed <= 300; ++nSeed)
    {
        std::mt19937 rng(nSeed);
        int nNextId = 1;
        std::vector<int> aIds;
        std::vector<SVar> aVars;
        const int nTop = 1 + int(rng() % 8);
        for (int i = 0; i < nTop; ++i)
        {
            SVar v = RandomVar(rng, 0, nNextId, aIds);
            if (rng() % 5 == 0)
                v.sName = "GLOBALS";
            aVars.push_back(v);
        }
        CVariablesSaxParser parser;
        SStopReport report;
        parser.ParseStopReport(W(ReportText("/srv/a.php", 1, {{"MAIN", "/srv/a.php", 1, true, aVars}})), report);

        // The same block read with the references disguised, so that none is resolved; then
        // turned back into references and resolved by the model.
        CVariableTree model;
        {
            CVariablesSaxParser reader;
            SStopReport one;
            std::wstring sBlock = report.m_aFrames[0].m_sVariablesText;
            for (std::size_t at = 0; (at = sBlock.find(L"\"SERIATED\"", at)) != std::wstring::npos;)
                sBlock.replace(at, 10, L"\"REFERENCE\"");
            one.m_aFrames.resize(1);
            one.m_aFrames[0].m_nGlobals = 1;
            one.m_aFrames[0].m_sVariablesText = sBlock;
            reader.ParseFrameVariables(0, one);
            model = one.m_aFrames[0].m_variables;
        }
        for (It it = model.begin(); it.node; ++it)
            if (it->m_sType == L"REFERENCE")
            {
                it->m_sType = L"SERIATED";
                it->m_nReference = 1;
                it->m_nReferencedId = it->m_nId;
                it->m_nId = -1;
            }
        ResolveByModel(model);
        ASSERT_EQ(Dump(report.m_aFrames[0].m_variables), Dump(model)) << "seed " << nSeed;
    }
}

TEST(StopReport, AReportBeyondTheReadersTenMegabyteTextLimitIsRead)
{
    // A string of 12 MB: its Base64 attribute and the frame's CDATA section are both larger than
    // what libxml2 takes in one text by default.
    const std::string sLong(12 << 20, 'x');
    CVariablesSaxParser parser;
    SStopReport report;
    parser.ParseStopReport(W(ReportText("/srv/a.php", 1, {{"MAIN", "/srv/a.php", 1, true, {SVar{"big", "STRING", sLong}}}})),
                           report);
    ASSERT_EQ(report.m_aFrames.size(), 1u);
    EXPECT_EQ(report.m_aFrames[0].m_variables.begin()->m_sValue.size(), sLong.size());
}

// A report the engine wrote for recorded-report.php stopped at line 5 inside show(): an array
// that holds itself, an object that holds itself, a key in UTF-8, a string that is not.
TEST(StopReport, AReportRecordedFromTheEngine)
{
    std::ifstream in(QM_VARSPARSER_DATA "/recorded-report.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    CEncodingApplication app;
    CVariablesSaxParser parser;
    parser.Initialize(&app);
    SStopReport report;
    parser.ParseStopReport(W(text.str()), report);
    EXPECT_EQ(report.m_sFile, L"/tmp/qm-site/fixture.php");
    EXPECT_EQ(report.m_nLine, 5);
    ASSERT_EQ(report.m_aFrames.size(), 2u);
    EXPECT_EQ(report.m_aFrames[0].m_sFunction, L"show");
    EXPECT_EQ(report.m_aFrames[1].m_sFunction, L"MAIN");
    EXPECT_EQ(report.m_aFrames[1].m_nGlobals, 1);
    // A reference to the container it lies in ends the cycle; the copy of GLOBALS comes last.
    const std::string sBox = "box:OBJECT=Box{items:ARRAY={[0]:OBJECT=Box} n:LONG=3 label:STRING=box}";
    const std::string sList = "list:ARRAY={[self]:ARRAY= [3]:ARRAY={[1]:NULL=NULL [0]:BOOL=true} "
                              "[\xD0\xB4\xD0\xB2\xD0\xB0]:DOUBLE=2.5 [one]:LONG=1}";
    const std::string sShow = Dump(report.m_aFrames[0].m_variables);
    EXPECT_EQ(sShow.substr(0, sShow.find(" GLOBALS:ARRAY={")), "count:LONG=4 " + sBox + " " + sList);
    const std::string sMain = Dump(report.m_aFrames[1].m_variables);
    // The globals frame wrote the two under GLOBALS first: its own variables name them.
    EXPECT_EQ(sMain.substr(0, sMain.find(" _SERVER:")),
              "text:STRING=" + Win::ToUtf8(W("caf\xE9")) + " box:OBJECT=Box{:=} list:ARRAY={:=}");
    EXPECT_EQ(sShow.substr(sShow.find(" GLOBALS:ARRAY={") + 1), sMain.substr(sMain.find("GLOBALS:ARRAY={")));
    EXPECT_EQ(parser.GetGlobalsFrame(), 1);
}

namespace
{

std::size_t RecordCount(const tree<CPhpVariable>& t)
{
    std::size_t n = 0;
    for (It it = t.begin(); it.node; ++it)
        ++n;
    return n;
}

// An array of nElements members, each a reference back to the array (id 4).
SVar SelfReferringList(int nElements)
{
    std::vector<SVar> aMembers;
    for (int i = 0; i < nElements; ++i)
        aMembers.push_back(Ref("[" + std::to_string(i) + "]", "4"));
    return Array("list", "4", std::move(aMembers));
}

SVar PlainList(int nElements)
{
    std::vector<SVar> aMembers;
    for (int i = 0; i < nElements; ++i)
        aMembers.push_back(Long("[" + std::to_string(i) + "]", std::to_string(i)));
    return Array("list", "4", std::move(aMembers));
}

std::vector<SVar> References(int nCount, const std::string& sPrefix)
{
    std::vector<SVar> a;
    for (int i = 0; i < nCount; ++i)
        a.push_back(Ref(sPrefix + std::to_string(i) + (sPrefix == "[" ? "]" : ""), "4"));
    return a;
}

} // namespace

// However the references of a report point, each is one record (with at most a placeholder), so
// the records of every parsed frame stay within a small share of the report's bytes; the frames
// that get the globals copied get them once.
TEST(StopReportReferences, RecordsGrowLinearlyWithTheReport)
{
    const struct
    {
        const char* pszCase;
        std::vector<SFrameText> aFrames;
    } cases[] = {
        {"an array of elements that refer back to it, under GLOBALS",
         {{"MAIN", "/srv/a.php", 1, true,
           {SelfReferringList(1000), Array("GLOBALS", "8", {Ref("[list]", "4"), Ref("[GLOBALS]", "8")})}}}},
        {"many top-level references to one large array",
         {{"MAIN", "/srv/a.php", 1, true, [] {
               std::vector<SVar> a = References(500, "alias");
               a.push_back(PlainList(1000));
               return a;
           }()}}},
        {"many references under GLOBALS, copied into a function's frame",
         {{"f", "/srv/a.php", 3, false, References(200, "local")},
          {"MAIN", "/srv/a.php", 9, true, {PlainList(1000), Array("GLOBALS", "8", References(500, "["))}}}},
    };
    for (const auto& c : cases)
    {
        const std::wstring sText = W(ReportText("/srv/a.php", 1, c.aFrames));
        CVariablesSaxParser parser;
        SStopReport report;
        parser.ParseStopReport(sText, report);
        std::size_t nRecords = 0;
        for (std::size_t i = 0; i < report.m_aFrames.size(); ++i)
        {
            parser.ParseFrameVariables(int(i), report);
            nRecords += RecordCount(report.m_aFrames[i].m_variables);
        }
        // A record of the report takes some 60 bytes or more; a placeholder is one record more.
        EXPECT_LE(nRecords, sText.size() / 20) << c.pszCase << ": " << nRecords << " records of " << sText.size()
                                               << " characters";
        EXPECT_GE(nRecords, 1000u) << c.pszCase;
    }
}

// What a reference shows: the type and value of the record it names, and its members only when
// they are asked for (FindVariableById, which the windows call when the row is opened).
TEST(StopReportReferences, AReferenceIsFilledOnDemandFromTheRecordItNames)
{
    CVariablesSaxParser parser;
    SStopReport report;
    parser.ParseStopReport(W(ReportText("/srv/a.php", 1,
                                        {{"MAIN", "/srv/a.php", 1, true,
                                          {Array("list", "4", {Long("[a]", "1"), Ref("[self]", "4")}), Ref("alias", "4")}}})),
                           report);
    EXPECT_EQ(Dump(report.m_aFrames[0].m_variables), "alias:ARRAY=2{:=} list:ARRAY=2{[self]:ARRAY=2 [a]:LONG=1}");
    const It alias = report.m_aFrames[0].m_variables.begin();
    ASSERT_EQ(alias->m_nReferencedId, 4);
    const auto found = parser.FindVariableById(*alias);
    ASSERT_TRUE(found);
    EXPECT_EQ(Dump(*found), "list:ARRAY=2{[self]:ARRAY=2 [a]:LONG=1}");
}

// File names are bytes: random ones (every byte value, UTF-8 sequences, characters of the range
// the escape uses) written as the engine writes a stop report's names, then read by the engine's
// own reader and by the IDE's: both give back the same bytes.
TEST(StopReportNames, EveryNameComesBackAsItsBytesFromBothReaders)
{
    std::mt19937 rng(20261230);
    const std::vector<std::string> aPieces = {"\t", "\n", "\r", "\r\n", "\x01", "\x1F", "\x7F", "&", "<", ">", "\"", "'",
                                              "\xC3\xA9", "\xE9", "\xFF", "\xC3", "\xED\xA0\x80", "\xEF\xBF\xBE",
                                              "\xF4\x8F\xBF\xA9", "\xF4\x90\x80\x80", "&#9;", "a", "/", " ", "\xD0\xB4"};
    CVariablesSaxParser ide;
    for (int nCase = 0; nCase < 400; ++nCase)
    {
        std::string sName = "/srv/";
        for (int n = int(rng() % 8); n >= 0; --n)
            sName += rng() % 4 ? aPieces[rng() % aPieces.size()] : std::string(1, char(1 + rng() % 255));
        const std::string sReport = QM::DbgChannel::BuildStopReport(sName, 3, "");
        QM::DbgChannel::SMessage message;
        std::string sError;
        ASSERT_TRUE(QM::DbgChannel::ReadMessage(sReport, message, sError)) << sError << " in " << sReport;
        EXPECT_EQ(message.sFile, sName) << "the engine's reader, case " << nCase;
        SStopReport report;
        ASSERT_NO_THROW(ide.ParseStopReport(Win::FromUtf8(sReport), report)) << sReport;
        EXPECT_EQ(Win::ToUtf8(report.m_sFile), sName) << "the IDE's reader, case " << nCase << ": " << sReport;
        if (::testing::Test::HasFailure())
            break;
    }
}
