#include "Editor/Components/Editor/Commands/HtmlPhpConversion.h"

#define PCRE2_CODE_UNIT_WIDTH 32
#include "Lib/pcre2/Pcre2Api.h"

#include <cstdint>
#include <memory>

namespace QM::Editor
{
namespace
{

std::wstring EscapeForPhp(const std::wstring& sText)
{
    std::wstring sOut;
    sOut.reserve(sText.size());
    for (wchar_t ch : sText)
    {
        // "{" needs nothing of its own: PHP reads "{$" as code only while the "$" is bare.
        if (ch == L'\\' || ch == L'"' || ch == L'$')
            sOut += L'\\';
        sOut += ch;
    }
    return sOut;
}

std::wstring UnescapeFromPhp(const std::wstring& sText)
{
    std::wstring sOut;
    sOut.reserve(sText.size());
    for (std::size_t i = 0; i < sText.size(); ++i)
    {
        const wchar_t ch = sText[i];
        const wchar_t next = i + 1 < sText.size() ? sText[i + 1] : 0;
        if (ch != L'\\' || next == 0)
        {
            sOut += ch;
            continue;
        }
        if (next == L'n')
        {
            // The line end that the each-line statements write: the real line break follows the statement.
            ++i;
            continue;
        }
        if (next == L'\\' || next == L'"' || next == L'$' || next == L'\'')
        {
            sOut += next;
            ++i;
            continue;
        }
        sOut += ch;
    }
    return sOut;
}

struct SCodeDeleter
{
    void operator()(pcre2_code* p) const { pcre2_code_free(p); }
};
struct SMatchDeleter
{
    void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
};

// The statement pattern, compiled once: the construct, blanks, and the
// shortest double-quoted run (line breaks included) closed by '";'.
pcre2_code* StatementPattern()
{
    static const std::unique_ptr<pcre2_code, SCodeDeleter> pCode = []
    {
        static const char32_t kPattern[] = U"(?:print|echo)[ \\t]*\"(.*?)\";";
        int nError = 0;
        PCRE2_SIZE nOffset = 0;
        return std::unique_ptr<pcre2_code, SCodeDeleter>(
            pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPattern), PCRE2_ZERO_TERMINATED,
                          PCRE2_MULTILINE | PCRE2_DOTALL, &nError, &nOffset, nullptr));
    }();
    return pCode.get();
}

} // namespace

std::wstring ConvertHtmlToPhp(const std::wstring& sText, const std::wstring& sConstruct, bool bWholeBlock)
{
    if (bWholeBlock)
        return sConstruct + L" \"" + EscapeForPhp(sText) + L"\";";
    std::wstring sOut;
    std::size_t nPos = 0;
    while (true)
    {
        const std::size_t nBreak = sText.find(L'\n', nPos);
        const std::size_t nEnd = nBreak == std::wstring::npos ? sText.size() : nBreak;
        sOut += sConstruct + L" \"" + EscapeForPhp(sText.substr(nPos, nEnd - nPos)) + L"\\n\";\n";
        if (nBreak == std::wstring::npos)
            break;
        nPos = nBreak + 1;
    }
    return sOut;
}

std::wstring ConvertPhpToHtml(const std::wstring& sText, const std::wstring&)
{
    static_assert(sizeof(wchar_t) == sizeof(PCRE2_UCHAR), "the text is searched in place as 32-bit units");
    pcre2_code* pCode = StatementPattern();
    if (pCode == nullptr)
        return sText;
    const std::unique_ptr<pcre2_match_data, SMatchDeleter> pMatch(
        pcre2_match_data_create_from_pattern(pCode, nullptr));
    const auto* pSubject = reinterpret_cast<PCRE2_SPTR>(sText.data());
    std::wstring sOut;
    sOut.reserve(sText.size());
    std::size_t nPos = 0;
    while (nPos < sText.size())
    {
        const int nResult =
            pcre2_match(pCode, pSubject, sText.size(), nPos, PCRE2_NOTEMPTY, pMatch.get(), nullptr);
        // No further statement (or a text too costly to search): the rest stays as it is.
        if (nResult < 2)
            break;
        const PCRE2_SIZE* pOffsets = pcre2_get_ovector_pointer(pMatch.get());
        sOut.append(sText, nPos, pOffsets[0] - nPos);
        sOut += UnescapeFromPhp(sText.substr(pOffsets[2], pOffsets[3] - pOffsets[2]));
        nPos = pOffsets[1];
    }
    sOut.append(sText, nPos, std::wstring::npos);
    return sOut;
}

} // namespace QM::Editor
