#include "Editor/Components/Editor/Compare/LineDiff.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace QM::Editor
{

namespace
{

constexpr const char* kSource = "Components\\Editor\\Compare\\LineDiff";
// Diagonal steps of the search before it gives up: a few seconds' work.
constexpr std::int64_t kWorkBudget = 3'000'000'000;

// Finds a longest common subsequence of two number sequences and reports
// its pairs (in no particular order).
class CMyers
{
public:
    CMyers(const std::vector<int>& a, const std::vector<int>& b, std::vector<std::pair<int, int>>& aMatches)
        : m_a(a), m_b(b), m_aMatches(aMatches)
    {
        const std::size_t nSize = 2 * (a.size() + b.size()) + 3;
        m_vf.assign(nSize, 0);
        m_vb.assign(nSize, 0);
        m_nOffset = static_cast<int>(a.size() + b.size()) + 1;
    }

    void Run() { Solve(0, static_cast<int>(m_a.size()), 0, static_cast<int>(m_b.size())); }

private:
    struct SSnake
    {
        int x, y, u, v;
    };

    void Solve(int a0, int a1, int b0, int b1)
    {
        while (true)
        {
            while (a0 < a1 && b0 < b1 && m_a[a0] == m_b[b0])
                m_aMatches.emplace_back(a0++, b0++);
            while (a0 < a1 && b0 < b1 && m_a[a1 - 1] == m_b[b1 - 1])
                m_aMatches.emplace_back(--a1, --b1);
            if (a0 == a1 || b0 == b1)
                return;
            const SSnake s = MiddleSnake(a0, a1, b0, b1);
            for (int x = s.x, y = s.y; x < s.u; ++x, ++y)
                m_aMatches.emplace_back(x, y);
            // The first half by recursion, the second by looping on.
            Solve(a0, s.x, b0, s.y);
            a0 = s.u;
            b0 = s.v;
        }
    }

    void Spend(std::int64_t n)
    {
        m_nWork += n;
        if (m_nWork > kWorkBudget)
            throw CCompareLimitError(L"The files differ too much to be compared", __LINE__, kSource);
    }

    SSnake MiddleSnake(int a0, int a1, int b0, int b1)
    {
        const int n = a1 - a0, m = b1 - b0, delta = n - m;
        const bool bOdd = (delta & 1) != 0;
        int* vf = m_vf.data() + m_nOffset;
        int* vb = m_vb.data() + m_nOffset;
        vf[1] = 0;
        vb[1] = 0;
        const int nMax = (n + m + 1) / 2;
        for (int d = 0; d <= nMax; ++d)
        {
            Spend(2 * d + 1);
            for (int k = -d; k <= d; k += 2)
            {
                int x = (k == -d || (k != d && vf[k - 1] < vf[k + 1])) ? vf[k + 1] : vf[k - 1] + 1;
                int y = x - k;
                const int x0 = x, y0 = y;
                while (x < n && y < m && m_a[a0 + x] == m_b[b0 + y])
                    ++x, ++y;
                vf[k] = x;
                const int c = delta - k;
                if (bOdd && c >= -(d - 1) && c <= d - 1 && vf[k] + vb[c] >= n)
                    return {a0 + x0, b0 + y0, a0 + x, b0 + y};
            }
            for (int k = -d; k <= d; k += 2)
            {
                int x = (k == -d || (k != d && vb[k - 1] < vb[k + 1])) ? vb[k + 1] : vb[k - 1] + 1;
                int y = x - k;
                const int x0 = x, y0 = y;
                while (x < n && y < m && m_a[a1 - 1 - x] == m_b[b1 - 1 - y])
                    ++x, ++y;
                vb[k] = x;
                const int c = delta - k;
                if (!bOdd && c >= -d && c <= d && vb[k] + vf[c] >= n)
                    return {a1 - x, b1 - y, a1 - x0, b1 - y0};
            }
        }
        // Unreachable: the two searches always meet by nMax.
        throw QM::Base::CCriticalError(std::string("middle snake not found"), __LINE__, kSource);
    }

    const std::vector<int>& m_a;
    const std::vector<int>& m_b;
    std::vector<std::pair<int, int>>& m_aMatches;
    std::vector<int> m_vf;
    std::vector<int> m_vb;
    int m_nOffset = 0;
    std::int64_t m_nWork = 0;
};

// The pairs of equal lines of a longest common subsequence, ascending.
std::vector<std::pair<int, int>> CommonLines(const std::vector<std::wstring>& aA,
                                             const std::vector<std::wstring>& aB)
{
    // Every distinct text becomes a number; a line whose text the other side
    // lacks can never be common, so it is left out of the search at once.
    std::unordered_map<std::wstring_view, int> ids;
    ids.reserve(aA.size() + aB.size());
    std::vector<int> idA(aA.size()), idB(aB.size());
    for (std::size_t i = 0; i < aA.size(); ++i)
        idA[i] = ids.try_emplace(aA[i], static_cast<int>(ids.size())).first->second;
    for (std::size_t i = 0; i < aB.size(); ++i)
        idB[i] = ids.try_emplace(aB[i], static_cast<int>(ids.size())).first->second;
    std::vector<char> inA(ids.size(), 0), inB(ids.size(), 0);
    for (int id : idA)
        inA[id] = 1;
    for (int id : idB)
        inB[id] = 1;
    std::vector<int> a, b, mapA, mapB;
    for (std::size_t i = 0; i < idA.size(); ++i)
        if (inB[idA[i]])
        {
            a.push_back(idA[i]);
            mapA.push_back(static_cast<int>(i));
        }
    for (std::size_t i = 0; i < idB.size(); ++i)
        if (inA[idB[i]])
        {
            b.push_back(idB[i]);
            mapB.push_back(static_cast<int>(i));
        }
    std::vector<std::pair<int, int>> aMatches;
    CMyers(a, b, aMatches).Run();
    std::sort(aMatches.begin(), aMatches.end());
    for (auto& [i, j] : aMatches)
    {
        i = mapA[i];
        j = mapB[j];
    }
    return aMatches;
}

void Mark(std::vector<int>& aLines, int nFrom, int nTo)
{
    for (int n = nFrom; n < nTo; ++n)
        aLines.push_back(n);
}

} // namespace

SLineDiff CompareLines(const std::vector<std::wstring>& aA, const std::vector<std::wstring>& aB)
{
    if (aA.size() > static_cast<std::size_t>(kMaxCompareLines) ||
        aB.size() > static_cast<std::size_t>(kMaxCompareLines))
        throw CCompareLimitError(L"The files are too large to be compared (more than " +
                                     std::to_wstring(kMaxCompareLines) + L" lines)",
                                 __LINE__, kSource);
    const int nA = static_cast<int>(aA.size()), nB = static_cast<int>(aB.size());
    SLineDiff result;
    int i = 0, j = 0, nFakeA = 0, nFakeB = 0;
    for (const auto& [ma, mb] : CommonLines(aA, aB))
    {
        Mark(result.aDifferentA, i, ma);
        Mark(result.aDifferentB, j, mb);
        // More lines left out of A than of B: B gets fillers in front of
        // the common line, and the other way round.
        const int nBalance = (mb - j) - (ma - i);
        if (nBalance < 0)
        {
            result.aFakesB.emplace_back(mb, -nBalance);
            nFakeB -= nBalance;
        }
        else if (nBalance > 0)
        {
            result.aFakesA.emplace_back(ma, nBalance);
            nFakeA += nBalance;
        }
        i = ma + 1;
        j = mb + 1;
    }
    Mark(result.aDifferentA, i, nA);
    Mark(result.aDifferentB, j, nB);
    if (nA + nFakeA < nB + nFakeB)
        result.nEndFakesA = nB + nFakeB - nA - nFakeA;
    else
        result.nEndFakesB = nA + nFakeA - nB - nFakeB;
    return result;
}

} // namespace QM::Editor
