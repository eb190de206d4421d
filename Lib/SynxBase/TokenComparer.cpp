#include "Lib/SynxBase/TokenComparer.h"

#include "Lib/SynxBase/CharClass.h"
#include "Lib/SynxBase/KeywordTable.h"
#include "Lib/SynxBase/Tokens.h"

#include <map>
#include <mutex>
#include <typeinfo>
#include <utility>

namespace QM::SyntaxParser
{

CTokenComparer::CTokenComparer(int nKind, const std::wstring& sText) : m_nKind(nKind), m_sText(sText) {}

CTokenComparer::CTokenComparer(const CToken& token) : m_nKind(token.GetType()), m_sText(token.GetText()) {}

CTokenComparer::~CTokenComparer()
{
    m_nValid = 100;
}

void CTokenComparer::operator delete(CTokenComparer* p, std::destroying_delete_t)
{
    if (p->m_bShared)
        return;
    p->~CTokenComparer();
    ::operator delete(p);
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

namespace
{

template <class TComparer> CTokenComparer* MakeSharedComparer(int nKind, const wchar_t* szText)
{
    return new TComparer(nKind, szText);
}
template <> CTokenComparer* MakeSharedComparer<CAllTokenComparer>(int, const wchar_t*)
{
    return new CAllTokenComparer;
}
template <> CTokenComparer* MakeSharedComparer<CIdentComparer>(int, const wchar_t*)
{
    return new CIdentComparer;
}

} // namespace

template <class TComparer> CTokenComparer* SharedComparer(int nKind, const wchar_t* szText)
{
    static std::mutex mutex;
    // Never destroyed: parsers may still be torn down while the process ends.
    static auto* pMade = new std::map<std::pair<int, std::wstring>, CTokenComparer*>;
    std::lock_guard lock(mutex);
    CTokenComparer*& pComparer = (*pMade)[{nKind, szText ? szText : L""}];
    if (!pComparer)
    {
        pComparer = MakeSharedComparer<TComparer>(nKind, szText ? szText : L"");
        pComparer->m_bShared = true;
    }
    return pComparer;
}

template CTokenComparer* SharedComparer<CTokenComparer>(int, const wchar_t*);
template CTokenComparer* SharedComparer<CTokenComparerNoCase>(int, const wchar_t*);
template CTokenComparer* SharedComparer<CTokenComparerNoSpace>(int, const wchar_t*);
template CTokenComparer* SharedComparer<CAllTokenComparer>(int, const wchar_t*);
template CTokenComparer* SharedComparer<CIdentComparer>(int, const wchar_t*);

} // namespace QM::SyntaxParser
