#include "Synx/Components/SynxDocument/CommentManager.h"

#include <algorithm>

namespace QM::SyntaxParser
{

void CCommentHandlerManager::AddHandler(std::shared_ptr<ICommentHandler> pHandler)
{
    m_aHandlers.push_back(std::move(pHandler));
}

void CCommentHandlerManager::RemoveHandler(const std::shared_ptr<ICommentHandler>& pHandler)
{
    const auto it = std::find(m_aHandlers.begin(), m_aHandlers.end(), pHandler);
    if (it != m_aHandlers.end())
        m_aHandlers.erase(it);
}

void CCommentHandlerManager::CommentLines(QM::Editor::IViewEdit* pEdit)
{
    // A copy: a handler may add or remove handlers while it acts.
    for (const auto& pHandler : std::vector(m_aHandlers))
        if (pHandler->CommentLines(pEdit))
            return;
}

void CCommentHandlerManager::UncommentLines(QM::Editor::IViewEdit* pEdit)
{
    for (const auto& pHandler : std::vector(m_aHandlers))
        pHandler->UncommentLines(pEdit);
}

void CCommentHandlerManager::CommentLinesByLine(QM::Editor::IViewEdit* pEdit)
{
    for (const auto& pHandler : std::vector(m_aHandlers))
        if (pHandler->CommentLinesByLine(pEdit))
            return;
}

bool CCommentHandlerManager::IsInComment(const QM::Base::CTextPoint* pPos)
{
    return std::any_of(m_aHandlers.begin(), m_aHandlers.end(),
                       [pPos](const auto& pHandler) { return pHandler->IsInComment(pPos); });
}

} // namespace QM::SyntaxParser
