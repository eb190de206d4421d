#pragma once
// The attributes of the children of a document's root element, read with the toolkit's XML stream
// reader: for small files whose reading at start should not pay for setting up a full XML library
// (its tree, its path engine). It reads only what every conforming XML reader reads alike, and
// declines the rest, which the caller then gives to its XML library.

#include <string>
#include <string_view>
#include <vector>

namespace Win
{

// For every child element of the root that is named sElement (both names without a namespace),
// in document order, the value of each attribute of aNames that it has (an attribute without a
// namespace) is appended to aValues[i] for aNames[i]: what the expression
// "/<sRoot>/<sElement>/@<name>" selects. A root of another name selects nothing.
// Declines (false, aValues untouched) a document that is larger than 1 MB, nests deeper than
// 64 levels, is not UTF-8 (a byte order mark of UTF-16, a NUL among the first bytes, another
// encoding declared), has a document type declaration (entities of its own), or is not
// well-formed. aValues gets one vector per name.
bool ReadChildAttributes(const std::string& sBytes, std::wstring_view sRoot, std::wstring_view sElement,
                         const std::vector<std::wstring>& aNames, std::vector<std::vector<std::wstring>>& aValues);

} // namespace Win
