// The order of the outline's records: what sorting the bar's entries and merging its copies of
// the records both use, so it has to be a total order (std::sort over anything else may run
// past the list) that ties only records the merge counts as the same.
#include "Synx/Components/FileBrowser/FileBrowserCtrl.h"

#include "Lib/SynxBase/DefRegions.h"

#include <gtest/gtest.h>

#include <vector>

using QM::SyntaxParser::CDefRegions;
using QM::SyntaxParser::CompareRecords;
using QM::SyntaxParser::CSS_SELECTOR_DESCRIPTION;
using QM::SyntaxParser::GENERIC_NODE;
using QM::SyntaxParser::ISynRegion;
using QM::SyntaxParser::SameRecord;
using QM::SyntaxParser::SSemanticTreeNode;

namespace
{

class CompareRecordsTest : public ::testing::Test
{
protected:
    SSemanticTreeNode Record(const wchar_t* szName, const ISynRegion* pRegion, int nLine, int nKind = GENERIC_NODE,
                             bool bByPosition = false)
    {
        SSemanticTreeNode node(szName, pRegion, 0, nLine, 5, nLine + 1, nKind);
        node.m_bSortByPos = bByPosition;
        return node;
    }

    CDefRegions m_regions;
    const ISynRegion* m_pClass = m_regions.m_pPhp->m_pClass->m_pName;       // identifier 1
    const ISynRegion* m_pFunction = m_regions.m_pPhp->m_pFunction->m_pName; // identifier 2
    const ISynRegion* m_pVar = m_regions.m_pPhp->m_pVar->m_pName;           // identifier 3
};

TEST_F(CompareRecordsTest, RecordsOrderByKindThenPositionOrNameWithOnlyEqualRecordsTied)
{
    struct SCase
    {
        SSemanticTreeNode a;
        SSemanticTreeNode b;
        int nExpected;
        bool bSame;
    };
    const SSemanticTreeNode alpha = Record(L"alpha", m_pFunction, 4);
    const SCase aCases[] = {
        // The region's identifier first: a class before a function whatever their names.
        {Record(L"zed", m_pClass, 9), Record(L"abc", m_pFunction, 1), -1, false},
        {Record(L"abc", m_pVar, 1), Record(L"zed", m_pFunction, 9), 1, false},
        // A record of no region comes before every region's.
        {Record(L"zed", nullptr, 9), Record(L"abc", m_pClass, 1), -1, false},
        // Then the name, letter case folded, whatever the position.
        {Record(L"Beta", m_pFunction, 1), Record(L"alpha", m_pFunction, 9), 1, false},
        {Record(L"alpha", m_pFunction, 9), Record(L"alphabet", m_pFunction, 1), -1, false},
        // Names that differ only in case: the exact letters, whatever the position.
        {Record(L"ALPHA", m_pFunction, 9), Record(L"alpha", m_pFunction, 1), -1, false},
        // The same name: the position.
        {Record(L"alpha", m_pFunction, 9), alpha, 1, false},
        // Records kept in text order: the position alone, after the named ones of the region.
        {Record(L"zz", m_pVar, 1, GENERIC_NODE, true), Record(L"aa", m_pVar, 2, GENERIC_NODE, true), -1, false},
        {Record(L"aa", m_pVar, 1, GENERIC_NODE, true), Record(L"zz", m_pVar, 9), 1, false},
        // The same name and place: the kind.
        {Record(L"alpha", m_pFunction, 4, CSS_SELECTOR_DESCRIPTION), alpha, -1, false},
        // The same record; a selector on one line is the one written over two.
        {alpha, alpha, 0, true},
        {Record(L"a\nb", m_pFunction, 4), Record(L"a b", m_pFunction, 4), 0, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(std::string(c.a.m_sName.begin(), c.a.m_sName.end()) + " / " +
                     std::string(c.b.m_sName.begin(), c.b.m_sName.end()));
        EXPECT_EQ(CompareRecords(&c.a, &c.b), c.nExpected);
        EXPECT_EQ(CompareRecords(&c.b, &c.a), -c.nExpected);
        EXPECT_EQ(SameRecord(c.a, c.b), c.bSame);
    }
    // A missing record comes first, and only ties with itself.
    EXPECT_EQ(CompareRecords(nullptr, nullptr), 0);
    EXPECT_EQ(CompareRecords(nullptr, &alpha), -1);
    EXPECT_EQ(CompareRecords(&alpha, nullptr), 1);
}

TEST_F(CompareRecordsTest, EveryPairAndTripleOfAMixedListIsOrderedConsistently)
{
    std::vector<SSemanticTreeNode> aRecords;
    for (const ISynRegion* pRegion : {m_pClass, m_pFunction, m_pVar, static_cast<const ISynRegion*>(nullptr)})
        for (const wchar_t* szName : {L"a", L"A", L"b", L"a\nb", L"a b", L""})
            for (int nLine : {1, 2})
                for (bool bByPosition : {false, true})
                    aRecords.push_back(Record(szName, pRegion, nLine, GENERIC_NODE, bByPosition));
    aRecords.push_back(aRecords.front());
    std::vector<const SSemanticTreeNode*> aAll{nullptr};
    for (const SSemanticTreeNode& r : aRecords)
        aAll.push_back(&r);
    for (const SSemanticTreeNode* a : aAll)
        for (const SSemanticTreeNode* b : aAll)
        {
            const int ab = CompareRecords(a, b);
            ASSERT_EQ(ab, -CompareRecords(b, a));
            if (a && b)
            {
                ASSERT_EQ(ab == 0, SameRecord(*a, *b));
            }
            if (ab > 0)
                continue;
            for (const SSemanticTreeNode* c : aAll)
                if (CompareRecords(b, c) <= 0)
                {
                    ASSERT_LE(CompareRecords(a, c), 0) << "not transitive";
                }
        }
}

} // namespace
