#pragma once
// Commenting of one parser document: one comment handler per language area of the
// document (PHP, JavaScript, CSS, HTML, XML), offered as one by the document's
// comment manager ("ICommentManager").

#include "Interface/SDK/Component.h"
#include "Lib/buffer/TextPoint.h"

#include <memory>
#include <string>

namespace QM::Editor
{
class IViewEdit;
}

namespace QM::SyntaxParser
{

class ISynxDocument;

class ICommentHandler
{
public:
    virtual ~ICommentHandler() = default;

    // True when the handler commented the selected lines as one block.
    virtual bool CommentLines(QM::Editor::IViewEdit* pEdit) = 0;
    // True when it put a line comment before every selected line.
    virtual bool CommentLinesByLine(QM::Editor::IViewEdit* pEdit) = 0;
    virtual void UncommentLines(QM::Editor::IViewEdit* pEdit) = 0;
    // True when the position lies strictly inside one of the handler's comments.
    virtual bool IsInComment(const QM::Base::CTextPoint* pPos) = 0;
};

class ICommentManager : public QM::SDK::IComponent1<ISynxDocument>
{
public:
    std::wstring GetComponentName() override { return L"ICommentManager"; }

    virtual void AddHandler(std::shared_ptr<ICommentHandler> pHandler) = 0;
    // Removes the first entry of that handler.
    virtual void RemoveHandler(const std::shared_ptr<ICommentHandler>& pHandler) = 0;
    // The first handler that acts ends the request.
    virtual void CommentLines(QM::Editor::IViewEdit* pEdit) = 0;
    // Every handler is asked.
    virtual void UncommentLines(QM::Editor::IViewEdit* pEdit) = 0;
    virtual void CommentLinesByLine(QM::Editor::IViewEdit* pEdit) = 0;
    virtual bool IsInComment(const QM::Base::CTextPoint* pPos) = 0;
};

} // namespace QM::SyntaxParser
