#include "Lib/helpers/HtmlText.h"

#include <array>
#include <unordered_map>

namespace QM::Base
{

void ReplaceAll(std::wstring& s, const std::wstring& sFrom, const std::wstring& sTo)
{
    if (sFrom.empty())
        return;
    for (size_t nPos = s.find(sFrom); nPos != std::wstring::npos; nPos = s.find(sFrom, nPos + sTo.size()))
        s.replace(nPos, sFrom.size(), sTo);
}

std::wstring PlainToHtml(const std::wstring& sText)
{
    std::wstring s = sText;
    ReplaceAll(s, L"&", L"&amp;");
    ReplaceAll(s, L"<", L"&lt;");
    ReplaceAll(s, L">", L"&gt;");
    ReplaceAll(s, L"\n", L"<br>");
    return s;
}

std::wstring CutToTenLines(const std::wstring& sText)
{
    size_t nBreaks = 0;
    for (wchar_t ch : sText)
        nBreaks += ch == L'\n' ? 1 : 0;
    if (nBreaks <= 10)
        return sText;
    size_t nCut = 0;
    for (int i = 0; i < 10; ++i)
        nCut = sText.find(L'\n', nCut) + 1;
    return sText.substr(0, nCut) + L"\n...\n" + sText.substr(sText.rfind(L'\n'));
}

std::wstring EscapeHtml(const std::wstring& sText)
{
    std::wstring s;
    s.reserve(sText.size());
    for (wchar_t ch : sText)
        switch (ch)
        {
        case L'&': s += L"&amp;"; break;
        case L'<': s += L"&lt;"; break;
        case L'>': s += L"&gt;"; break;
        case L'"': s += L"&quot;"; break;
        default: s += ch;
        }
    return s;
}

namespace
{

// The HTML 4 names of the Latin-1 characters from U+00A1 to U+00FF in code order; empty where
// the character has its row among the first (U+00A9, U+00AE) or none (the soft hyphen, U+00AD).
constexpr std::array<const wchar_t*, 95> kLatin1Names{
    L"iexcl",  L"cent",   L"pound",  L"curren", L"yen",    L"brvbar", L"sect",   L"uml",    L"",
    L"ordf",   L"laquo",  L"not",    L"",       L"",       L"macr",   L"deg",    L"plusmn", L"sup2",
    L"sup3",   L"acute",  L"micro",  L"para",   L"middot", L"cedil",  L"sup1",   L"ordm",   L"raquo",
    L"frac14", L"frac12", L"frac34", L"iquest", L"Agrave", L"Aacute", L"Acirc",  L"Atilde", L"Auml",
    L"Aring",  L"AElig",  L"Ccedil", L"Egrave", L"Eacute", L"Ecirc",  L"Euml",   L"Igrave", L"Iacute",
    L"Icirc",  L"Iuml",   L"ETH",    L"Ntilde", L"Ograve", L"Oacute", L"Ocirc",  L"Otilde", L"Ouml",
    L"times",  L"Oslash", L"Ugrave", L"Uacute", L"Ucirc",  L"Uuml",   L"Yacute", L"THORN",  L"szlig",
    L"agrave", L"aacute", L"acirc",  L"atilde", L"auml",   L"aring",  L"aelig",  L"ccedil", L"egrave",
    L"eacute", L"ecirc",  L"euml",   L"igrave", L"iacute", L"icirc",  L"iuml",   L"eth",    L"ntilde",
    L"ograve", L"oacute", L"ocirc",  L"otilde", L"ouml",   L"divide", L"oslash", L"ugrave", L"uacute",
    L"ucirc",  L"uuml",   L"yacute", L"thorn",  L"yuml"};

std::vector<SEntityRow> BuildNamedEntities()
{
    std::vector<SEntityRow> aRows;
    auto Add = [&aRows](wchar_t ch, const std::wstring& sName) {
        aRows.push_back({ch, L"&" + sName + L";"});
    };
    Add(L'&', L"amp");
    Add(L'<', L"lt");
    Add(L'>', L"gt");
    Add(L'"', L"quot");
    Add(0x00AE, L"reg");
    Add(0x2122, L"trade");
    Add(0x00A9, L"copy");
    Add(0x00A0, L"nbsp");
    for (std::size_t i = 0; i < kLatin1Names.size(); ++i)
        if (*kLatin1Names[i] != 0)
            Add(wchar_t(0x00A1 + i), kLatin1Names[i]);
    Add(0x0192, L"fnof");
    Add(0x2030, L"permil");
    Add(0x20AC, L"euro");
    return aRows;
}

} // namespace

const std::vector<SEntityRow>& NamedEntities()
{
    static const std::vector<SEntityRow> s_aTable = BuildNamedEntities();
    return s_aTable;
}

const std::vector<std::pair<wchar_t, std::wstring>>& EntityTable()
{
    static const std::vector<std::pair<wchar_t, std::wstring>> s_aTable = []
    {
        std::vector<std::pair<wchar_t, std::wstring>> aTable;
        for (const SEntityRow& row : NamedEntities())
        {
            if (row.ch == 0x20AC)
                aTable.emplace_back(0, L"");
            aTable.emplace_back(row.ch, row.sName);
        }
        return aTable;
    }();
    return s_aTable;
}

std::wstring EscapeEntities(const std::wstring& sText)
{
    static const std::unordered_map<wchar_t, const std::wstring*> s_byChar = []
    {
        std::unordered_map<wchar_t, const std::wstring*> map;
        for (const SEntityRow& row : NamedEntities())
            map.emplace(row.ch, &row.sName);
        return map;
    }();
    std::wstring sOut;
    sOut.reserve(sText.size());
    for (wchar_t ch : sText)
    {
        const auto it = s_byChar.find(ch);
        if (it == s_byChar.end())
            sOut += ch;
        else
            sOut += *it->second;
    }
    return sOut;
}

std::wstring EntityOf(wchar_t ch)
{
    for (const SEntityRow& row : NamedEntities())
        if (row.ch == ch)
            return row.sName;
    return {};
}

} // namespace QM::Base
