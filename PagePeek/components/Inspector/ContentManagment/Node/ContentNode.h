#pragma once
// The common part of every content node, and the code face of the nodes that wrap a position in
// a parsed source's semantic tree. A position points into the tree the content's text source held
// when the content was filled; after the content gets a new tree it is filled again before any
// position is read.

#include "Interface/PagePeek/IContent.h"
#include "Interface/SyntaxParser/SynxStructures.h"
#include "Lib/SynxStructures/Tree.h"
#include "PagePeek/components/Inspector/ContentManagment/InspectorException.h"

#include <string>

namespace QM::PagePeek
{

using SemanticTree = QM::SyntaxParser::tree<QM::SyntaxParser::SSemanticTreeNode>;
// A node of the semantic tree, walked in pre-order from there.
using CodePosition = SemanticTree::iterator;

// A node was asked to stand for an element it cannot stand for (none, or a tag of the wrong kind).
class CNotValidWrapedElementException : public CInspectorException
{
public:
    explicit CNotValidWrapedElementException(const std::wstring& sMessage = {}, int nLine = 0,
                                             const std::string& sFile = {})
        : CInspectorException(L"Not valid wraped element of IContentNode:\r\n%s\r\n", sMessage, nLine, sFile)
    {
    }
    CNotValidWrapedElementException(const CNotValidWrapedElementException&) = default;
};

class CContentNodeImpl : public IContentNode
{
public:
    std::wstring GetNodeName() override { return m_sNodeName; }

    // The node a content makes for itself, standing for nothing.
    bool IsRoot() const { return m_nRoot != 0; }
    // Set by the CSS pane on a section whose text it has shown.
    int GetShownFlag() const { return m_nShown; }
    void SetShownFlag(int nShown) { m_nShown = nShown; }
    // The family of contents the node belongs to.
    const std::wstring& GetContentMetaType() const { return m_sContentMetaType; }

protected:
    CContentNodeImpl(int nRoot, const wchar_t* pszContentMetaType)
        : m_nRoot(nRoot), m_sContentMetaType(pszContentMetaType)
    {
    }

    int m_nRoot;
    int m_nShown = 0;
    std::wstring m_sNodeName;
    std::wstring m_sContentMetaType;
};

class ICodeContentNode
{
public:
    virtual CodePosition GetCodeIterator() = 0;
    virtual ~ICodeContentNode() = default;
};

class CCodeContentNode : public CContentNodeImpl, public ICodeContentNode
{
public:
    CodePosition GetCodeIterator() override { return m_position; }
    // Whether a walk from the position leaves its children out. Kept with the position as the
    // filler made it; positions are told apart by their node alone.
    bool SkipsChildren() const { return m_bSkipChildren; }
    // The semantic node of the position; 0 for a node without one.
    ContentBindKey GetBindKey() override
    {
        return m_position ? reinterpret_cast<ContentBindKey>(&m_position->data) : 0;
    }

protected:
    CCodeContentNode(CodePosition position, int nRoot, const wchar_t* pszContentMetaType, bool bSkipChildren = false)
        : CContentNodeImpl(nRoot, pszContentMetaType), m_position(position), m_bSkipChildren(bSkipChildren)
    {
    }

    CodePosition m_position;
    bool m_bSkipChildren;
};

} // namespace QM::PagePeek
