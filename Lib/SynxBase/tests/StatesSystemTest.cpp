// The common states system: keyword files, the restart reset, and a small
// machine built from the kit that random token streams never drive into the
// states error.

#include "Lib/SynxBase/StatesSystem.h"
#include "Interface/SyntaxParser/SynxErrors.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/StateRules.h"
#include "Lib/SynxBase/States.h"
#include "Lib/SynxBase/TokenComparer.h"
#include "Lib/SynxBase/Tokenizer.h"
#include "Lib/SynxBase/tests/LexTestKit.h"
#include "Lib/SynxBase/tests/ToySystem.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Win/Folders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>

using namespace QM::SyntaxParser;
using namespace QM::SyntaxParser::Testing;
using QM::Testing::CTempUserData;

namespace
{

const auto* g_pUserData = ::testing::AddGlobalTestEnvironment(new CTempUserData);

// The parser's tokenizer comes with the parser front; the states system needs only its class set.
class CTestTokenizer : public CTokenizer
{
public:
    std::shared_ptr<IReader> GetReader() override { return nullptr; }
    ITokenHandler* GetTokenHandler() override { return nullptr; }
    CBaseTokens* GetSyntaxSystem() override { return &m_classes; }
    void Tokenize() override {}

    CBaseSyntaxSystem m_classes;
};

struct CToyRun
{
    CRecordingConsumer consumer;
    CRegionMaker maker{&consumer};
    CToySystem system{&maker};
    CTestTokenizer tokenizer;

    CToyRun()
    {
        system.SetActiveObject(&tokenizer);
        system.OnRegionChange(nullptr, nullptr);
    }

    void Lex(const std::wstring& sText)
    {
        CState* pCurrent = system.GetStartState();
        pCurrent->OnActivate();
        Scan(tokenizer.m_classes, sText, [&](CToken& t) { pCurrent = pCurrent->FindNextState(t); });
        pCurrent->FlushRegion();
    }
};

void WriteFile(const std::string& sPath, const std::string& sText)
{
    std::ofstream(sPath) << sText;
}

} // namespace

TEST(StatesSystemTest, TheToyMachineColoursAText)
{
    CToyRun run;
    run.Lex(L"if x(#c\n{'a'}");
    EXPECT_EQ(run.consumer.m_aSeen, (std::vector<SSeen>{
                                        {L"T:Keyword", 0, 0, 2, 0, 0},
                                        {L"T:Text", 2, 0, 4, 0, 0},
                                        {L"T:Brace", 4, 0, 5, 0, 0},
                                        {L"T:Comment", 5, 0, 0, 1, 0x101},
                                        {L"T:Brace", 0, 1, 1, 1, 0x104},
                                        {L"T:String", 1, 1, 3, 1, 0x104},
                                        {L"T:Quote", 3, 1, 4, 1, 0x104},
                                        // The string leaves to its parent, the base state, with its context.
                                        {L"T:Text", 4, 1, 5, 1, 0x104},
                                    }));
}

TEST(StatesSystemTest, RandomTokenStreamsNeverRaiseTheStatesError)
{
    const wchar_t* pieces[] = {L"a", L"foo", L"if", L"IF",   L"1", L"0x1f", L" ",     L"\n", L"{",
                               L"}", L"'",   L"\"", L"#",    L"<", L"-",    L">",     L"@",  L";",
                               L"_", L"(",   L"\t", L"\r\n", L"é", L"\x01", L"while", L"`",  L"$"};
    std::mt19937 random(22);
    std::uniform_int_distribution<int> pick(0, std::size(pieces) - 1), length(0, 80);
    for (int nRun = 0; nRun < 3000; ++nRun)
    {
        std::wstring sText;
        for (int n = length(random); n > 0; --n)
            sText += pieces[pick(random)];
        CToyRun run;
        ASSERT_NO_THROW(run.Lex(sText)) << nRun;
        for (const SSeen& seen : run.consumer.m_aSeen)
            ASSERT_TRUE(QM::Base::CTextPoint(seen.x1, seen.y1) <= QM::Base::CTextPoint(seen.x2, seen.y2))
                << nRun;
    }
}

