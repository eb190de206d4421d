#pragma once
// The comment manager of a parser document: asks its languages' comment handlers in
// the order they were added. Errors of a handler reach the caller.

#include "Interface/SyntaxParser/ICommentManager.h"

#include <vector>

namespace QM::SyntaxParser
{

class CCommentHandlerManager : public ICommentManager
{
public:
    void InitComponent(ISynxDocument*) override {}

    void AddHandler(std::shared_ptr<ICommentHandler> pHandler) override;
    void RemoveHandler(const std::shared_ptr<ICommentHandler>& pHandler) override;
    void CommentLines(QM::Editor::IViewEdit* pEdit) override;
    void UncommentLines(QM::Editor::IViewEdit* pEdit) override;
    void CommentLinesByLine(QM::Editor::IViewEdit* pEdit) override;
    bool IsInComment(const QM::Base::CTextPoint* pPos) override;

private:
    std::vector<std::shared_ptr<ICommentHandler>> m_aHandlers;
};

} // namespace QM::SyntaxParser
