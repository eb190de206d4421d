#include "Synx/Components/Semantic/TreeDump.h"

#include "Interface/SyntaxParser/ISynRegion.h"

#include <sstream>

namespace QM::SyntaxParser
{

std::wstring DumpPoint(const QM::Base::CTextPoint& pt)
{
    return std::to_wstring(pt.y) + L":" + std::to_wstring(pt.x);
}

std::wstring DumpSemanticTree(const CSemanticTree& tree)
{
    std::wostringstream out;
    for (auto n = tree.begin(); n; n = CSemanticTree::next(n))
    {
        const SSemanticTreeNode& node = n->data;
        // The key is read only: regions are shared, never changed through a dump.
        auto* pRegion = const_cast<ISynRegion*>(node.m_pRegion);
        out << CSemanticTree::depth(n) << L' ' << node.m_Data << L' ' << (pRegion ? pRegion->GetKey() : L"-")
            << L" \"" << node.m_sName << L"\" " << DumpPoint(node.m_ptStart) << L'-' << DumpPoint(node.m_ptEnd)
            << L'\n';
    }
    return out.str();
}

std::wstring DumpBracketTree(const CBracketTree& tree)
{
    std::wostringstream out;
    for (auto n = tree.begin(); n; n = CBracketTree::next(n))
    {
        if (!n->parent)
            continue;
        const SBracketKeeper& p = n->data;
        out << std::wstring(2 * (CBracketTree::depth(n) - 1), L' ')
            << (p.HasOpening() ? DumpPoint(p.m_ptOpenStart) + L".." + DumpPoint(p.m_ptOpenEnd) : L"-") << L' '
            << (p.HasClosing() ? DumpPoint(p.m_ptCloseStart) + L".." + DumpPoint(p.m_ptCloseEnd) : L"-") << L' '
            << (p.m_bClosed ? L"closed" : L"open") << L'\n';
    }
    return out.str();
}

} // namespace QM::SyntaxParser