TEST(StatesSystemTest, RestartResetsTheMakerTheRulesAndTheIdentifierClass)
{
    CToyRun run;
    CTestRegion xml(L"XML:Tag Name"), php(L"PHP:Var Name");
    // A half-read comment closer, and a pending region.
    run.Lex(L"<a-");
    SStateRegion from;
    from.m_pRegion = &xml;
    from.m_ptStart = {1, 2};
    from.m_ptEnd = {4, 2};
    run.system.OnRegionChange(nullptr, &from);
    EXPECT_FALSE(run.maker.HasFirstRegion());
    EXPECT_EQ(run.maker.GetLastEnd(), QM::Base::CTextPoint(4, 2));
    auto* pSequence = static_cast<CComposeRuleOut*>(run.system.m_pComment->GetRules().front());
    EXPECT_EQ(pSequence->GetCurrentStep(), 0u);
    // A region of the language "XML" arms XML names, any other identifiers.
    CBaseSyntaxSystem& classes = run.tokenizer.m_classes;
    ASSERT_TRUE(classes.IsIdentActive());
    EXPECT_EQ(classes.GetIdentTokenClass()->GetType(), TokenXmlName);
    from.m_pRegion = &php;
    run.system.OnRegionChange(nullptr, &from);
    EXPECT_EQ(classes.GetIdentTokenClass()->GetType(), TokenIdent);
    // Without a record nothing is armed and the installed class stays.
    classes.ClearIdentTokenClass();
    classes.SetIdentTokenKind(TokenCSSIdent);
    run.system.OnRegionChange(nullptr, nullptr);
    EXPECT_EQ(classes.GetIdentTokenClass()->GetType(), TokenCSSIdent);

    EXPECT_EQ(run.system.GetStateForRegion(0x101), nullptr);
    EXPECT_EQ(run.system.GetEntryState(run.system.GetStartState()), nullptr);
}

TEST(StatesSystemTest, LiveObjectsAreRequired)
{
    CRecordingConsumer consumer;
    CRegionMaker maker(&consumer);
    EXPECT_THROW(CStatesSystem(nullptr, nullptr), QM::Base::CAccessViolation);
    CStatesSystem system(nullptr, &maker);
    EXPECT_THROW(system.GetStartState(), QM::Base::CAccessViolation);
    EXPECT_THROW(system.SetActiveObject(nullptr), QM::Base::CAccessViolation);
    EXPECT_THROW(system.GetActiveObject(), QM::Base::CAccessViolation);
    // With a record the tokenizer is needed.
    SStateRegion from;
    EXPECT_THROW(system.OnRegionChange(nullptr, &from), QM::Base::CAccessViolation);
}

TEST(StatesSystemTest, KeywordFileWordsAreAddedAndBadOnesSkipped)
{
    QM::Testing::CTempFolder folder;
    const std::string sPath = folder.Path() + "/words.xml";
    WriteFile(sPath,
              "<root><keywords><keyword name=\"alpha\"/><keyword name=\"beta\"/><keyword name=\"alpha\"/>"
              "<keyword name=\"" +
                  std::string(31, 'x') +
                  "\"/><keyword name=\"\"/><keyword/><other name=\"delta\"/>"
                  "<keyword name=\"gamma\"/></keywords></root>");
    CRecordingConsumer consumer;
    CRegionMaker maker(&consumer);
    CStatesSystem system(nullptr, &maker);
    CKeywordTable table;
    system.LoadKeywords(folder.W() + L"/words.xml", table, 42);
    EXPECT_EQ(table.GetCount(), 3u);
    EXPECT_EQ(table.FindKeyword(L"alpha"), 42);
    EXPECT_EQ(table.FindKeyword(L"gamma"), 42);
    EXPECT_EQ(table.FindKeyword(L"delta"), 0);
    const std::string sLog = CTempUserData::Log();
    EXPECT_NE(sLog.find("Keyword skipped"), std::string::npos);
    EXPECT_NE(sLog.find("alpha"), std::string::npos);
    EXPECT_NE(sLog.find(std::string(31, 'x')), std::string::npos);

    // A missing or broken file adds nothing and is no error.
    WriteFile(folder.Path() + "/broken.xml", "<root><keywords><keyword name=\"a\"");
    CKeywordTable other;
    system.LoadKeywords(folder.W() + L"/missing.xml", other, 1);
    system.LoadKeywords(folder.W() + L"/broken.xml", other, 1);
    EXPECT_EQ(other.GetCount(), 0u);
}

// The words of a keyword file are read once for every table filled from it, and again when the
// file changes.
TEST(StatesSystemTest, AKeywordFileIsReadAgainWhenItChanges)
{
    QM::Testing::CTempFolder folder;
    const std::string sPath = folder.Path() + "/words.xml";
    CRecordingConsumer consumer;
    CRegionMaker maker(&consumer);
    CStatesSystem system(nullptr, &maker);
    WriteFile(sPath, "<root><keywords><keyword name=\"alpha\"/><keyword name=\"beta\"/></keywords></root>");
    for (int i = 0; i < 3; ++i)
    {
        CKeywordTable table;
        system.LoadKeywords(folder.W() + L"/words.xml", table, 7);
        EXPECT_EQ(table.GetCount(), 2u);
        EXPECT_EQ(table.FindKeyword(L"beta"), 7);
    }
    WriteFile(sPath, "<root><keywords><keyword name=\"gamma\"/></keywords></root>");
    CKeywordTable changed;
    system.LoadKeywords(folder.W() + L"/words.xml", changed, 1);
    EXPECT_EQ(changed.GetCount(), 1u);
    EXPECT_EQ(changed.FindKeyword(L"gamma"), 1);
    EXPECT_EQ(changed.FindKeyword(L"alpha"), 0);
    // Gone: no words, and no error.
    std::remove(sPath.c_str());
    CKeywordTable gone;
    system.LoadKeywords(folder.W() + L"/words.xml", gone, 1);
    EXPECT_EQ(gone.GetCount(), 0u);
}

