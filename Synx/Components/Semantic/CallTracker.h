#pragma once
// The calls of a script as they nest, for function help: each call name opens a call under the
// one it stands in, its "(" gives where its arguments start, each comma at its own level ends an
// argument, and its ")" closes it and goes back to the call around it. The PHP and JavaScript
// semantic parsers feed it their regions.

#include "Lib/SynxStructures/CacheTrees.h"

#include <string>
#include <string_view>
#include <vector>

namespace QM::SyntaxParser
{

class CCallTracker
{
public:
    using CTextPoint = QM::Base::CTextPoint;

    explicit CCallTracker(CFunctionsTree& tree) : m_tree(tree) { m_itCall = m_tree.begin(); }

    // Empties the tree to its empty top call, which is the current one.
    void Reset();
    // A call name region's text and range: the call is named without its blanks and starts after
    // the blanks before it (bAllBlanks: every blank before its last character that is not one).
    void OnCallName(std::wstring_view sText, const CTextPoint& start, const CTextPoint& end, bool bAllBlanks);
    // An opening or closing bracket, or a comma, that ends at end.
    void OnOpen(const CTextPoint& end);
    void OnClose(const CTextPoint& end);
    void OnComma(const CTextPoint& end);
    bool IsInCall() const { return m_bInCall; }
    // The innermost call still open.
    CFunctionsTree::iterator Current() const { return m_itCall; }

    struct SCallState
    {
        CFunctionsTree::iterator call;
        bool bInCall;
        int nNesting;
    };
    // What the tracker holds open at some point of a pass: a parser that goes back to that point
    // takes it up again.
    struct SState
    {
        SCallState open;
        std::vector<CTextPoint> aArgStarts;
        std::vector<SCallState> aSaved;
    };
    SState GetState() const { return {{m_itCall, m_bInCall, m_nNesting}, m_aArgStarts, m_aSaved}; }
    // Outside every call, at the top call: what follows adds top-level calls only.
    bool IsAtTop() const
    {
        return !m_bInCall && m_nNesting == 0 && m_itCall == m_tree.begin() && m_aArgStarts.empty() && m_aSaved.empty();
    }
    bool IsAtTop(const SState& state) const
    {
        return !state.open.bInCall && state.open.nNesting == 0 && state.open.call == m_tree.begin() &&
               state.aArgStarts.empty() && state.aSaved.empty();
    }
    void SetState(const SState& state)
    {
        m_itCall = state.open.call;
        m_bInCall = state.open.bInCall;
        m_nNesting = state.open.nNesting;
        m_aArgStarts = state.aArgStarts;
        m_aSaved = state.aSaved;
    }

private:

    CFunctionsTree& m_tree;
    CFunctionsTree::iterator m_itCall = nullptr;
    bool m_bInCall = false;
    int m_nNesting = 0;
    std::vector<CTextPoint> m_aArgStarts;
    std::vector<SCallState> m_aSaved;
};

} // namespace QM::SyntaxParser
