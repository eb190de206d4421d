#include "Synx/Components/AutoComplete/SemanticACHandler.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/IACItemFactory.h"
#include "Interface/SyntaxParser/ICommentManager.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/DefRegions.h"

#include <algorithm>

namespace QM::SyntaxParser
{

std::vector<SSemanticTreeNode> ScopeVariableNodes(ISynxStructuresKeeper& keeper, const std::wstring& sLanguage,
                                                  std::vector<SSemanticTreeNode> aPath,
                                                  const QM::Base::CTextPoint& pt, const ISynRegion* pVarName)
{
    // A caret on a variable's name stands in that variable, not in a scope of its own.
    if (!aPath.empty() && aPath.back().m_pRegion == pVarName)
        aPath.pop_back();
    // The keeper names its stored root by the empty record.
    const SSemanticTreeNode scope = aPath.empty() ? SSemanticTreeNode({}, nullptr, 0, 0, 0, 0) : aPath.back();
    std::vector<SSemanticTreeNode> aVariables;
    for (SSemanticTreeNode& child : keeper.GetChildNodes(sLanguage, scope, pt))
        if (child.m_pRegion == pVarName)
            aVariables.push_back(std::move(child));
    return aVariables;
}

bool IsCaretInComment(ICommentManager& comments, IReader* pReader, int x, int y)
{
    const QM::Base::CTextPoint pt(x, y);
    if (comments.IsInComment(&pt))
        return true;
    // A comment ends where its last character does.
    if (x < 1 || !pReader)
        return false;
    const QM::Base::CTextPoint before(x - 1, y);
    if (!comments.IsInComment(&before))
        return false;
    try
    {
        return x < 2 || pReader->GetTextRange(x - 2, y, x, y) != L"*/";
    }
    catch (const QM::Base::CException&)
    {
        // A caret the text does not have (the text changed under the request).
        return false;
    }
}

std::wstring CaretWindowText(IReader& reader, int x, int y)
{
    if (x < 0 || y < 0)
        return {};
    try
    {
        return reader.GetTextRange(0, std::max(0, y - 10), x, y);
    }
    catch (const QM::Base::CException&)
    {
        // A caret the text does not have (the text changed under the request): nothing before it.
        return {};
    }
}

CSemanticACHandler::CSemanticACHandler(QM::SDK::IApplication* pApplication) : m_pApplication(pApplication) {}

CSemanticACHandler::~CSemanticACHandler() = default;

void CSemanticACHandler::InitContext(ISynxDocument* pDocument, CDefRegions* pRegions, IACItemFactory* pFactory)
{
    m_pDocument = pDocument;
    m_pRegions = pRegions;
    m_pFactory = pFactory;
}

void CSemanticACHandler::PrepareContext(const std::wstring& sLanguage, int x, int y)
{
    m_aScopeVariables.clear();
    if (!m_pDocument || !m_pRegions)
        return;
    ISynxStructuresKeeper* pKeeper = m_pDocument->GetStructuresKeeper();
    if (!pKeeper)
        return;
    const QM::Base::CTextPoint pt(x, y);
    for (const SSemanticTreeNode& variable : ScopeVariableNodes(*pKeeper, sLanguage, pKeeper->GetSemanticPath(sLanguage, pt),
                                                                pt, m_pRegions->m_pPhp->m_pVar->m_pName))
        m_aScopeVariables.push_back(variable.m_sName);
}

void CSemanticACHandler::AddVariableItems(TACItems& aItems)
{
    if (!m_pFactory || !m_pRegions)
        return;
    ISynRegion* pVarName = m_pRegions->m_pPhp->m_pVar->m_pName;
    for (const std::wstring& sName : m_aScopeVariables)
        aItems.push_back(m_pFactory->CreatePhpItem(pVarName, sName));
}

} // namespace QM::SyntaxParser
