#pragma once
// For the tests of a plug-in's random keys: how far the letters of many keys stray from a uniform
// draw over their alphabet.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace PluginKitTests
{

// The chi-square statistic of the letter counts of nKeys keys against the counts a uniform draw
// gives (alphabet size - 1 degrees of freedom: 100.9 bounds 61 at the 0.1 % level). A key of
// another length or with a letter outside the alphabet fails the test.
inline double LetterChiSquare(const std::function<std::wstring()>& fnKey, const std::wstring& sAlphabet,
                              std::size_t nLength, int nKeys)
{
    std::vector<long> aCounts(sAlphabet.size(), 0);
    for (int i = 0; i < nKeys; ++i)
    {
        const std::wstring s = fnKey();
        EXPECT_EQ(s.size(), nLength);
        for (const wchar_t c : s)
        {
            const std::size_t n = sAlphabet.find(c);
            EXPECT_NE(n, std::wstring::npos);
            if (n == std::wstring::npos)
                return 1e300;
            ++aCounts[n];
        }
    }
    const double dExpected = double(nLength) * nKeys / double(sAlphabet.size());
    double dChi = 0;
    for (const long n : aCounts)
        dChi += (double(n) - dExpected) * (double(n) - dExpected) / dExpected;
    return dChi;
}

} // namespace PluginKitTests
