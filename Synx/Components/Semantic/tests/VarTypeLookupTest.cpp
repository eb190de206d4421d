// The scope and variable lookups of a type parser's pass, which index the scopes on the path to
// the position asked instead of walking every child of the root for each assignment: on seeded
// random trees they answer as the plain walks (CVarTypeParserBase::ScopeNode and FindVariable)
// do, for positions asked in source order as the pass asks and in any order; and a pass over
// WordPress's PHP files joined into one large file gives every variable the type the plain walks
// give it.
#include "Synx/Components/Semantic/tests/PhpDocumentKit.h"

#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/PhpMember/CodeStructureTrees.h"
#include "Synx/Components/Semantic/PhpDocSemanticParser.h"
#include "Synx/Components/Semantic/StructureTreeUpdater.h"
#include "Synx/Components/Semantic/VarTypeParsers.h"
#include "Lib/testing/WordPressKit.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace VarTypeLookupTests
{

using namespace SemanticHarness;
using CNode = CVarTypeParserBase::CNode;

// Positions of a small text: 12 columns a line.
constexpr int kColumns = 12;
CTextPoint At(int n)
{
    return CTextPoint(n % kColumns, n / kColumns);
}

// A random semantic tree over positions [0, kEnd): at each level children apart from each other
// (some touching, in shuffled sibling order), and with bOverlap also children over short or any
// stretches (so siblings overlap, nest or start alike); some without a range; names of a few
// letters, two regions.
class CRandomTree
{
public:
    CRandomTree(std::mt19937& random, const ISynRegion* pVar, const ISynRegion* pOther, bool bOverlap)
        : m_random(random), m_pVar(pVar), m_pOther(pOther), m_bOverlap(bOverlap)
    {
        const CNode* pRoot = m_tree.append_top(SSemanticTreeNode(L"", nullptr, 0, 0, 0, 0));
        Fill(const_cast<CNode*>(pRoot), 0, kEnd, 0);
    }

    static constexpr int kEnd = 12 * 200;
    static constexpr const wchar_t* kNames[] = {L"a", L"b", L"c", L"$a", L"dd"};
    CSemanticTree m_tree;

private:
    int Uniform(int nFrom, int nTo) { return std::uniform_int_distribution<int>(nFrom, nTo)(m_random); }

    CNode* Add(CNode* pParent, int nStart, int nEnd)
    {
        const ISynRegion* pRegion = Uniform(0, 2) ? m_pVar : m_pOther;
        const CTextPoint start = nStart < 0 ? CTextPoint(-1, -1) : At(nStart);
        const CTextPoint end = nEnd < 0 ? CTextPoint(-1, -1) : At(nEnd);
        return m_tree.append_child(
            pParent, SSemanticTreeNode(kNames[Uniform(0, 4)], pRegion, start.x, start.y, end.x, end.y));
    }

    void Fill(CNode* pParent, int nFrom, int nTo, int nDepth)
    {
        if (nTo - nFrom < 4 || nDepth > 4)
            return;
        // Many children at the top (the indexed way), few or many below.
        const int nWanted = nDepth == 0 ? Uniform(20, 60) : Uniform(0, 3) ? Uniform(0, 8) : Uniform(16, 30);
        std::vector<int> aCuts;
        for (int i = 0; i < 2 * nWanted; ++i)
            aCuts.push_back(Uniform(nFrom, nTo));
        std::sort(aCuts.begin(), aCuts.end());
        std::vector<std::pair<int, int>> aRanges;
        for (std::size_t i = 0; i + 1 < aCuts.size(); i += 2)
            // Touching the one before now and then: an end is no inside.
            aRanges.emplace_back(i > 0 && Uniform(0, 5) == 0 ? aCuts[i - 1] : aCuts[i], aCuts[i + 1]);
        std::shuffle(aRanges.begin(), aRanges.end(), m_random);
        for (const auto& [nStart, nEnd] : aRanges)
        {
            const int nKind = Uniform(0, 9);
            if (nKind == 0)
                Add(pParent, -1, -1);
            else if (nKind == 1)
                Add(pParent, nStart, nStart);
            else if (CNode* c = Add(pParent, nStart, nEnd); Uniform(0, 1))
                Fill(c, nStart, nEnd, nDepth + 1);
            if (m_bOverlap && Uniform(0, 6) == 0)
            {
                // Mostly short ones (a constant a function defines, within its class), now and
                // then one over any stretch.
                const int nStart2 = Uniform(nFrom, nTo - 1);
                Add(pParent, nStart2, Uniform(0, 3) ? std::min(nTo, nStart2 + Uniform(1, 3)) : Uniform(nStart2 + 1, nTo));
            }
        }
    }

    std::mt19937& m_random;
    const ISynRegion* m_pVar;
    const ISynRegion* m_pOther;
    bool m_bOverlap;
};

TEST(VarTypeLookup, TheIndexedLookupsAnswerAsThePlainWalksOnRandomTrees)
{
    CDefRegions regions;
    const ISynRegion* pVar = regions.m_pPhp->m_pVar->m_pName;
    const ISynRegion* pOther = regions.m_pPhp->m_pFunction->m_pName;
    CScopeLookup lookup;
    for (unsigned nSeed = 1; nSeed <= 60; ++nSeed)
    {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        std::mt19937 random(nSeed);
        CRandomTree t(random, pVar, pOther, nSeed % 2 == 0);
        // Each position in source order (as a pass asks), then all of them again in any order.
        std::vector<int> aOrder(CRandomTree::kEnd + 2);
        std::iota(aOrder.begin(), aOrder.end(), -1);
        std::vector<int> aShuffled = aOrder;
        std::shuffle(aShuffled.begin(), aShuffled.end(), random);
        aOrder.insert(aOrder.end(), aShuffled.begin(), aShuffled.end());
        lookup.Clear();
        int nWrong = 0;
        for (const int n : aOrder)
        {
            const CTextPoint pt = At(n);
            CNode* pExpected = CVarTypeParserBase::ScopeNode(t.m_tree, pt);
            CNode* pScope = lookup.Scope(t.m_tree, pt);
            if (pScope != pExpected && nWrong++ < 3)
                ADD_FAILURE() << "scope of " << pt.y << ":" << pt.x;
            for (const ISynRegion* pRegion : {pVar, pOther})
                for (const wchar_t* szName : {L"a", L"$a", L"dd", L"none"})
                    if (lookup.FindVariable(pExpected, pRegion, szName) !=
                            CVarTypeParserBase::FindVariable(pExpected, pRegion, szName) &&
                        nWrong++ < 3)
                        ADD_FAILURE() << "variable " << Win::ToUtf8(szName) << " in the scope of " << pt.y << ":"
                                      << pt.x;
        }
        EXPECT_EQ(nWrong, 0);
    }
    // An empty tree has no scope.
    CSemanticTree empty;
    lookup.Clear();
    EXPECT_EQ(lookup.Scope(empty, CTextPoint(0, 0)), nullptr);
}

// ---- a large file ------------------------------------------------------------------------------

// WordPress's PHP files in a fixed order, joined until the text holds nChars characters (the
// same files again when they hold fewer).
std::wstring JoinedWordPress(const std::filesystem::path& folder, std::size_t nChars)
{
    const std::vector<std::filesystem::path> aFiles = QM::SyntaxParser::Testing::FilesEndingWith(folder, {".php"});
    std::wstring sText;
    while (!aFiles.empty() && sText.size() < nChars)
        for (const auto& path : aFiles)
        {
            sText += QM::SyntaxParser::Testing::ReadText(path);
            if (sText.size() >= nChars)
                break;
        }
    return sText;
}

// Every node of the stored PHP tree in pre-order: what a type depends on and the type.
struct SNodeRecord
{
    std::size_t nDepth;
    const ISynRegion* pRegion;
    std::wstring sName;
    CTextPoint start, end;
    std::wstring sType;
    bool operator==(const SNodeRecord&) const = default;
};

std::vector<SNodeRecord> Records(SPhpDocument& document)
{
    const CSemanticTree tree = document.Stored();
    std::vector<SNodeRecord> aRecords;
    for (auto* n = tree.begin(); n; n = CSemanticTree::next(n))
        aRecords.push_back({CSemanticTree::depth(n), n->data.m_pRegion, n->data.m_sName, n->data.m_ptStart,
                            n->data.m_ptEnd, n->data.m_Info->m_sType});
    return aRecords;
}

TEST(VarTypeLookup, AJoinedWordPressFileGetsTheTypesOfThePlainWalks)
{
    QM_NEED_WORDPRESS(folder);
    // Several megabytes: the plain walks' pass already takes seconds here.
    const std::wstring sText = JoinedWordPress(folder, 4'000'000);
    ASSERT_GE(sText.size(), 4'000'000u);
    CDefRegions regions;
    CCodeStructureTrees model;
    CPhpFuncTypesKeeper functions(&regions, nullptr);
    // The containers the code structure starts its tree with (34: its kind of them).
    for (const wchar_t* szName : {L"__GLOBAL__", L"__LIBRARY__"})
        model.GetPhpTree()->InsertRootFromNode(
            model.GetPhpTree()->GetRoot(),
            SSemanticTreeNode(szName, regions.m_pPhp->m_pGlobal->m_pBlock, 0, 0, 0, 0, 34), L"");

    // The file's own classes and functions are the code model's, as when it is part of the
    // project; its parse without a type parser says which types the type pass adds.
    std::vector<SNodeRecord> aUntyped;
    {
        auto pCopy = std::make_shared<CSemanticParser2CodeStructureHandlerSimpleFile>(L"/joined.php",
                                                                                      model.GetPhpTree(), &regions);
        // The doc comments' types come before the copy, as in the program's documents.
        SPhpDocument document(regions, sText, false, {std::make_shared<CPhpDocSemanticParser>(&regions), pCopy});
        pCopy->SetSemanticParser(document.pSemantic);
        pCopy->Update();
        functions.RecordDocument(*document.pDocument);
        aUntyped = Records(document);
    }
    ASSERT_NE(model.GetPhpTree()->GetRoot()->first_child, nullptr);

    const auto Typed = [&](bool bIndexes)
    {
        auto pTypes = std::make_shared<CPhpVarTypeParser>(&regions, &model, &functions);
        pTypes->SetScopeIndexes(bIndexes);
        SPhpDocument document(regions, sText, false, {std::make_shared<CPhpDocSemanticParser>(&regions), pTypes});
        return Records(document);
    };
    const std::vector<SNodeRecord> aIndexed = Typed(true);
    const std::vector<SNodeRecord> aWalked = Typed(false);

    ASSERT_EQ(aIndexed.size(), aWalked.size());
    ASSERT_EQ(aIndexed.size(), aUntyped.size());
    std::size_t nAdded = 0, nWrong = 0;
    for (std::size_t i = 0; i < aIndexed.size(); ++i)
    {
        if (!(aIndexed[i] == aWalked[i]) && nWrong++ < 5)
            ADD_FAILURE() << "node " << i << " \"" << Win::ToUtf8(aWalked[i].sName) << "\" at "
                          << aWalked[i].start.y + 1 << ":" << aWalked[i].start.x << ": the walks type it \""
                          << Win::ToUtf8(aWalked[i].sType) << "\", the indexes \"" << Win::ToUtf8(aIndexed[i].sType)
                          << "\"";
        nAdded += aUntyped[i].sType.empty() && !aWalked[i].sType.empty();
    }
    EXPECT_EQ(nWrong, 0u);
    // The pass typed variables across the file, through the code model and the function types
    // (about 500 here).
    EXPECT_GT(nAdded, 250u);
    RecordProperty("typed_by_the_pass", std::to_string(nAdded));
}

} // namespace VarTypeLookupTests
