#include "Lib/SynxBase/KeywordTable.h"

#include "Interface/SyntaxParser/SynxErrors.h"
#include "Lib/SynxBase/CharClass.h"

#include <algorithm>
#include <bit>

namespace QM::SyntaxParser
{

void CKeywordTable::AddKeyword(const std::wstring& sWord, Value nValue)
{
    if (sWord.empty())
        return;
    if (sWord.size() > kMaxLength || FindKeyword(sWord))
        throw CHashException(sWord, __LINE__, __FILE__);
    const wchar_t chFolded = Chars::Fold(sWord[0]);
    const std::size_t nBucket = sWord.size() - 1;
    m_aBuckets[nBucket].push_back(SEntry{sWord, nValue, NoCaseHash(sWord, chFolded)});
    Place(nBucket, m_aBuckets[nBucket].size() - 1);
    m_aFirstBits[nBucket] |= FirstBit(chFolded);
}

std::uint32_t CKeywordTable::NoCaseHash(std::wstring_view sText, wchar_t chFirstFolded)
{
    const auto nFirst = static_cast<std::uint32_t>(chFirstFolded);
    const auto nMiddle = static_cast<std::uint32_t>(Chars::Fold(sText[sText.size() / 2]));
    const auto nLast = static_cast<std::uint32_t>(Chars::Fold(sText.back()));
    return (nFirst * 0x9E3779B1u) ^ (nMiddle * 0x85EBCA77u) ^ (nLast * 0xC2B2AE3Du);
}

void CKeywordTable::Place(std::size_t nBucket, std::size_t n)
{
    std::vector<std::uint32_t>& aSlots = m_aSlots[nBucket];
    const std::vector<SEntry>& aEntries = m_aBuckets[nBucket];
    if (aSlots.size() < 2 * aEntries.size())
    {
        // Rebuilt in the order the words were added, at most a quarter full.
        aSlots.assign(std::bit_ceil(std::max<std::size_t>(8, 4 * aEntries.size())), 0);
        for (std::size_t i = 0; i < n; ++i)
            Place(nBucket, i);
    }
    const std::size_t nMask = aSlots.size() - 1;
    std::size_t nSlot = aEntries[n].m_nHash & nMask;
    while (aSlots[nSlot] != 0)
        nSlot = (nSlot + 1) & nMask;
    aSlots[nSlot] = static_cast<std::uint32_t>(n + 1);
}

CKeywordTable::Value CKeywordTable::FindKeyword(std::wstring_view sText) const
{
    if (sText.empty() || sText.size() > kMaxLength || !(m_aFirstBits[sText.size() - 1] & FirstBit(Chars::Fold(sText[0]))))
        return 0;
    for (const SEntry& entry : m_aBuckets[sText.size() - 1])
        if (entry.m_sWord == sText)
            return entry.m_nValue;
    return 0;
}

CKeywordTable::Value CKeywordTable::FindKeywordNoCase(std::wstring_view sText) const
{
    if (sText.empty() || sText.size() > kMaxLength)
        return 0;
    const std::size_t nBucket = sText.size() - 1;
    const wchar_t chFolded = Chars::Fold(sText[0]);
    if (!(m_aFirstBits[nBucket] & FirstBit(chFolded)))
        return 0;
    const std::uint32_t nHash = NoCaseHash(sText, chFolded);
    const std::vector<std::uint32_t>& aSlots = m_aSlots[nBucket];
    const std::vector<SEntry>& aEntries = m_aBuckets[nBucket];
    const std::size_t nMask = aSlots.size() - 1;
    for (std::size_t nSlot = nHash & nMask; aSlots[nSlot] != 0; nSlot = (nSlot + 1) & nMask)
    {
        const SEntry& entry = aEntries[aSlots[nSlot] - 1];
        if (entry.m_nHash == nHash && Chars::EqualNoCase(entry.m_sWord, sText))
            return entry.m_nValue;
    }
    return 0;
}

std::size_t CKeywordTable::GetCount() const
{
    std::size_t n = 0;
    for (const auto& bucket : m_aBuckets)
        n += bucket.size();
    return n;
}

} // namespace QM::SyntaxParser
