#include "Win/CharType.h"

#include <QChar>

namespace Win
{

namespace
{

bool InRange(char32_t c, char32_t first, char32_t last)
{
    return c >= first && c <= last;
}

WORD Type1(char32_t c, QChar::Category cat)
{
    WORD w = 0;
    if (cat != QChar::Other_NotAssigned)
        w |= C1_DEFINED;
    switch (cat)
    {
    case QChar::Letter_Uppercase:
        w |= C1_UPPER | C1_ALPHA;
        break;
    case QChar::Letter_Lowercase:
        w |= C1_LOWER | C1_ALPHA;
        break;
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_Letter:
        w |= C1_ALPHA;
        break;
    case QChar::Number_DecimalDigit:
        w |= C1_DIGIT;
        break;
    case QChar::Separator_Space:
        w |= C1_SPACE | C1_BLANK;
        break;
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        w |= C1_SPACE;
        break;
    case QChar::Other_Control:
        w |= C1_CNTRL;
        break;
    default:
        break;
    }
    // Windows counts the ASCII symbols ("$+<=>^`|~") among the punctuation, as C does.
    if (cat >= QChar::Punctuation_Connector && cat <= QChar::Symbol_Other)
        w |= C1_PUNCT;
    // The control characters that act as white space.
    if (InRange(c, 0x09, 0x0D) || c == 0x85)
        w |= C1_SPACE;
    if (c == 0x09)
        w |= C1_BLANK;
    if (InRange(c, '0', '9') || InRange(c, 'a', 'f') || InRange(c, 'A', 'F'))
        w |= C1_XDIGIT;
    return w;
}

WORD Type3(char32_t c, QChar::Category cat)
{
    WORD w = 0;
    switch (cat)
    {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
        w |= C3_NONSPACING | C3_ALPHA;
        break;
    case QChar::Mark_SpacingCombining:
        w |= C3_ALPHA;
        break;
    case QChar::Symbol_Modifier:
        w |= C3_DIACRITIC | C3_SYMBOL;
        break;
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Other:
        w |= C3_SYMBOL;
        break;
    case QChar::Letter_Modifier:
        w |= C3_DIACRITIC | C3_ALPHA;
        break;
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Other:
        w |= C3_ALPHA;
        break;
    default:
        break;
    }
    if (InRange(c, 0x3400, 0x4DBF) || InRange(c, 0x4E00, 0x9FFF) || InRange(c, 0xF900, 0xFAFF) ||
        InRange(c, 0x20000, 0x3FFFF) || c == 0x3005 || c == 0x3007)
        w |= C3_IDEOGRAPH;
    if (InRange(c, 0x3041, 0x309F))
        w |= C3_HIRAGANA;
    if (InRange(c, 0x30A0, 0x30FF) || InRange(c, 0xFF66, 0xFF9F))
        w |= C3_KATAKANA;
    if (InRange(c, 0xFF61, 0xFFDC) || InRange(c, 0xFFE8, 0xFFEE))
        w |= C3_HALFWIDTH;
    if (InRange(c, 0xFF01, 0xFF60) || InRange(c, 0xFFE0, 0xFFE6) || c == 0x3000)
        w |= C3_FULLWIDTH;
    return w;
}

} // namespace

WORD GetCharType(DWORD dwInfoType, wchar_t ch)
{
    const auto c = char32_t(ch);
    const QChar::Category cat = c > 0x10FFFF ? QChar::Other_NotAssigned : QChar::category(c);
    switch (dwInfoType)
    {
    case CT_CTYPE1:
        return Type1(c, cat);
    case CT_CTYPE3:
        return Type3(c, cat);
    default:
        return 0;
    }
}

bool GetStringTypeEx(DWORD dwInfoType, std::wstring_view text, WORD* pTypes)
{
    if (dwInfoType != CT_CTYPE1 && dwInfoType != CT_CTYPE3)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        pTypes[i] = GetCharType(dwInfoType, text[i]);
    return true;
}

std::wstring ToUpperCase(std::wstring_view text)
{
    std::wstring upper(text);
    for (wchar_t& wc : upper)
        wc = static_cast<wchar_t>(QChar::toUpper(static_cast<char32_t>(wc)));
    return upper;
}

wchar_t ToUpperChar(wchar_t ch)
{
    return static_cast<wchar_t>(QChar::toUpper(static_cast<char32_t>(ch)));
}

std::wstring FoldCase(std::wstring_view text)
{
    std::wstring folded(text);
    for (wchar_t& wc : folded)
        wc = static_cast<wchar_t>(QChar::toCaseFolded(static_cast<char32_t>(wc)));
    return folded;
}

} // namespace Win
