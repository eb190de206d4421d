#pragma once
// The places where the code model declares a name: what the parser component's GoToSymbol
// offers in the "Resolve Ambiguity" list.

#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/PhpMember/CodeStructureTree.h"

#include <string>
#include <vector>

namespace QM::SyntaxParser
{

// Every member of the tree named exactly sName (case and all) and, unless pKind is null, of that
// kind region, in pre-order from "root": one record per place with a file (the definition tables'
// marker "GLOBAL" is none), in the member's order of places. A record's qualified name joins with "::" the names of the member's owners below
// "root" and its own ("Shop::add"; "__GLOBAL__::pay" for a function of the global block).
// Takes the tree's lock.
std::vector<SSymbolData> FindSymbols(const CCodeStructureTree<CPhpMember>& tree, const std::wstring& sName,
                                     const ISynRegion* pKind);

} // namespace QM::SyntaxParser
