#pragma once
// Semantic trees made by hand for the tests of the inspector's nodes: each node with its kind,
// name, region and positions, as a parser would have left them. The tests of the code contents
// parse real text instead.

#include "Interface/SyntaxParser/SynxStructures.h"
#include "Lib/SynxStructures/Tree.h"

#include <string>

namespace InspectorTest
{

class CSemanticTreeMaker
{
public:
    using Tree = QM::SyntaxParser::tree<QM::SyntaxParser::SSemanticTreeNode>;
    using Position = Tree::iterator;

    // A node under parent (null: at the top), after its last child; positions are (column, line).
    Position Add(Position parent, int nKind, const std::wstring& sName, int x1, int y1, int x2, int y2,
                 const QM::SyntaxParser::ISynRegion* pRegion = nullptr)
    {
        return m_tree.append_child(parent, QM::SyntaxParser::SSemanticTreeNode(sName, pRegion, x1, y1, x2, y2, nKind));
    }
    Tree& GetTree() { return m_tree; }

private:
    Tree m_tree;
};

} // namespace InspectorTest
