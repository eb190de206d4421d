#pragma once
// The one sibling order of semantic nodes, used wherever nodes are kept
// sorted: region identifier first, then position (when the node already in
// place asks for it) or name, then the region's key. Names compare the same on
// every machine, whatever the process locale.

#include <string>

namespace QM::SyntaxParser
{

class ISynRegion;
struct SSemanticTreeNode;

// < 0, 0 or > 0: case-insensitively first (ASCII letters fold), then by code unit.
int CompareNodeNames(const std::wstring& a, const std::wstring& b);

// Whether a node already among the siblings sorts after a new value, so that
// the value goes in front of it. Values equal to a sibling go behind it.
bool SortsAfter(const SSemanticTreeNode& sibling, const SSemanticTreeNode& value);
// The same order for records known by region and name only (the code model's
// members, which never sort by position).
bool SortsAfter(const ISynRegion* pSiblingRegion, const std::wstring& sSiblingName, const ISynRegion* pValueRegion,
                const std::wstring& sValueName);

} // namespace QM::SyntaxParser
