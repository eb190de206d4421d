#pragma once
// Incremental equals whole: seeded random edits of a real text, lexed by the real lexers and
// followed by the keeper as the editor's buffer makes it follow them, leave the same stored
// structure as a fresh document that parses the final text whole.
//
// TDocument: pDocument (the parser document), pReader, pParser (CParserBase), Stored() (the
// structure compared, as text) and WasPartial() (whether the last pass of the parser under test
// was a partial one); a document whose parser can stop a pass early once it has caught up with
// the last one tells so through StoppedEarly(), and the passes that did are counted.

#include "Synx/Components/Semantic/tests/SemanticHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace SemanticHarness
{

inline CTextPoint OffsetPoint(const std::wstring& s, std::size_t nOffset)
{
    CTextPoint pt(0, 0);
    for (std::size_t i = 0; i < nOffset; ++i)
        if (s[i] == L'\n')
            pt = CTextPoint(0, pt.y + 1);
        else
            ++pt.x;
    return pt;
}

// Types and deletes at random places, one edit at a time as the editor reports them, and
// compares with a whole parse every few edits. Deletions take nMinDeleted to 4 characters (a
// parser that leaves single characters to the shifting of its tree gets at least two). A parser
// that rebuilds its tree in every pass it takes part in is checked with bExpectPartial false.
// Answers how many passes stopped early.
template <class TDocument>
int EditRandomly(const std::function<std::unique_ptr<TDocument>(const std::wstring&)>& fnMake, std::wstring sText,
                  const std::vector<std::wstring>& aTyped, unsigned nSeed, int nEdits, int nCheckEvery,
                  std::size_t nMinDeleted = 1, bool bExpectPartial = true)
{
    std::mt19937 random(nSeed);
    std::unique_ptr<TDocument> pEdited = fnMake(sText);
    auto& keeper = static_cast<CSynxStructuresKeeper&>(*pEdited->pDocument->GetStructuresKeeper());
    int nPartial = 0;
    int nEarly = 0;
    std::string sEdits;
    for (int i = 1; i <= nEdits; ++i)
    {
        const std::size_t nAt = std::uniform_int_distribution<std::size_t>(0, sText.size())(random);
        const CTextPoint from = OffsetPoint(sText, nAt);
        if (random() % 3 == 0 && nAt < sText.size())
        {
            const std::size_t nLength =
                std::min<std::size_t>(nMinDeleted + random() % (5 - nMinDeleted), sText.size() - nAt);
            const std::wstring sGone = sText.substr(nAt, nLength);
            const CTextPoint to = OffsetPoint(sText, nAt + nLength);
            sEdits += "delete " + std::to_string(nLength) + " at " + std::to_string(from.y) + ":" +
                      std::to_string(from.x) + "; ";
            keeper.OnTextDeleting(from, to);
            sText.erase(nAt, nLength);
            pEdited->pReader->SetText(sText);
            pEdited->pParser->ParseRange(sGone, from, to, false);
        }
        else
        {
            const std::wstring& sNew = aTyped[random() % aTyped.size()];
            sEdits += "type " + std::to_string(sNew.size()) + " at " + std::to_string(from.y) + ":" +
                      std::to_string(from.x) + "; ";
            sText.insert(nAt, sNew);
            const CTextPoint to = OffsetPoint(sText, nAt + sNew.size());
            pEdited->pReader->SetText(sText);
            keeper.OnTextInserted(from, to);
            pEdited->pParser->ParseRange(sNew, from, to, true);
        }
        nPartial += pEdited->WasPartial() ? 1 : 0;
        if constexpr (requires { pEdited->StoppedEarly(); })
            nEarly += pEdited->StoppedEarly() ? 1 : 0;
        if (i % nCheckEvery == 0 || i == nEdits)
        {
            SCOPED_TRACE("after edit " + std::to_string(i) + ": " + sEdits);
            EXPECT_EQ(pEdited->Stored(), fnMake(sText)->Stored());
            if (::testing::Test::HasFailure())
                return nEarly;
        }
    }
    // The point of the partial passes is that they happen.
    if (bExpectPartial)
    {
        EXPECT_GT(nPartial, 0);
    }
    return nEarly;
}

} // namespace SemanticHarness
