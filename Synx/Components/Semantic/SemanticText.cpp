#include "Synx/Components/Semantic/SemanticText.h"

#include <cwctype>

namespace QM::SyntaxParser
{

std::wstring Trimmed(const std::wstring& s)
{
    const auto IsBlank = [](wchar_t ch) { return std::iswspace(static_cast<wint_t>(ch)) != 0; };
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

} // namespace QM::SyntaxParser
