#include "Synx/Components/Menus/SymbolSearch.h"

namespace QM::SyntaxParser
{

namespace
{

using CSymbolNode = CCodeStructureTree<CPhpMember>::node;

// The members of the definition tables carry the tables' marker in place of a file: nothing to open.
constexpr std::wstring_view kDefTablesMarker = L"GLOBAL";

std::wstring PathBelowRoot(const CSymbolNode* pNode, const CSymbolNode* pRoot)
{
    if (pNode == pRoot)
        return {};
    std::wstring sName = pNode->data.m_sName;
    for (const CSymbolNode* pOwner = pNode->parent; pOwner && pOwner != pRoot; pOwner = pOwner->parent)
        sName = pOwner->data.m_sName + L"::" + sName;
    return sName;
}

} // namespace

std::vector<SSymbolData> FindSymbols(const CCodeStructureTree<CPhpMember>& tree, const std::wstring& sName,
                                     const ISynRegion* pKind)
{
    std::vector<SSymbolData> aFound;
    std::lock_guard lock(tree.m_cs);
    const CSymbolNode* pRoot = tree.GetRoot();
    // Pre-order without recursion: a project's tree is deep and wide.
    for (const CSymbolNode* pNode = pRoot; pNode;)
    {
        const CPhpMember& member = pNode->data;
        if (member.m_sName == sName && (!pKind || member.m_pRegion == pKind))
        {
            const std::wstring sQualified = PathBelowRoot(pNode, pRoot);
            for (const SMemberLocation& at : member.m_aLocations)
            {
                if (at.file.empty() || at.file == kDefTablesMarker)
                    continue;
                SSymbolData symbol;
                symbol.name = member.m_sName;
                symbol.qualifiedName = sQualified;
                symbol.file = at.file;
                symbol.aPosition[0] = at.x1;
                symbol.aPosition[1] = at.y1;
                symbol.aPosition[2] = at.x2;
                symbol.aPosition[3] = at.y2;
                symbol.pKind = const_cast<ISynRegion*>(member.m_pRegion);
                aFound.push_back(std::move(symbol));
            }
        }
        if (pNode->first_child)
        {
            pNode = pNode->first_child;
            continue;
        }
        // Climb until an owner has a next sibling; the walk ends at "root".
        while (pNode != pRoot && !pNode->next_sibling)
            pNode = pNode->parent;
        pNode = pNode == pRoot ? nullptr : pNode->next_sibling;
    }
    return aFound;
}

} // namespace QM::SyntaxParser
