#pragma once
// Character classes and case folding for the lexer. ASCII is decided here; other
// characters are classified by Unicode whatever locale the process runs under: in the
// "C" locale of a tool, a test or a session without a UTF-8 locale the C library calls
// no letter above U+007F a letter, and `$straße` or `größe()` were cut at the first
// one there while the editor read them whole.

#include <clocale>
#include <cwctype>
#include <string_view>

#include <locale.h>
#include <wctype.h>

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

// The C library's Unicode classes (its "C.UTF-8" character tables), made once; null where
// the library has none, and the process's locale decides then.
inline locale_t UnicodeClasses()
{
    static const locale_t kClasses = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return kClasses;
}

inline bool IsAlpha(wchar_t ch)
{
    if (ch < 0x80)
        return IsAsciiAlpha(ch);
    const locale_t classes = UnicodeClasses();
    return (classes ? ::iswalpha_l(static_cast<wint_t>(ch), classes) : std::iswalpha(static_cast<wint_t>(ch))) != 0;
}

inline bool IsDigit(wchar_t ch)
{
    if (ch < 0x80)
        return IsAsciiDigit(ch);
    const locale_t classes = UnicodeClasses();
    return (classes ? ::iswdigit_l(static_cast<wint_t>(ch), classes) : std::iswdigit(static_cast<wint_t>(ch))) != 0;
}

inline bool IsAlnum(wchar_t ch)
{
    if (ch < 0x80)
        return IsAsciiAlpha(ch) || IsAsciiDigit(ch);
    const locale_t classes = UnicodeClasses();
    return (classes ? ::iswalnum_l(static_cast<wint_t>(ch), classes) : std::iswalnum(static_cast<wint_t>(ch))) != 0;
}

inline bool IsPunct(wchar_t ch)
{
    if (ch < 0x80)
        return (ch >= 0x21 && ch <= 0x2F) || (ch >= 0x3A && ch <= 0x40) || (ch >= 0x5B && ch <= 0x60) ||
               (ch >= 0x7B && ch <= 0x7E);
    const locale_t classes = UnicodeClasses();
    return (classes ? ::iswpunct_l(static_cast<wint_t>(ch), classes) : std::iswpunct(static_cast<wint_t>(ch))) != 0;
}

inline wchar_t Fold(wchar_t ch)
{
    if (ch < 0x80)
        return (ch >= L'A' && ch <= L'Z') ? static_cast<wchar_t>(ch + 32) : ch;
    const locale_t classes = UnicodeClasses();
    return static_cast<wchar_t>(classes ? ::towlower_l(static_cast<wint_t>(ch), classes)
                                        : std::towlower(static_cast<wint_t>(ch)));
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
