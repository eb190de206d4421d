#include "Quillmere/View/CodeColapsing/tests/FoldingStandIns.h"

namespace FoldingTest
{

using QM::Base::CTextPoint;

CBracketTree BracketsOf(const std::wstring& sText)
{
    CBracketTree tree;
    auto root = tree.begin();
    std::vector<CTextPoint> aOpen;
    CTextPoint pt(0, 0);
    for (wchar_t ch : sText)
    {
        if (ch == L'{' || ch == L'(' || ch == L'[')
            aOpen.push_back(pt);
        else if ((ch == L'}' || ch == L')' || ch == L']') && !aOpen.empty())
        {
            const CTextPoint open = aOpen.back();
            aOpen.pop_back();
            SBracketKeeper pair(open, CTextPoint(open.x + 1, open.y), pt, CTextPoint(pt.x + 1, pt.y),
                                CTextPoint(open.x + 1, open.y));
            pair.m_bClosed = 1;
            tree.append_child(root, pair);
        }
        if (ch == L'\n')
            pt = CTextPoint(0, pt.y + 1);
        else
            ++pt.x;
    }
    for (const CTextPoint& open : aOpen)
        tree.append_child(root, SBracketKeeper(open, CTextPoint(open.x + 1, open.y), CTextPoint(), CTextPoint(),
                                               CTextPoint(open.x + 1, open.y)));
    return tree;
}

std::vector<std::wstring> CStandInParser::GetLanguages()
{
    std::vector<std::wstring> aLanguages;
    for (const auto& [sLanguage, tree] : m_brackets)
        aLanguages.push_back(sLanguage);
    for (const auto& [sLanguage, tree] : m_markup)
        aLanguages.push_back(sLanguage);
    return aLanguages;
}

void CStandInParser::GetBracketTree(const std::wstring& sLanguage, CBracketTree& target)
{
    auto it = m_brackets.find(sLanguage);
    target = it != m_brackets.end() ? it->second : CBracketTree();
}

void CStandInParser::GetSemanticTree(const std::wstring& sLanguage, CSemanticTree& target)
{
    auto it = m_markup.find(sLanguage);
    target = it != m_markup.end() ? it->second : CSemanticTree();
}

} // namespace FoldingTest
