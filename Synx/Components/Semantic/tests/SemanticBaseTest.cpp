// The pass contract every semantic parser shares: which changes it takes part in, what a
// declining parser gets, storing into the keeper with the version the pass began at, and an
// error inside a pass, delivered by the real re-parse cache.
#include "Synx/Components/Semantic/tests/SemanticHarness.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/Semantic/SemanticParserBase.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Parser/ParserBase.h"
#include "Lib/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

using namespace SemanticHarness;

namespace
{

// A language whose structure only "(" changes, parsed over the whole text: a node per region.
class CProbe : public CSemanticParserBase
{
public:
    explicit CProbe(std::wstring sLanguage = L"PROBE") : CSemanticParserBase(nullptr, nullptr, L""), m_sLanguage(sLanguage)
    {
        m_area.AddRange(0, 0, 0x3FFFFFFF, 0x3FFFFFFF);
    }

    std::wstring GetLanguage() override { return m_sLanguage; }
    std::wstring GetHandlerName() override { return L"CProbe"; }
    bool IsSignificantChar(const SChangedRange& change) override
    {
        return !change.m_sText.empty() && change.m_sText[0] == L'(';
    }
    bool NeedsReparse(int x, int y) override { return IsInStoredArea(x, y); }
    void Reset(bool bFull) override
    {
        m_bFullPass = bFull;
        m_aResets.push_back(bFull);
        m_tree.clear();
        m_tree.append_top(SSemanticTreeNode(L"--P--", nullptr, 0, 0, 0, 0));
    }
    bool OnRegion(const SStateRegion& region) override
    {
        ++m_nRegions;
        if (m_fnOnRegion)
            m_fnOnRegion(region);
        m_tree.FindOrAddChild(m_tree.begin(), SSemanticTreeNode(L"r", region.m_pRegion, region.m_ptStart.x,
                                                                region.m_ptStart.y, region.m_ptEnd.x,
                                                                region.m_ptEnd.y));
        return false;
    }
    void OnParseEnd() override { FinishTree(CTextPoint(INT_MAX, INT_MAX)); }
    void OnParseFinished() override
    {
        ++m_nFinished;
        StoreResults(false);
    }

