#include "PagePeek/components/Inspector/ContentManagment/Content/CodeContentHandler.h"

#include "Interface/Editor/IDocBuffer.h"

namespace QM::PagePeek
{

std::wstring CCodeContentHandler::GetText(QM::SyntaxParser::CIterator from, QM::SyntaxParser::CIterator to)
{
    if (!m_pDocBuffer)
        return {};
    QM::Editor::CTextIterator itFrom = m_pDocBuffer->Begin();
    QM::Editor::CTextIterator itTo = m_pDocBuffer->Begin();
    itFrom.SetPos(from);
    itTo.SetPos(to);
    if (itFrom.GetPos() == itTo.GetPos())
        return {};
    return m_pDocBuffer->GetText(itFrom, itTo, L"\n");
}

std::wstring CCodeContentHandler::GetAllText()
{
    return m_pDocBuffer ? m_pDocBuffer->GetText(L"\n") : std::wstring();
}

void CCodeContentHandler::SetTree(const SemanticTree* pTree)
{
    if (!pTree)
    {
        m_tree.clear();
        m_pTree = nullptr;
        return;
    }
    m_tree = *pTree;
    m_pTree = &m_tree;
}

} // namespace QM::PagePeek
