#include "Synx/Components/Semantic/CallTracker.h"

#include <algorithm>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

namespace
{

CTextPoint ClosingPoint(const CTextPoint& pt)
{
    return CTextPoint(std::max(pt.x - 1, 0), pt.y);
}

} // namespace

void CCallTracker::Reset()
{
    m_tree.clear();
    m_tree.append_top(SFunctionCall(std::wstring(), CTextPoint(), CTextPoint()));
    m_itCall = m_tree.begin();
    m_aArgStarts.clear();
    m_aSaved.clear();
    m_bInCall = false;
    m_nNesting = 0;
}

void CCallTracker::OnCallName(std::wstring_view sText, const CTextPoint& start, const CTextPoint& end,
                              bool bAllBlanks)
{
    m_aSaved.push_back({m_itCall, m_bInCall, m_nNesting});
    m_bInCall = true;
    std::wstring sName;
    sName.reserve(sText.size());
    int nBlanks = 0, nBefore = 0;
    for (wchar_t ch : sText)
    {
        if (ch == L' ' || ch == L'\t')
        {
            if (bAllBlanks || sName.empty())
                ++nBlanks;
            continue;
        }
        sName += ch;
        nBefore = nBlanks;
    }
    const SFunctionCall call(std::move(sName), CTextPoint(start.x + nBefore, start.y), end);
    // Calls come in text order, which is the tree's: each goes last among its siblings.
    m_itCall = m_tree.append_child(m_itCall, call);
    m_nNesting = 0;
}

void CCallTracker::OnOpen(const CTextPoint& end)
{
    if (!m_bInCall)
        return;
    if (m_nNesting == 0)
    {
        m_aArgStarts.push_back(end);
        m_itCall->data.m_ptOpen = end;
    }
    ++m_nNesting;
}

void CCallTracker::OnClose(const CTextPoint& end)
{
    if (!m_bInCall)
        return;
    if (m_nNesting != 1)
    {
        --m_nNesting;
        return;
    }
    const CTextPoint ptClose = ClosingPoint(end);
    SFunctionCall& call = m_itCall->data;
    if (!m_aArgStarts.empty())
    {
        call.m_aArgs.push_back({m_aArgStarts.back(), ptClose});
        m_aArgStarts.pop_back();
    }
    call.m_ptEnd = call.m_ptClose = ptClose;
    if (!m_aSaved.empty())
    {
        m_itCall = m_aSaved.back().call;
        m_bInCall = m_aSaved.back().bInCall;
        m_nNesting = m_aSaved.back().nNesting;
        m_aSaved.pop_back();
    }
}

void CCallTracker::OnComma(const CTextPoint& end)
{
    if (!m_bInCall || m_nNesting != 1 || m_aArgStarts.empty())
        return;
    m_itCall->data.m_aArgs.push_back({m_aArgStarts.back(), ClosingPoint(end)});
    m_aArgStarts.back() = end;
}

} // namespace QM::SyntaxParser
