#pragma once
// Character classes and case folding for the lexer. ASCII is decided here, the
// same under every locale; other characters follow the run-time library's
// wide-character functions for the user's locale.

#include <cwctype>
#include <string_view>

namespace QM::SyntaxParser::Chars
{

constexpr bool IsAsciiAlpha(wchar_t ch)
{
    return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z');
}
constexpr bool IsAsciiDigit(wchar_t ch)
{
    return ch >= L'0' && ch <= L'9';
}

inline bool IsAlpha(wchar_t ch)
{
    if (ch < 0x80)
        return IsAsciiAlpha(ch);
    return std::iswalpha(static_cast<wint_t>(ch)) != 0;
}

inline bool IsDigit(wchar_t ch)
{
    if (ch < 0x80)
        return IsAsciiDigit(ch);
    return std::iswdigit(static_cast<wint_t>(ch)) != 0;
}

inline bool IsAlnum(wchar_t ch)
{
    if (ch < 0x80)
        return IsAsciiAlpha(ch) || IsAsciiDigit(ch);
    return std::iswalnum(static_cast<wint_t>(ch)) != 0;
}

inline bool IsPunct(wchar_t ch)
{
    if (ch < 0x80)
        return (ch >= 0x21 && ch <= 0x2F) || (ch >= 0x3A && ch <= 0x40) || (ch >= 0x5B && ch <= 0x60) ||
               (ch >= 0x7B && ch <= 0x7E);
    return std::iswpunct(static_cast<wint_t>(ch)) != 0;
}

inline wchar_t Fold(wchar_t ch)
{
    if (ch < 0x80)
        return (ch >= L'A' && ch <= L'Z') ? static_cast<wchar_t>(ch + 32) : ch;
    return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
}

// Equal ignoring case; compares in place, allocates nothing.
inline bool EqualNoCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && Fold(a[i]) != Fold(b[i]))
            return false;
    return true;
}

} // namespace QM::SyntaxParser::Chars
