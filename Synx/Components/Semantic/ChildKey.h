#pragma once
// What the script parsers look a declaration found again up by: the children a pass has made,
// by parent, region and name.

#include "Lib/SynxStructures/CacheTrees.h"

#include <string>
#include <tuple>

namespace QM::SyntaxParser
{

struct SChildKey
{
    CSemanticTree::iterator parent;
    const ISynRegion* pRegion;
    std::wstring sName;
    bool operator<(const SChildKey& k) const
    {
        return std::tie(parent, pRegion, sName) < std::tie(k.parent, k.pRegion, k.sName);
    }
};

} // namespace QM::SyntaxParser
