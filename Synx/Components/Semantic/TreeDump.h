#pragma once
// Semantic and bracket trees as text, one node per line, for comparing a parser's result with
// an expected one (lexdump --semantic and --brackets, the parsers' tests).

#include "Lib/SynxStructures/CacheTrees.h"

#include <string>

namespace QM::SyntaxParser
{

// "LINE:COL", both from 0.
std::wstring DumpPoint(const QM::Base::CTextPoint& pt);
// Per node: depth (the root 0), kind, region key ("-" for none), name in quotes, start-end.
std::wstring DumpSemanticTree(const CSemanticTree& tree);
// Per pair below the root, indented two blanks a level: the opening bracket as start..end, the
// closing one likewise ("-" for an absent one), then "closed" or "open".
std::wstring DumpBracketTree(const CBracketTree& tree);

} // namespace QM::SyntaxParser
