#pragma once
// The model behind each pane of the inspector: a content owns one tree of content nodes; a node
// stands for one thing a pane shows (a page element, a tag of the page's code, a CSS section,
// rule, declaration, or a declaration's name or value). Nodes of different contents that stand
// for the same thing are bound together by their bind keys. The operations keep the order in
// which plug-ins built against them call them. User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>

namespace QM::SyntaxParser
{
struct SSemanticTreeNode;
template <class T> struct tree_node_;
} // namespace QM::SyntaxParser

namespace QM::PagePeek
{

class CNodeBind;
class ICodeContentHandler;
class ICodeContentNode;
template <class I> class IHandlerStorage;

// A node's identity within its content, as the node binding storage indexes it: an integer
// the size of a pointer (a number, or the address of the object the node stands for).
using ContentBindKey = std::uintptr_t;

class IContentNode
{
public:
    virtual std::wstring GetNodeName() = 0;
    virtual ~IContentNode() = default;
    // The node's class name; highlighters refuse a node of another class by it.
    virtual std::wstring GetNodeMetaType() = 0;
    virtual ContentBindKey GetBindKey() = 0;
    // Diagnostic text of the node; nothing reads it back.
    virtual std::wstring Dump(std::wstring sIndent) = 0;
};

class IContent
{
public:
    virtual std::wstring GetName() = 0;
    // A new root node (the root flag set, standing for nothing) before the first top-level node.
    virtual void CreateRootNode() = 0;
    virtual ~IContent() = default;
    // Once, after the content's sources are set: the root, then the reset notice.
    virtual void Init() = 0;
    // The first top-level node; empty before Init.
    virtual std::shared_ptr<IContentNode> GetRootNode() = 0;
    virtual void SetState(int nState) = 0;
    // "RootNode" and a line per node below the root, indented four spaces per ancestor.
    virtual std::wstring Dump() = 0;
    virtual std::wstring GetContentMetaType() = 0;
    // No node at all (the root counts as one).
    virtual bool IsEmpty() = 0;
    // The buffer CSS contents pass the selection on to their listeners; the others ignore it.
    virtual void NotifyBindSelected(std::shared_ptr<CNodeBind> pBind, std::wstring sReason) = 0;
};

// The code face of a content whose nodes stand for parts of a parsed source text (the page's
// HTML code, the CSS pane's text, a CSS document): where its text and semantic tree come from,
// and which of its nodes stands for a node of that tree.
class ICodeContent
{
public:
    // The text sources: the content's own over the pane's document buffer, and any a plug-in
    // adds (a template file's handler answers with the page it makes).
    virtual IHandlerStorage<ICodeContentHandler>* GetHandlerStorage() = 0;
    virtual IContent* GetContent() = 0;
    // The node made for that node of the semantic tree (a critical error when none is).
    virtual std::shared_ptr<ICodeContentNode>
    FindNode(QM::SyntaxParser::tree_node_<QM::SyntaxParser::SSemanticTreeNode>* position) = 0;
    virtual ~ICodeContent() = default;
};

} // namespace QM::PagePeek
