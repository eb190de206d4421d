#pragma once
// Handler interfaces of the inspector's contents that plug-ins meet: the text source of a code
// content, and the handlers of a content's navigator, highlighter and filler manager.

#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/buffer/DocText.h"

#include <memory>
#include <string>

namespace QM::SyntaxParser
{
struct SSemanticTreeNode;
template <class T> class tree;
} // namespace QM::SyntaxParser

namespace QM::PagePeek
{

class IContent;
class IContentNode;

// Where a code content reads its text and its semantic tree.
class ICodeContentHandler
{
public:
    virtual bool IsEnabled() = 0;
    // The text between two positions (column, line, both from 0).
    virtual std::wstring GetText(QM::SyntaxParser::CIterator from, QM::SyntaxParser::CIterator to) = 0;
    // The whole text, lines separated by "\n".
    virtual std::wstring GetAllText() = 0;
    // Null when the handler has none.
    virtual QM::SyntaxParser::tree<QM::SyntaxParser::SSemanticTreeNode>* GetTextSource() = 0;
    virtual ~ICodeContentHandler() = default;
};

// The caret moved in a code pane's source.
class ICodeContentNavigatorHandler
{
public:
    virtual bool IsEnabled() = 0;
    virtual void OnSourcePosition(int x, int y) = 0;
    virtual void MapFromSourcePosition(QM::SyntaxParser::CIterator& position, int x, int y) = 0;
    virtual ~ICodeContentNavigatorHandler() = default;
};

// A change of the CSS pane's text, before its content hears of it: a range about to be deleted,
// a text just inserted. The enabled test comes last in this interface.
class ITextChangeHandler
{
public:
    // As the pane's document buffer hands them out.
    virtual void OnTextDeleting(const QM::Editor::CTextIterator& from,
                                const QM::Editor::CTextIterator& to) = 0;
    virtual void OnTextInserted(const QM::Editor::CTextIterator& position, int nLength) = 0;
    virtual bool IsEnabled() = 0;
    virtual ~ITextChangeHandler() = default;
};

// A navigation of a pane to a node, for a reason; observers see every one, the first enabled
// handler carries it out.
class IContentNavigatorHandler
{
public:
    virtual bool IsEnabled() = 0;
    virtual void Navigate(std::shared_ptr<IContentNode> pNode, std::wstring sReason) = 0;
    virtual ~IContentNavigatorHandler() = default;
};

// A node of a content was highlighted, for a reason: "onmouseover", "onmouseclick",
// "onmousedoubleclick" from the page; "ChangeCaret", "PostFill", "EndFill" from the code panes.
class IContentHighLighterHandler
{
public:
    virtual bool IsEnabled() = 0;
    // False when the handler could not follow the node.
    virtual bool OnHighLight(std::shared_ptr<IContentNode> pNode, std::wstring sReason) = 0;
    virtual ~IContentHighLighterHandler() = default;
};

// The stages of a content filler manager's refresh; the node is the content's root.
class IContentFillerManagerHandler
{
public:
    virtual bool IsEnabled() = 0;
    virtual void OnContentFilled(IContent* pContent, std::shared_ptr<IContentNode> pRoot) = 0;
    virtual void OnContentChanging(IContent* pContent, std::shared_ptr<IContentNode> pRoot) = 0;
    virtual void OnContentChanged(IContent* pContent, std::shared_ptr<IContentNode> pRoot) = 0;
    virtual ~IContentFillerManagerHandler() = default;
};

} // namespace QM::PagePeek
