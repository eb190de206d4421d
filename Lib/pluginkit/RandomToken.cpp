#include "Lib/pluginkit/RandomToken.h"

#include "Lib/pluginkit/PluginException.h"
#include "Win/CodePage.h"
#include "Win/Random.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace QM::PluginKit
{

std::wstring RandomToken(std::wstring_view sAlphabet, std::size_t nLength)
{
    return RandomToken(sAlphabet, nLength, [](void* pData, std::size_t nSize) { Win::GetRandomBytes(pData, nSize); });
}

std::wstring RandomToken(std::wstring_view sAlphabet, std::size_t nLength, const RandomBytesSource& source)
{
    const std::size_t nLetters = sAlphabet.size();
    std::wstring sSorted(sAlphabet);
    std::sort(sSorted.begin(), sSorted.end());
    if (nLetters == 0 || nLetters > 256 || std::adjacent_find(sSorted.begin(), sSorted.end()) != sSorted.end())
        throw CPluginException(L"A random token needs an alphabet of 1 to 256 different letters", __LINE__, __FILE__);
    // A byte below the largest multiple of the alphabet's size that fits in a byte stands for
    // the letter of its remainder; the bytes above it would favour the first letters and are
    // thrown away.
    const unsigned nLimit = 256u - 256u % unsigned(nLetters);
    std::wstring sToken;
    sToken.reserve(nLength);
    std::vector<unsigned char> aBytes;
    while (sToken.size() < nLength)
    {
        // Enough for the rest on average, and a little more.
        aBytes.resize((nLength - sToken.size()) * 256 / nLimit + 16);
        try
        {
            source(aBytes.data(), aBytes.size());
        }
        catch (const QM::Base::CException& e)
        {
            throw CPluginException(L"No random token can be made: " + e.GetMessage(), __LINE__, __FILE__);
        }
        catch (const std::exception& e)
        {
            throw CPluginException(L"No random token can be made: " + Win::FromUtf8(e.what()), __LINE__, __FILE__);
        }
        for (unsigned char b : aBytes)
        {
            if (b >= nLimit)
                continue;
            sToken.push_back(sAlphabet[b % nLetters]);
            if (sToken.size() == nLength)
                break;
        }
    }
    return sToken;
}

} // namespace QM::PluginKit
