#include "Lib/helpers/HtmlText.h"

#include <mutex>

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

const std::vector<std::pair<wchar_t, std::wstring>>& EntityTable()
{
    static std::vector<std::pair<wchar_t, std::wstring>> s_aTable;
    static std::once_flag s_once;
    std::call_once(s_once,
                   []
                   {
                       // HTML 4 names of U+00A1 ... U+00FF, without U+00A9, U+00AD and U+00AE.
                       static const wchar_t* const s_aLatin1[] = {
                           L"iexcl",  L"cent",   L"pound",  L"curren", L"yen",    L"brvbar", L"sect",
                           L"uml",    L"ordf",   L"laquo",  L"not",    L"macr",   L"deg",    L"plusmn",
                           L"sup2",   L"sup3",   L"acute",  L"micro",  L"para",   L"middot", L"cedil",
                           L"sup1",   L"ordm",   L"raquo",  L"frac14", L"frac12", L"frac34", L"iquest",
                           L"Agrave", L"Aacute", L"Acirc",  L"Atilde", L"Auml",   L"Aring",  L"AElig",
                           L"Ccedil", L"Egrave", L"Eacute", L"Ecirc",  L"Euml",   L"Igrave", L"Iacute",
                           L"Icirc",  L"Iuml",   L"ETH",    L"Ntilde", L"Ograve", L"Oacute", L"Ocirc",
                           L"Otilde", L"Ouml",   L"times",  L"Oslash", L"Ugrave", L"Uacute", L"Ucirc",
                           L"Uuml",   L"Yacute", L"THORN",  L"szlig",  L"agrave", L"aacute", L"acirc",
                           L"atilde", L"auml",   L"aring",  L"aelig",  L"ccedil", L"egrave", L"eacute",
                           L"ecirc",  L"euml",   L"igrave", L"iacute", L"icirc",  L"iuml",   L"eth",
                           L"ntilde", L"ograve", L"oacute", L"ocirc",  L"otilde", L"ouml",   L"divide",
                           L"oslash", L"ugrave", L"uacute", L"ucirc",  L"uuml",   L"yacute", L"thorn",
                           L"yuml"};
                       auto& t = s_aTable;
                       // "&" first, so the ampersands of later entities are not escaped again.
                       t = {{L'&', L"&amp;"},      {L'<', L"&lt;"},      {L'>', L"&gt;"},
                            {L'"', L"&quot;"},     {0x00AE, L"&reg;"},   {0x2122, L"&trade;"},
                            {0x00A9, L"&copy;"},   {0x00A0, L"&nbsp;"}};
                       size_t nName = 0;
                       for (wchar_t ch = 0x00A1; ch <= 0x00FF; ++ch)
                           if (ch != 0x00A9 && ch != 0x00AD && ch != 0x00AE)
                               t.emplace_back(ch, L"&" + std::wstring(s_aLatin1[nName++]) + L";");
                       t.emplace_back(0x0192, L"&fnof;");
                       t.emplace_back(0x2030, L"&permil;");
                       t.emplace_back(0, L"");
                       t.emplace_back(0x20AC, L"&euro;");
                   });
    return s_aTable;
}

std::wstring EscapeEntities(const std::wstring& sText)
{
    std::wstring s = sText;
    for (const auto& [ch, sEntity] : EntityTable())
        if (ch)
            ReplaceAll(s, std::wstring(1, ch), sEntity);
    return s;
}

std::wstring EntityOf(wchar_t ch)
{
    for (const auto& [c, sEntity] : EntityTable())
        if (c && c == ch)
            return sEntity;
    return {};
}

} // namespace QM::Base
