#pragma once
// Helpers the semantic parsers share: reading the text of regions, finding their region sets.

#include <string>

namespace QM::SyntaxParser
{

class CDefRegions;
struct SPhpRegions;

// s without the white space (the "C" locale's space class) at both ends.
std::wstring Trimmed(const std::wstring& s);
// s without spaces, tabs and line feeds.
std::wstring Squeezed(const std::wstring& s);
// The PHP region sets of the table; a parser made without one is a fault of its maker.
const SPhpRegions& PhpRegionsOf(CDefRegions* pRegions);

} // namespace QM::SyntaxParser
