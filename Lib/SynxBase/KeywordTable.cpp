#include "Lib/SynxBase/KeywordTable.h"

#include "Interface/SyntaxParser/SynxErrors.h"
#include "Lib/SynxBase/CharClass.h"

namespace QM::SyntaxParser
{

void CKeywordTable::AddKeyword(const std::wstring& sWord, Value nValue)
{
    if (sWord.empty())
        return;
    if (sWord.size() > kMaxLength || FindKeyword(sWord))
        throw CHashException(sWord, __LINE__, __FILE__);
    const wchar_t chFolded = Chars::Fold(sWord[0]);
    m_aBuckets[sWord.size() - 1].push_back(SEntry{sWord, nValue, chFolded});
    m_aFirstBits[sWord.size() - 1] |= FirstBit(chFolded);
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
    const wchar_t chFolded = Chars::Fold(sText[0]);
    if (!(m_aFirstBits[sText.size() - 1] & FirstBit(chFolded)))
        return 0;
    for (const SEntry& entry : m_aBuckets[sText.size() - 1])
        if (entry.m_chFolded == chFolded && Chars::EqualNoCase(entry.m_sWord, sText))
            return entry.m_nValue;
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
