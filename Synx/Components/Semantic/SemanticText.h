#pragma once
// Text helpers the semantic parsers share when they read the text of a region.

#include <string>

namespace QM::SyntaxParser
{

// s without the white space (the "C" locale's space class) at both ends.
std::wstring Trimmed(const std::wstring& s);

} // namespace QM::SyntaxParser
