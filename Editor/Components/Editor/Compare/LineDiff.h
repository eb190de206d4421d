#pragma once
// Line-by-line comparison of two texts: which lines are not part of a
// longest common subsequence of lines, and how many filler lines each side
// needs so that the common lines stand side by side. Lines are equal when
// their texts are identical (case and white space count).
//
// Works in space linear in the line counts (Myers' divide-and-conquer
// search over lines reduced to numbers), so two large files never need a
// table of their product.

#include "Interface/Base/Exception.h"

#include <string>
#include <utility>
#include <vector>

namespace QM::Editor
{

struct SLineDiff
{
    // Differing document lines, ascending.
    std::vector<int> aDifferentA;
    std::vector<int> aDifferentB;
    // (line, count): count filler lines in front of that document line.
    std::vector<std::pair<int, int>> aFakesA;
    std::vector<std::pair<int, int>> aFakesB;
    // Filler lines at the end, so that both sides show as many rows.
    int nEndFakesA = 0;
    int nEndFakesB = 0;

    // Same line count and every line common.
    bool Match(int nLinesA, int nLinesB) const
    {
        return nLinesA == nLinesB && aDifferentA.empty() && aDifferentB.empty();
    }
};

// The texts cannot be compared within the limits; the text says why.
class CCompareLimitError : public QM::Base::CException
{
public:
    CCompareLimitError(const std::wstring& sText, int nLine, const std::string& sFile)
    {
        Init(sText, nLine, sFile);
    }
};

// The most lines a side may have.
constexpr int kMaxCompareLines = 2'000'000;

// Raises CCompareLimitError above kMaxCompareLines lines or when the
// texts differ so much that the search would run for minutes.
SLineDiff CompareLines(const std::vector<std::wstring>& aA, const std::vector<std::wstring>& aB);

} // namespace QM::Editor