TEST(StatesSystemTest, ShippedKeywordFilesHoldTheLanguagesWords)
{
    CRecordingConsumer consumer;
    CRegionMaker maker(&consumer);
    CStatesSystem system(nullptr, &maker);
    const std::wstring sData = Win::GetProgramFolder() + L"/Data/";
    CKeywordTable php, js;
    system.LoadKeywords(sData + L"php_keywords.xml", php, 1);
    system.LoadKeywords(sData + L"js_keywords.xml", js, 1);
    EXPECT_GT(php.GetCount(), 60u);
    for (const wchar_t* sWord : {L"function", L"class", L"foreach", L"echo", L"namespace", L"include_once",
                                 L"__class__", L"match", L"fn", L"null"})
        EXPECT_NE(php.FindKeywordNoCase(sWord), 0) << sWord;
    EXPECT_EQ(php.FindKeywordNoCase(L"strlen"), 0);
    for (const wchar_t* sWord : {L"function", L"typeof", L"instanceof", L"yield", L"await", L"let"})
        EXPECT_NE(js.FindKeyword(sWord), 0) << sWord;
    EXPECT_EQ(js.FindKeyword(L"console"), 0);
}

// The systems of a project's documents share their keyword tables: one table for a file and a
// value while any system holds it, a table of its own for another value, a new one when the file
// changes (a holder of the old keeps its words), and none left once no system holds it.
TEST(StatesSystemTest, KeywordTablesAreSharedByFileAndValueWhileHeld)
{
    QM::Testing::CTempFolder folder;
    const std::string sPath = folder.Path() + "/shared.xml";
    const std::wstring sWide = folder.W() + L"/shared.xml";
    WriteFile(sPath, "<root><keywords><keyword name=\"alpha\"/><keyword name=\"beta\"/></keywords></root>");
    std::shared_ptr<const CKeywordTable> pFirst = CStatesSystem::SharedKeywords(sWide, 7);
    std::shared_ptr<const CKeywordTable> pSecond = CStatesSystem::SharedKeywords(sWide, 7);
    const std::shared_ptr<const CKeywordTable> pOtherValue = CStatesSystem::SharedKeywords(sWide, 8);
    EXPECT_EQ(pFirst, pSecond);
    EXPECT_NE(pFirst, pOtherValue);
    EXPECT_EQ(pFirst->FindKeyword(L"beta"), 7);
    EXPECT_EQ(pOtherValue->FindKeyword(L"beta"), 8);

    WriteFile(sPath, "<root><keywords><keyword name=\"gamma\"/></keywords></root>");
    std::shared_ptr<const CKeywordTable> pChanged = CStatesSystem::SharedKeywords(sWide, 7);
    EXPECT_NE(pChanged, pFirst);
    EXPECT_EQ(pChanged->FindKeyword(L"gamma"), 7);
    EXPECT_EQ(pChanged->FindKeyword(L"alpha"), 0);
    EXPECT_EQ(pFirst->FindKeyword(L"alpha"), 7);
    EXPECT_EQ(pFirst->GetCount(), 2u);

    // Nobody holds the tables any longer: they are gone.
    const std::weak_ptr<const CKeywordTable> pOld = pFirst, pNew = pChanged;
    pFirst.reset();
    pSecond.reset();
    pChanged.reset();
    EXPECT_TRUE(pOld.expired());
    EXPECT_TRUE(pNew.expired());

    // A missing file gives an empty table without an error, its words once it is there.
    const std::wstring sMissing = folder.W() + L"/later.xml";
    EXPECT_EQ(CStatesSystem::SharedKeywords(sMissing, 1)->GetCount(), 0u);
    WriteFile(folder.Path() + "/later.xml", "<root><keywords><keyword name=\"delta\"/></keywords></root>");
    EXPECT_EQ(CStatesSystem::SharedKeywords(sMissing, 1)->FindKeyword(L"delta"), 1);

    // A language's own list: one table per name and value, a word listed twice skipped.
    const auto pList = CStatesSystem::SharedKeywords(L"test words", {L"one", L"two", L"one"}, 3);
    EXPECT_EQ(CStatesSystem::SharedKeywords(L"test words", {L"one", L"two", L"one"}, 3), pList);
    EXPECT_NE(CStatesSystem::SharedKeywords(L"other words", {L"one", L"two"}, 3), pList);
    EXPECT_EQ(pList->GetCount(), 2u);
    EXPECT_EQ(pList->FindKeyword(L"two"), 3);
}
