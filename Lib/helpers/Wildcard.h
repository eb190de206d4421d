#pragma once
// A file-type mask against a whole path: '*' any run of characters (none too), '?' any one
// character, every other character itself, case-sensitively. An empty mask matches everything.
// Unlike the folder listing's matcher, "*.*" needs a "." in the name.

#include <string_view>

namespace QM::Base
{

bool WildcardMatch(std::wstring_view sMask, std::wstring_view sName);

} // namespace QM::Base
