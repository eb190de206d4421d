#pragma once
// Where a position lies in a PHP semantic tree, for the plug-ins' parsers that write into or read
// from the tree of the pass that is ending.

#include "Interface/SyntaxParser/SynxStructures.h"
#include "Lib/SynxStructures/Tree.h"

namespace QM::PluginKit::SemanticTree
{

using TTree = QM::SyntaxParser::tree<QM::SyntaxParser::SSemanticTreeNode>;

inline bool Contains(const QM::SyntaxParser::SSemanticTreeNode& node, const QM::Base::CTextPoint& pt)
{
    return !(pt < node.m_ptStart) && pt < node.m_ptEnd;
}

// The innermost node below the tree's root (whose own range says nothing: "--PHP--" spans
// nothing) whose range holds pt; null when none does.
inline TTree::iterator InnermostAt(const TTree& tree, const QM::Base::CTextPoint& pt)
{
    for (TTree::iterator root = tree.begin(); root; root = root->next_sibling)
    {
        TTree::iterator found = nullptr;
        for (TTree::iterator level = root->first_child; level;)
        {
            TTree::iterator inner = nullptr;
            for (TTree::iterator n = level; n; n = n->next_sibling)
                if (Contains(n->data, pt))
                {
                    inner = n;
                    break;
                }
            if (!inner)
                break;
            found = inner;
            level = inner->first_child;
        }
        if (found)
            return found;
    }
    return nullptr;
}

} // namespace QM::PluginKit::SemanticTree
