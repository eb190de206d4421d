// Random tokens: every letter equally likely, and no token at all when the source fails.

#include "Lib/pluginkit/PluginException.h"
#include "Lib/pluginkit/RandomToken.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

namespace
{

const std::wstring k62 = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

TEST(RandomToken, SixtyTwoLettersPassAChiSquareTestOnAMillionLetters)
{
    const std::size_t nLetters = 1000000;
    const std::wstring sToken = QM::PluginKit::RandomToken(k62, nLetters);
    ASSERT_EQ(sToken.size(), nLetters);
    std::map<wchar_t, std::size_t> counts;
    for (wchar_t c : sToken)
        ++counts[c];
    ASSERT_EQ(counts.size(), k62.size()) << "a letter outside the alphabet, or one never drawn";
    const double dExpected = double(nLetters) / double(k62.size());
    double dChi = 0;
    for (const auto& [c, n] : counts)
        dChi += (double(n) - dExpected) * (double(n) - dExpected) / dExpected;
    // 61 degrees of freedom: the 0.00001 % point of the distribution is 136.7 (at the 0.1 % point
    // a sound source failed once in a thousand runs; a biased one still gives far more).
    EXPECT_LT(dChi, 136.7);
}

TEST(RandomToken, EveryByteValueThatIsKeptStandsForOneLetterEqually)
{
    // A source that gives every byte value in turn: over whole rounds each letter comes up
    // equally often only if the bytes that would favour the first letters are thrown away.
    unsigned char next = 0;
    const QM::PluginKit::RandomBytesSource cycle = [&next](void* pData, std::size_t nSize)
    {
        auto* p = static_cast<unsigned char*>(pData);
        for (std::size_t i = 0; i < nSize; ++i)
            p[i] = next++;
    };
    for (const std::wstring& sAlphabet : {k62, std::wstring(L"ab"), std::wstring(200, L'x')})
    {
        std::wstring sLetters = sAlphabet;
        if (sAlphabet.size() == 200)
            for (std::size_t i = 0; i < 200; ++i)
                sLetters[i] = wchar_t(0x100 + i);
        SCOPED_TRACE(sLetters.size());
        next = 0;
        const std::size_t nKept = 256 - 256 % sLetters.size();
        const std::wstring sToken = QM::PluginKit::RandomToken(sLetters, nKept * 3, cycle);
        std::map<wchar_t, std::size_t> counts;
        for (wchar_t c : sToken)
            ++counts[c];
        ASSERT_EQ(counts.size(), sLetters.size());
        for (const auto& [c, n] : counts)
            EXPECT_EQ(n, sToken.size() / sLetters.size());
    }
}

TEST(RandomToken, AFailingSourceOrABadAlphabetGivesNoToken)
{
    const QM::PluginKit::RandomBytesSource failing = [](void*, std::size_t) { throw std::runtime_error("getrandom: ENOSYS"); };
    try
    {
        QM::PluginKit::RandomToken(k62, 16, failing);
        ADD_FAILURE() << "a token from a failing source";
    }
    catch (const QM::PluginKit::CPluginException& e)
    {
        EXPECT_NE(e.GetMessage().find(L"Critical error: "), std::wstring::npos);
        EXPECT_NE(e.GetMessage().find(L"ENOSYS"), std::wstring::npos);
    }
    for (const std::wstring& sBad : {std::wstring(), std::wstring(L"aba"), std::wstring(257, L'a')})
        EXPECT_THROW(QM::PluginKit::RandomToken(sBad, 4), QM::PluginKit::CPluginException);
    EXPECT_EQ(QM::PluginKit::RandomToken(L"z", 5), L"zzzzz");
    EXPECT_EQ(QM::PluginKit::RandomToken(k62, 0), L"");
}

} // namespace
