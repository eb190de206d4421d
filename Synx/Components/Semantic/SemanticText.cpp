#include "Synx/Components/Semantic/SemanticText.h"

#include "Interface/Base/Exception.h"
#include "Lib/SynxBase/DefRegions.h"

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

std::wstring Squeezed(const std::wstring& s)
{
    std::wstring out;
    for (wchar_t ch : s)
        if (ch != L' ' && ch != L'\t' && ch != L'\n')
            out += ch;
    return out;
}

const SPhpRegions& PhpRegionsOf(CDefRegions* pRegions)
{
    if (!pRegions)
        throw QM::Base::CCriticalError(L"pRegions", __LINE__, __FILE__);
    return *pRegions->m_pPhp;
}

} // namespace QM::SyntaxParser
