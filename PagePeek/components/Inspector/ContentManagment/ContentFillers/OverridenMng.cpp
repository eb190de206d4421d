#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/OverridenMng.h"

#include <algorithm>
#include <cwctype>

namespace QM::PagePeek
{

namespace
{

std::wstring UpperText(std::wstring s)
{
    for (wchar_t& c : s)
        c = wchar_t(std::towupper(wint_t(c)));
    return s;
}

bool IsWordSeparator(wchar_t c)
{
    return c == L' ' || c == L',' || c == L'.' || c == L'\r' || c == L'\n';
}

// The first occurrence of the word, standing on its own.
bool HasWord(const std::wstring& sValue, const std::wstring& sWord)
{
    const std::wstring s = UpperText(sValue);
    const std::size_t n = s.find(sWord);
    if (n == std::wstring::npos)
        return false;
    if (n > 0 && !IsWordSeparator(s[n - 1]))
        return false;
    const std::size_t nEnd = n + sWord.size();
    return nEnd >= s.size() || IsWordSeparator(s[nEnd]);
}

void CollectSpans(CodePosition node, std::vector<COverridenMng::SSpan>& aSpans)
{
    if (!node)
        return;
    aSpans.push_back({node->data.m_ptStart.y, node->data.m_ptStart.x, node->data.m_ptEnd.x});
    for (CodePosition child = node->first_child; child; child = child->next_sibling)
        CollectSpans(child, aSpans);
}

} // namespace

void COverridenMng::Clear()
{
    m_aOverridden.clear();
    m_aActive.clear();
    m_nCount = 0;
}

bool COverridenMng::SameKey(const SItem& item, const std::wstring& sName, const std::wstring& sPseudoClass)
{
    return UpperText(item.sName) == UpperText(sName) && UpperText(item.sPseudoClass) == UpperText(sPseudoClass);
}

bool COverridenMng::HasKey(const Items& items, const std::wstring& sName, const std::wstring& sPseudoClass)
{
    return std::any_of(items.begin(), items.end(),
                       [&](const std::unique_ptr<SItem>& p) { return SameKey(*p, sName, sPseudoClass); });
}

void COverridenMng::AddDeclaration(CodePosition name, const std::wstring& sPseudoClass,
                                   const std::wstring& sValue)
{
    if (!name)
        return;
    ++m_nCount;
    const std::wstring& sName = name->data.m_sName;
    const bool bActive = HasKey(m_aActive, sName, sPseudoClass);
    auto pItem = std::make_unique<SItem>(SItem{sName, {}, sPseudoClass, sValue});
    CollectSpans(name, pItem->aSpans);
    if (IsImportant(sValue) && m_nCount - 1 < m_nImportantLimit)
    {
        // The important one takes the place of every active declaration of its property.
        for (auto it = m_aActive.begin(); it != m_aActive.end();)
            if (SameKey(**it, sName, sPseudoClass))
            {
                m_aOverridden.insert(m_aOverridden.begin(), std::move(*it));
                it = m_aActive.erase(it);
            }
            else
                ++it;
        m_aActive.push_back(std::move(pItem));
        return;
    }
    if (IsInherit(sValue))
    {
        // An inherited value matters only where something of its property was overridden.
        if (!HasKey(m_aOverridden, sName, sPseudoClass))
            return;
    }
    (bActive ? m_aOverridden : m_aActive).push_back(std::move(pItem));
}

bool COverridenMng::IsImportant(const std::wstring& sValue)
{
    return HasWord(sValue, L"!IMPORTANT");
}

bool COverridenMng::IsInherit(const std::wstring& sValue)
{
    return HasWord(sValue, L"INHERIT");
}

bool COverridenMng::IsCharStruck(const QM::Editor::IDocBuffer* pDocument,
                                 const QM::Base::CTextPoint& position)
{
    if (!pDocument || pDocument != m_pTarget)
        return false;
    return std::any_of(m_aOverridden.begin(), m_aOverridden.end(),
                       [&](const std::unique_ptr<SItem>& p)
                       {
                           return std::any_of(p->aSpans.begin(), p->aSpans.end(),
                                              [&](const SSpan& span)
                                              {
                                                  return span.nLine == position.y && span.nFrom <= position.x &&
                                                         position.x <= span.nTo;
                                              });
                       });
}

} // namespace QM::PagePeek
