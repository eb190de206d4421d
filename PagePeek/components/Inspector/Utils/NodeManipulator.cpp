#include "PagePeek/components/Inspector/Utils/NodeManipulator.h"

#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/viewcells/ViewCells.h"
#include "PagePeek/components/Checks.h"

#include <cwctype>

namespace QM::PagePeek
{

namespace
{

constexpr const char* kManipulatorSource = "components\\Inspector\\Utils\\NodeManipulator";

using QM::Base::CTextPoint;

// Whether the node's range holds the position. Elements, start tags, tag names, attributes and
// attribute-value openings reach up to their end inclusively (a caret right after "<p" is still
// on the tag); a tag name also owns its first character.
bool Contains(const QM::SyntaxParser::SSemanticTreeNode& node, const CTextPoint& pt)
{
    const int nKind = node.m_Data;
    const bool bAfterStart = nKind == QM::SyntaxParser::XML_TAG_NAME ? node.m_ptStart <= pt : node.m_ptStart < pt;
    if (!bAfterStart)
        return false;
    const bool bEndIncluded = nKind == QM::SyntaxParser::XML_ELEMENT || nKind == QM::SyntaxParser::XML_START_TAG ||
                              nKind == QM::SyntaxParser::XML_TAG_NAME || nKind == QM::SyntaxParser::XML_ATTRIBUTE ||
                              nKind == QM::SyntaxParser::XML_ATTRIBUTE_VALUE_OPEN;
    return bEndIncluded ? pt <= node.m_ptEnd : pt < node.m_ptEnd;
}

bool RegionNamed(CodeTreePosition position, const wchar_t* pszName)
{
    const QM::SyntaxParser::ISynRegion* pRegion = position ? position->data.m_pRegion : nullptr;
    return pRegion && const_cast<QM::SyntaxParser::ISynRegion*>(pRegion)->GetName() == pszName;
}

} // namespace

CodeTreePosition FindElementNodeAt(const CodeTree* pCodeTree, const QM::Editor::CViewTextIterator& caret)
{
    Check(pCodeTree != nullptr, "pCodeTree", __LINE__, kManipulatorSource);
    const CTextPoint pt = caret.GetDocPos().GetPos();
    return FindNodeAt(pCodeTree, pt.x, pt.y);
}

CodeTreePosition FindNodeAt(const CodeTree* pCodeTree, int x, int y)
{
    if (!pCodeTree || pCodeTree->empty())
        return nullptr;
    const CTextPoint pt(x, y);
    CodeTreePosition found = nullptr;
    // Each level costs the siblings passed before the one that holds the position.
    for (CodeTreePosition level = pCodeTree->begin()->first_child; level;)
    {
        CodeTreePosition n = level;
        while (n && !Contains(n->data, pt))
            n = n->next_sibling;
        if (!n)
            break;
        found = n;
        level = n->first_child;
    }
    return FindElementAncestor(pCodeTree, found);
}

CodeTreePosition FindElementAncestor(const CodeTree*, CodeTreePosition position)
{
    if (!position || position->data.m_Data == QM::SyntaxParser::XML_DOCTYPE)
        return position;
    for (CodeTreePosition n = position; n; n = n->parent)
        if (IsElementNode(n))
            return n;
    return nullptr;
}

bool IsElementNode(CodeTreePosition position)
{
    if (!position)
        return false;
    const int nKind = position->data.m_Data;
    return nKind == QM::SyntaxParser::XML_ELEMENT || nKind == QM::SyntaxParser::XML_EMPTY_ELEMENT ||
           nKind == QM::SyntaxParser::XML_CLOSED_ELEMENT || nKind == QM::SyntaxParser::XML_VOID_ELEMENT;
}

CodeTreePosition GetChildOfKinds(const CodeTree*, CodeTreePosition parent, const std::vector<int>& aKinds, int n)
{
    if (!parent)
        return nullptr;
    int nMatch = 0;
    for (CodeTreePosition child = parent->first_child; child; child = child->next_sibling)
        for (int nKind : aKinds)
            if (nKind == child->data.m_Data && nMatch++ == n)
                return child;
    return nullptr;
}

CodeTreePosition GetChildOfKind6(const CodeTree* pCodeTree, CodeTreePosition parent, int n)
{
    return GetChildOfKinds(pCodeTree, parent, {QM::SyntaxParser::XML_COMPLETE_START_TAG}, n);
}

bool IsParamNameNode(CodeTreePosition position)
{
    return RegionNamed(position, L"Param Name");
}

bool IsParamValueNode(CodeTreePosition position)
{
    return RegionNamed(position, L"Param Value");
}

bool IsCSSBodyNode(CodeTreePosition position)
{
    return RegionNamed(position, L"CSS Base") && position->data.m_sName == L"CCS BODY";
}

bool ContainsCSSBody(CodeTreePosition position)
{
    return RegionNamed(position, L"CSS Base") && position->data.m_sName.find(L"CCS BODY") != std::wstring::npos;
}

int CompareNoCase(std::wstring_view a, std::wstring_view b)
{
    const std::size_t nCommon = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < nCommon; ++i)
    {
        const std::wint_t ca = std::towlower(static_cast<std::wint_t>(a[i]));
        const std::wint_t cb = std::towlower(static_cast<std::wint_t>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::wstring SelectorTextOf(CodeTreePosition rule)
{
    for (CodeTreePosition child = rule->first_child; child; child = child->next_sibling)
        if (child->data.m_Data == QM::SyntaxParser::CSS_SELECTOR_DESCRIPTION)
            return child->data.m_sName;
    return rule->data.m_sName;
}

} // namespace QM::PagePeek
