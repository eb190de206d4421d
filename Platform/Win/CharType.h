#pragma once
// Character classes in the form of GetStringTypeExW: bit sets per character for the
// information types CT_CTYPE1 and CT_CTYPE3. Windows takes them from its own tables; here they
// follow the Unicode general categories (Qt's character database), which is what those
// tables are built from. Characters are UTF-32 code points; an escaped byte (U+DC80..U+DCFF)
// is a surrogate code point and has no class but C1_DEFINED.

#include "Win/Types.h"

#include <string>
#include <string_view>

namespace Win
{

constexpr DWORD CT_CTYPE1 = 0x0001;
constexpr DWORD CT_CTYPE3 = 0x0004;

constexpr WORD C1_UPPER = 0x0001;
constexpr WORD C1_LOWER = 0x0002;
constexpr WORD C1_DIGIT = 0x0004;
constexpr WORD C1_SPACE = 0x0008;
constexpr WORD C1_PUNCT = 0x0010;
constexpr WORD C1_CNTRL = 0x0020;
constexpr WORD C1_BLANK = 0x0040;
constexpr WORD C1_XDIGIT = 0x0080;
constexpr WORD C1_ALPHA = 0x0100;
constexpr WORD C1_DEFINED = 0x0200;

constexpr WORD C3_NONSPACING = 0x0001;
constexpr WORD C3_DIACRITIC = 0x0002;
constexpr WORD C3_SYMBOL = 0x0008;
constexpr WORD C3_KATAKANA = 0x0010;
constexpr WORD C3_HIRAGANA = 0x0020;
constexpr WORD C3_HALFWIDTH = 0x0040;
constexpr WORD C3_FULLWIDTH = 0x0080;
constexpr WORD C3_IDEOGRAPH = 0x0100;
constexpr WORD C3_ALPHA = 0x8000;

// The classes of one character for CT_CTYPE1 or CT_CTYPE3; 0 for any other information type.
WORD GetCharType(DWORD dwInfoType, wchar_t ch);

// GetStringTypeExW without the locale (the classes do not depend on it): fills one word per
// character of text into pTypes. False for an information type other than the two above.
bool GetStringTypeEx(DWORD dwInfoType, std::wstring_view text, WORD* pTypes);

// The text in lower case, by the Unicode character data whatever the process
// locale (one code point for one).
std::wstring ToLowerCase(std::wstring_view text);
std::wstring ToUpperCase(std::wstring_view text);
// One character's simple case mapping (the character itself when it has none).
wchar_t ToLowerChar(wchar_t ch);
wchar_t ToUpperChar(wchar_t ch);
// The text with letter case folded away (full Unicode case folding, one code
// point for one), for comparing names such as file names ignoring case.
std::wstring FoldCase(std::wstring_view text);

// The value of a hexadecimal digit (0-9, a-f, A-F), -1 for any other character.
constexpr int HexDigitValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

} // namespace Win
