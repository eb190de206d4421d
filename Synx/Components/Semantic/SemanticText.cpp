#include "Synx/Components/Semantic/SemanticText.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"

#include <algorithm>
#include <cwctype>
#include <string_view>
#include <typeinfo>

namespace QM::SyntaxParser
{

std::wstring Trimmed(const std::wstring& s)
{
    return std::wstring(TrimmedView(s));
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

namespace QM::SyntaxParser::SemanticText
{

std::wstring Lower(std::wstring s)
{
    for (wchar_t& ch : s)
        ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
    return s;
}

std::wstring Unquoted(std::wstring s)
{
    const auto IsQuote = [](wchar_t ch) { return ch == L'\'' || ch == L'"'; };
    if (!s.empty() && IsQuote(s.front()))
        s.erase(0, 1);
    if (!s.empty() && IsQuote(s.back()))
        s.pop_back();
    return s;
}

QM::Base::CTextPoint TokenStart(const SStateRegion& region, std::wstring_view sText)
{
    int n = 0;
    while (n < static_cast<int>(sText.size()) && (sText[n] == L' ' || sText[n] == L'\t'))
        ++n;
    QM::Base::CTextPoint pt = region.m_ptStart;
    // A region whose blanks end its line starts its token on the line where it ends.
    if (pt.y == region.m_ptEnd.y)
        pt.x += n;
    return pt;
}

std::shared_ptr<IParser> DocumentParser(ISynxDocument* pDocument)
{
    if (pDocument)
        for (const auto& pComponent : pDocument->GetComponents(L"IParser"))
            if (auto pParser = std::dynamic_pointer_cast<IParser>(pComponent))
                return pParser;
    return nullptr;
}

bool IsSignificantStyleChar(CCodeArea& area, const SChangedRange& change)
{
    if (change.m_sText.empty() || !area.IsInArea(change.m_ptFrom.x, change.m_ptFrom.y))
        return false;
    return std::wstring_view(L"(){}, \t:;").find(change.m_sText[0]) != std::wstring_view::npos;
}

bool IsWordKey(wchar_t ch)
{
    return std::iswalnum(static_cast<wint_t>(ch)) || ch == L'_';
}

} // namespace QM::SyntaxParser::SemanticText
