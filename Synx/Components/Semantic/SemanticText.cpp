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

std::wstring_view CRegionText::Of(const std::shared_ptr<IReader>& pReader, const QM::Base::CTextPoint& from,
                                  const QM::Base::CTextPoint& to)
{
    if (!pReader)
        return {};
    See(pReader);
    if (m_pWhole)
        return m_pWhole->ViewRange(from.x, from.y, to.x, to.y);
    m_sCopy = pReader->GetTextRange(from.x, from.y, to.x, to.y);
    return m_sCopy;
}

void CRegionText::See(const std::shared_ptr<IReader>& pReader)
{
    if (pReader.get() == m_pSeenAt && !m_pSeen.owner_before(pReader) && !pReader.owner_before(m_pSeen))
        return;
    m_pSeen = pReader;
    m_pSeenAt = pReader.get();
    // Its own type only: a kind of reader made from it may read its text otherwise.
    m_pWhole =
        typeid(*m_pSeenAt) == typeid(CSimpleReader) ? static_cast<const CSimpleReader*>(m_pSeenAt) : nullptr;
}

wchar_t CRegionText::CharBefore(const std::shared_ptr<IReader>& pReader, const QM::Base::CTextPoint& end)
{
    if (!pReader)
        return 0;
    See(pReader);
    if (m_pWhole)
    {
        // As ViewRange reads it: a column past the line's end reads as its end.
        const std::vector<std::wstring_view>& aLines = m_pWhole->GetLines();
        if (end.y >= 0 && end.y < static_cast<int>(aLines.size()) && end.x >= 0)
        {
            const std::wstring_view line = aLines[static_cast<std::size_t>(end.y)];
            return end.x > 0 && end.x <= static_cast<int>(line.size()) ? line[static_cast<std::size_t>(end.x - 1)]
                                                                        : 0;
        }
    }
    // Anything else as the view reads it (a position outside the text is an error there).
    const std::wstring_view s = Of(pReader, QM::Base::CTextPoint(std::max(end.x - 1, 0), end.y), end);
    return s.empty() ? 0 : s.back();
}

std::wstring_view TrimmedView(std::wstring_view s)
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

QM::Base::CTextPoint TokenStart(const SStateRegion& region, const std::wstring& sText)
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

} // namespace QM::SyntaxParser::SemanticText
