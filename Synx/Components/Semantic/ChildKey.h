#pragma once
// What the script parsers look a declaration found again up by: the children a pass has made,
// by parent, region and name.

#include "Lib/SynxStructures/CacheTrees.h"

#include <string>
#include <string_view>
#include <tuple>

namespace QM::SyntaxParser
{

template <class TName> struct TChildKey
{
    CSemanticTree::iterator parent;
    const ISynRegion* pRegion;
    TName sName;
    bool operator<(const TChildKey& k) const
    {
        return std::tie(parent, pRegion, sName) < std::tie(k.parent, k.pRegion, k.sName);
    }
};

// The key holding its own copy of the name.
using SChildKey = TChildKey<std::wstring>;
// The key reading the name in place, for an index whose nodes stay while it lasts and keep their
// names (a pass looks up one child for every declaration it reads): the name is the node's own,
// or the one looked up.
using SChildKeyInPlace = TChildKey<std::wstring_view>;

} // namespace QM::SyntaxParser