    std::wstring m_sLanguage;
    std::vector<bool> m_aResets;
    int m_nRegions = 0;
    int m_nFinished = 0;
    std::function<void(const SStateRegion&)> m_fnOnRegion;
};

class SemanticBaseTest : public ::testing::Test
{
protected:
    CDefRegions m_regions;
    std::map<std::wstring, ISynRegion*> m_kinds{{L"w", m_regions.m_pPhp->m_pBase->m_pWord}};
};

TEST_F(SemanticBaseTest, APassIsTakenByTheChangeAndWhereItLies)
{
    struct SCase
    {
        const char* szWhat;
        SChangedRange change;
        bool bTaken;
        bool bFull;
    } aCases[] = {
        {"one ordinary letter", Inserted({1, 0}, {2, 0}, L"a"), false, false},
        {"a significant character", Inserted({1, 0}, {2, 0}, L"("), true, false},
        {"two characters", Inserted({1, 0}, {3, 0}, L"ab"), true, false},
        {"a deleted letter", Deleted({1, 0}, {2, 0}, L"a"), false, false},
        {"two characters outside the stored area", Inserted({5, 9}, {7, 9}, L"ab"), false, false},
        {"a whole pass, whatever its text", SChangedRange(), true, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        CSemanticHarness h;
        auto pProbe = std::make_shared<CProbe>();
        h.Add(pProbe);
        h.Init();
        h.SetText(Mark(L"[w:ab]\n[w:cd]", m_kinds));
        // After a whole pass the stored area covers lines 0 and 1 only.
        h.Pass(SChangedRange(), {pProbe.get()});
        CCodeArea area;
        area.AddRange(0, 0, 10, 1);
        h.Keeper().SetCodeArea(L"PROBE", area);
        pProbe->m_nRegions = pProbe->m_nFinished = 0;
        pProbe->m_aResets.clear();

        EXPECT_EQ(h.Pass(c.change, {pProbe.get()}), std::vector<bool>{c.bTaken});
        EXPECT_EQ(pProbe->m_aResets, c.bTaken ? std::vector<bool>{c.bFull} : std::vector<bool>{});
        // A declining parser hears nothing more of the pass.
        EXPECT_EQ(pProbe->m_nRegions, c.bTaken ? 2 : 0);
        EXPECT_EQ(pProbe->m_nFinished, c.bTaken ? 1 : 0);
    }
}

TEST_F(SemanticBaseTest, TheEmptyParserDeclinesAndNamesNoLanguageInTheKeeper)
{
    CSemanticHarness h;
    h.Init();
    auto pEmpty = h.Document().GetSemanticParser(L"empty");
    ASSERT_NE(pEmpty, nullptr);
    auto* pHandler = dynamic_cast<IStateRegionHandler*>(pEmpty.get());
    ASSERT_NE(pHandler, nullptr);
    EXPECT_EQ(h.Pass(SChangedRange(), {pHandler}), std::vector<bool>{false});
    EXPECT_TRUE(h.Keeper().GetLanguages().empty());
}

TEST_F(SemanticBaseTest, AnEditMadeWhileAPassRunsStaysPendingAfterTheStore)
{
    CSemanticHarness h;
    auto pProbe = std::make_shared<CProbe>();
    h.Add(pProbe);
    h.Init();
    h.SetText(Mark(L"[w:ab] [w:cd]", m_kinds));
    // The user types "xy" in front of "cd" while the pass is under way.
    pProbe->m_fnOnRegion = [&](const SStateRegion& region)
    {
        if (region.m_ptStart.x == 3)
            h.Keeper().OnTextInserted(CTextPoint(3, 0), CTextPoint(5, 0));
    };
    h.Pass(SChangedRange(), {pProbe.get()});

    // The stored result follows the edit, which is still to be parsed.
    CSemanticTree tree;
    h.Keeper().GetSemanticTree(L"PROBE", tree);
    EXPECT_EQ(DumpSemantic(tree), L"0 34 - \"--P--\" 0:0-0:0\n"
                                  L"1 34 PHP:PHP Word \"r\" 0:0-0:2\n"
                                  L"1 34 PHP:PHP Word \"r\" 0:5-0:7\n");
    const SPendingChanges pending = h.Keeper().GetStructures(L"PROBE");
    EXPECT_EQ(pending.ChangedFrom, CTextPoint(3, 0));
    EXPECT_EQ(pending.ChangedTo, CTextPoint(5, 0));
}

// The real re-parse cache, on its worker thread: a parser whose pass throws is logged and left
// out, the parsers after it go on, and its next pass runs as usual.
TEST_F(SemanticBaseTest, AnErrorInsideAPassAbandonsOnlyThatPass)
{
    // The log goes to the data folder of the moment.
    QM::Testing::CTempFolder data("qm_semantic_log");
    const char* pszData = std::getenv("QM_USER_DATA");
    const std::string sOldData = pszData ? pszData : "";
    setenv("QM_USER_DATA", data.Path().c_str(), 1);
    const auto Log = [&]
    {
        std::ifstream in(data.Path() + "/quillmere.log");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };

    std::mutex lock;
    std::vector<std::function<void()>> aPosted;
    auto pReader = std::make_shared<CSimpleReader>();
    auto pParser = std::make_shared<CParserBase>(pReader, new CJSParser(&m_regions, true));
    auto pDocument = std::make_shared<CSynxDocument>();
    pParser->SetDocument(pDocument);
    pParser->SetPoster([&](std::function<void()> fn) {
        std::lock_guard guard(lock);
        aPosted.push_back(std::move(fn));
    });
    auto pFaulty = std::make_shared<CProbe>(L"FAULTY");
    auto pSound = std::make_shared<CProbe>(L"SOUND");
    pFaulty->SetParser(pParser);
    pSound->SetParser(pParser);
    pDocument->AddComponent(pReader);
    pDocument->AddComponent(pParser);
    pDocument->AddComponent(pFaulty);
    pDocument->AddComponent(pSound);
    pDocument->InitComponents();
    pReader->SetText(L"one(two);");
    int nThrows = 1;
    pFaulty->m_fnOnRegion = [&](const SStateRegion&)
    {
        if (nThrows > 0 && nThrows--)
            throw QM::Base::CCriticalError(L"!m_Stack.empty()", __LINE__, __FILE__);
    };
    const auto RunPass = [&]
    {
        pParser->Parse(true);
        // Wait for the worker's completion and hand it to "the user-interface thread".
        for (int i = 0; i < 2000; ++i)
        {
            std::vector<std::function<void()>> aNow;
            {
                std::lock_guard guard(lock);
                aNow.swap(aPosted);
            }
            for (auto& fn : aNow)
                fn();
            if (!aNow.empty())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        FAIL() << "the worker never finished";
    };
    RunPass();
    EXPECT_EQ(pFaulty->m_nFinished, 0);
    EXPECT_EQ(pSound->m_nFinished, 1);
    // The report names the parser and the condition that failed.
    const std::string sLog = Log();
    EXPECT_NE(sLog.find("CProbe: Critical error: !m_Stack.empty()"), std::string::npos) << sLog;
    RunPass();
    EXPECT_EQ(pFaulty->m_nFinished, 1);
    EXPECT_EQ(pSound->m_nFinished, 2);
    // The next pass logs nothing more.
    EXPECT_EQ(Log(), sLog);
    pDocument->Close();
    if (pszData)
        setenv("QM_USER_DATA", sOldData.c_str(), 1);
    else
        unsetenv("QM_USER_DATA");
}

} // namespace
