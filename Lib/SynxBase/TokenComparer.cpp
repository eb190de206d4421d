#include "Lib/SynxBase/TokenComparer.h"

#include "Lib/SynxBase/CharClass.h"
#include "Lib/SynxBase/KeywordTable.h"
#include "Lib/SynxBase/Tokens.h"

#include <typeinfo>

namespace QM::SyntaxParser
{

CTokenComparer::CTokenComparer(int nKind, const std::wstring& sText) : m_nKind(nKind), m_sText(sText) {}

CTokenComparer::CTokenComparer(const CToken& token) : m_nKind(token.GetType()), m_sText(token.GetText()) {}

CTokenComparer::~CTokenComparer()
{
    m_nValid = 100;
}

bool CTokenComparer::IsEqual(const CTokenComparer& other) const
{
    return m_nKind == other.m_nKind && m_sText == other.m_sText;
}

bool CTokenComparer::KindAndTextMatch(const CToken& token) const
{
    if (token.GetType() != m_nKind)
        return false;
    if (m_sText.empty())
        return true;
    // The texts compared are a few characters: in place, without a library call.
    const std::wstring_view sText = token.GetText();
    const std::size_t n = m_sText.size();
    if (sText.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (sText[i] != m_sText[i])
            return false;
    return true;
}

bool CTokenComparer::IsMatch(const CToken& token) const
{
    return KindAndTextMatch(token);
}

bool CTokenComparer::LearnWay(const CToken& token) const
{
    m_eWay.store(typeid(*this) == typeid(CTokenComparer) ? EWay::InLine : EWay::Virtual, std::memory_order_relaxed);
    return IsMatch(token);
}

CAllTokenComparer::CAllTokenComparer() : CTokenComparer(-1, std::wstring()) {}

bool CAllTokenComparer::IsMatch(const CToken&) const
{
    return true;
}

bool CTokenComparerNoCase::IsMatch(const CToken& token) const
{
    return token.GetType() == m_nKind && (m_sText.empty() || Chars::EqualNoCase(m_sText, token.GetText()));
}

bool CTokenComparerNoSpace::IsMatch(const CToken& token) const
{
    return KindAndTextMatch(token) && !token.HasSpaceBefore();
}

CSpaceTokenComparer::CSpaceTokenComparer() : CTokenComparer(TokenSpace, std::wstring()) {}

bool CSpaceTokenComparer::IsMatch(const CToken& token) const
{
    return token.HasSpaceBefore() || token.GetType() == TokenSpace;
}

CKeywordComparer::CKeywordComparer(const CKeywordTable* pTable) : CTokenComparer(-1, std::wstring()), m_pTable(pTable)
{
}

bool CKeywordComparer::IsMatch(const CToken& token) const
{
    return m_pTable && m_pTable->FindKeyword(token.GetText()) != 0;
}

bool CKeywordNoCaseComparer::IsMatch(const CToken& token) const
{
    return m_pTable && m_pTable->FindKeywordNoCase(token.GetText()) != 0;
}

CIdentComparer::CIdentComparer(const CKeywordTable* pTable) : CTokenComparer(TokenIdent, std::wstring()), m_pTable(pTable)
{
}

bool CIdentComparer::IsMatch(const CToken& token) const
{
    if (m_pTable && m_pTable->FindKeywordNoCase(token.GetText()) != 0)
        return false;
    return KindAndTextMatch(token);
}

} // namespace QM::SyntaxParser
