#pragma once
// Questions the inspector's fillers, navigators and view controllers ask of a parsed source's
// semantic tree: which node lies at a text position and which element encloses it, which child
// of a node has a given kind, and whether a node is a CSS declaration's name or value or a rule's
// body. Free functions over the tree, keeping no state; the tree's end is the null position.
// User-interface thread only: the tree belongs to the document's parser and must not change
// while they walk it.

#include "Interface/SyntaxParser/SynxStructures.h"
#include "Lib/SynxStructures/Tree.h"

#include <string>
#include <string_view>
#include <vector>

namespace QM::Editor
{
class CViewTextIterator;
}

namespace QM::PagePeek
{

using CodeTree = QM::SyntaxParser::tree<QM::SyntaxParser::SSemanticTreeNode>;
using CodeTreePosition = CodeTree::iterator;

// The element-level node that encloses the document position a caret of a view shows. A null
// tree is a failed check (QM::Base::CCriticalError "pCodeTree").
CodeTreePosition FindElementNodeAt(const CodeTree* pCodeTree, const QM::Editor::CViewTextIterator& caret);
// The deepest node below the tree's first top-level node that contains (x, y), then its element
// ancestor; the end when no node of the first level contains it.
CodeTreePosition FindNodeAt(const CodeTree* pCodeTree, int x, int y);
// The node itself or its nearest ancestor that stands for an element (kinds 1, 2, 3 and 8);
// the end when there is none. The end and a document-type node (kind 13) come back unchanged.
CodeTreePosition FindElementAncestor(const CodeTree* pCodeTree, CodeTreePosition position);
bool IsElementNode(CodeTreePosition position);
// The n-th child (from 0) of parent whose kind is in the list, each match counted once per entry
// of the list that equals its kind; the end when the children run out.
CodeTreePosition GetChildOfKinds(const CodeTree* pCodeTree, CodeTreePosition parent, const std::vector<int>& aKinds,
                                 int n);
CodeTreePosition GetChildOfKind6(const CodeTree* pCodeTree, CodeTreePosition parent, int n);
// By the short name of the node's region (false without a region): a declaration's name
// ("Param Name"), its value ("Param Value"); a rule's body is named "CCS BODY" in region
// "CSS Base" (exactly, or containing it).
bool IsParamNameNode(CodeTreePosition position);
bool IsParamValueNode(CodeTreePosition position);
bool IsCSSBodyNode(CodeTreePosition position);
bool ContainsCSSBody(CodeTreePosition position);
// A CSS rule's selector as written: the text of its selector list (the rule's own node has none
// in the CSS parser's tree), else the node's own text.
std::wstring SelectorTextOf(CodeTreePosition rule);
// Negative, 0 or positive, ignoring case.
int CompareNoCase(std::wstring_view a, std::wstring_view b);

} // namespace QM::PagePeek
