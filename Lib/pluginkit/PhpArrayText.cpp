#include "Lib/pluginkit/PhpArrayText.h"

#include "Lib/pluginkit/ConfigDbConnector.h"

#include <algorithm>

namespace QM::PluginKit
{

namespace
{

bool IsQuote(wchar_t ch)
{
    return ch == L'\'' || ch == L'"';
}

bool IsWordChar(wchar_t ch)
{
    return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9') || ch == L'_' ||
           ch >= 0x80;
}

bool IsDigit(wchar_t ch)
{
    return ch >= L'0' && ch <= L'9';
}

// From n on, the place where the expression at this level ends: the first ",", ";" or "=>" outside
// brackets, or a closing bracket this expression did not open; the end of the text otherwise.
std::size_t ExpressionEnd(std::wstring_view s, std::size_t n)
{
    int nDepth = 0;
    while (n < s.size())
    {
        const wchar_t ch = s[n];
        if (IsQuote(ch))
        {
            n = SkipPhpQuoted(s, n);
            continue;
        }
        if (ch == L'(' || ch == L'[' || ch == L'{')
            ++nDepth;
        else if (ch == L')' || ch == L']' || ch == L'}')
        {
            if (nDepth == 0)
                return n;
            --nDepth;
        }
        else if (nDepth == 0 && (ch == L',' || ch == L';' || (ch == L'=' && n + 1 < s.size() && s[n + 1] == L'>')))
            return n;
        ++n;
    }
    return n;
}

std::wstring_view Trimmed(std::wstring_view s)
{
    while (!s.empty() && IsPhpBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsPhpBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The decimal integer the key text is as PHP takes it for an array key ("7", "-2"; not "07").
bool IsIntegerKey(std::wstring_view s, long long& nValue)
{
    std::wstring_view digits = s;
    if (!digits.empty() && digits.front() == L'-')
        digits.remove_prefix(1);
    if (digits.empty() || digits.size() > 18 || !std::all_of(digits.begin(), digits.end(), IsDigit) ||
        (digits.size() > 1 && digits.front() == L'0') || (digits == L"0" && s.size() > 1))
        return false;
    nValue = 0;
    for (wchar_t ch : digits)
        nValue = nValue * 10 + (ch - L'0');
    if (s.front() == L'-')
        nValue = -nValue;
    return true;
}

bool ReadArray(std::wstring_view s, std::size_t nOpen, SPhpValue& value, std::size_t* pEnd)
{
    const wchar_t chClose = s[nOpen] == L'[' ? L']' : L')';
    value.eKind = SPhpValue::EKind::Array;
    std::size_t n = nOpen + 1;
    while (true)
    {
        n = SkipPhpBlanks(s, n);
        if (n >= s.size())
            return false;
        if (s[n] == chClose)
        {
            *pEnd = n + 1;
            return true;
        }
        SPhpValue first;
        std::size_t nAfter = 0;
        if (!ReadPhpValue(s, n, first, &nAfter))
            return false;
        if (s.compare(nAfter, 2, L"=>") == 0)
        {
            const std::wstring sKey = first.eKind == SPhpValue::EKind::Array
                                          ? std::wstring(Trimmed(s.substr(n, nAfter - n)))
                                          : first.sScalar;
            first.Wipe();
            SPhpValue second;
            if (!ReadPhpValue(s, nAfter + 2, second, &nAfter))
            {
                second.Wipe();
                return false;
            }
            SPhpValue& entry = value.Entry(sKey);
            entry.Wipe();
            entry = std::move(second);
        }
        else
            value.Entry(value.NextIndex()) = std::move(first);
        if (nAfter >= s.size())
            return false;
        if (s[nAfter] == chClose)
        {
            *pEnd = nAfter + 1;
            return true;
        }
        if (s[nAfter] != L',')
            return false;
        n = nAfter + 1;
    }
}

} // namespace

bool IsPhpBlank(wchar_t ch)
{
    return ch == L' ' || ch == L'\t' || ch == L'\n' || ch == L'\r' || ch == L'\v' || ch == L'\f';
}

std::size_t SkipPhpBlanks(std::wstring_view s, std::size_t n)
{
    while (n < s.size() && IsPhpBlank(s[n]))
        ++n;
    return n;
}

std::size_t SkipPhpQuoted(std::wstring_view s, std::size_t n)
{
    const wchar_t chQuote = s[n];
    for (++n; n < s.size(); ++n)
    {
        if (s[n] == L'\\')
            ++n;
        else if (s[n] == chQuote)
            return n + 1;
    }
    return s.size();
}

std::size_t PhpArrayOpening(std::wstring_view s, std::size_t n)
{
    n = SkipPhpBlanks(s, n);
    if (n < s.size() && s[n] == L'[')
        return n;
    if (s.compare(n, 5, L"array") != 0)
        return std::wstring_view::npos;
    n = SkipPhpBlanks(s, n + 5);
    return n < s.size() && s[n] == L'(' ? n : std::wstring_view::npos;
}

std::size_t PhpAssignedArrayOpening(std::wstring_view s, std::size_t n)
{
    n = SkipPhpBlanks(s, n);
    if (n >= s.size() || s[n] != L'=')
        return std::wstring_view::npos;
    return PhpArrayOpening(s, n + 1);
}

std::wstring_view PhpArrayBlock(std::wstring_view s, std::size_t nOpen, bool* pClosed)
{
    int nDepth = 0;
    std::size_t n = nOpen;
    while (n < s.size())
    {
        const wchar_t ch = s[n];
        if (IsQuote(ch))
        {
            n = SkipPhpQuoted(s, n);
            continue;
        }
        if (ch == L'(' || ch == L'[')
            ++nDepth;
        else if ((ch == L')' || ch == L']') && --nDepth == 0)
        {
            if (pClosed)
                *pClosed = true;
            return s.substr(nOpen, n + 1 - nOpen);
        }
        ++n;
    }
    if (pClosed)
        *pClosed = false;
    return s.substr(std::min(nOpen, s.size()));
}

bool FindPhpKeyLiteral(std::wstring_view sBlock, std::wstring_view sKey, std::wstring& sValue)
{
    sValue.clear();
    for (std::size_t nAt = sBlock.find(sKey); nAt != std::wstring_view::npos; nAt = sBlock.find(sKey, nAt + 1))
    {
        std::size_t n = nAt + sKey.size();
        if (nAt == 0 || !IsQuote(sBlock[nAt - 1]) || n >= sBlock.size() || !IsQuote(sBlock[n]))
            continue;
        n = SkipPhpBlanks(sBlock, n + 1);
        if (sBlock.compare(n, 2, L"=>") != 0)
            continue;
        n = SkipPhpBlanks(sBlock, n + 2);
        if (n >= sBlock.size() || !IsQuote(sBlock[n]))
            continue;
        if (ReadPhpStringLiteral(sBlock, n, sValue))
            return true;
    }
    sValue.clear();
    return false;
}

std::wstring BlankPhpComments(std::wstring_view s)
{
    std::wstring sOut(s);
    std::size_t n = 0;
    while (n < sOut.size())
    {
        const wchar_t ch = sOut[n];
        const wchar_t chNext = n + 1 < sOut.size() ? sOut[n + 1] : L'\0';
        if (IsQuote(ch))
            n = SkipPhpQuoted(sOut, n);
        else if ((ch == L'#' && chNext != L'[') || (ch == L'/' && chNext == L'/'))
        {
            // A line comment ends before the line break or before "?>", which leaves PHP mode.
            while (n < sOut.size() && sOut[n] != L'\n' && !(sOut[n] == L'?' && n + 1 < sOut.size() && sOut[n + 1] == L'>'))
                sOut[n++] = L' ';
        }
        else if (ch == L'/' && chNext == L'*')
        {
            const std::size_t nClose = sOut.find(L"*/", n + 2);
            const std::size_t nEnd = nClose == std::wstring::npos ? sOut.size() : nClose + 2;
            for (; n < nEnd; ++n)
                if (sOut[n] != L'\n')
                    sOut[n] = L' ';
        }
        else
            ++n;
    }
    return sOut;
}

const SPhpValue* SPhpValue::Find(std::wstring_view sKey) const
{
    if (!IsArray())
        return nullptr;
    for (const auto& [sEntryKey, value] : aEntries)
        if (sEntryKey == sKey)
            return &value;
    return nullptr;
}

std::wstring SPhpValue::ScalarAt(std::wstring_view sKey) const
{
    const SPhpValue* pValue = Find(sKey);
    return pValue && pValue->eKind == EKind::Scalar ? pValue->sScalar : std::wstring();
}

SPhpValue& SPhpValue::Entry(const std::wstring& sKey)
{
    if (!IsArray())
    {
        Wipe();
        eKind = EKind::Array;
    }
    for (auto& [sEntryKey, value] : aEntries)
        if (sEntryKey == sKey)
            return value;
    aEntries.emplace_back(sKey, SPhpValue{});
    return aEntries.back().second;
}

std::wstring SPhpValue::NextIndex() const
{
    long long nNext = 0;
    for (const auto& entry : aEntries)
    {
        long long nKey = 0;
        if (IsIntegerKey(entry.first, nKey) && nKey >= nNext)
            nNext = nKey + 1;
    }
    return std::to_wstring(nNext);
}

void SPhpValue::Wipe()
{
    WipeString(sScalar);
    for (auto& entry : aEntries)
        entry.second.Wipe();
    aEntries.clear();
    eKind = EKind::Other;
}

bool ReadPhpValue(std::wstring_view s, std::size_t n, SPhpValue& value, std::size_t* pEnd)
{
    value.Wipe();
    n = SkipPhpBlanks(s, n);
    std::size_t nEnd = n;
    if (n < s.size() && IsQuote(s[n]))
    {
        if (!ReadPhpStringLiteral(s, n, value.sScalar, &nEnd))
            return false;
        value.eKind = SPhpValue::EKind::Scalar;
    }
    else if (const std::size_t nOpen = PhpArrayOpening(s, n); nOpen != std::wstring_view::npos)
    {
        if (!ReadArray(s, nOpen, value, &nEnd))
        {
            value.Wipe();
            return false;
        }
    }
    else
    {
        // A number, true, false or null: a run of word characters (a sign and a decimal point
        // allowed in a number). Anything else is an expression of its own.
        std::size_t nWord = n;
        if (nWord < s.size() && (s[nWord] == L'-' || s[nWord] == L'+'))
            ++nWord;
        const bool bNumber = nWord < s.size() && IsDigit(s[nWord]);
        while (nWord < s.size() && (IsWordChar(s[nWord]) || (bNumber && s[nWord] == L'.')))
            ++nWord;
        const std::wstring_view word = s.substr(n, nWord - n);
        std::wstring sLower(word);
        std::transform(sLower.begin(), sLower.end(), sLower.begin(),
                       [](wchar_t ch) { return ch >= L'A' && ch <= L'Z' ? static_cast<wchar_t>(ch + 32) : ch; });
        if (bNumber || sLower == L"true" || sLower == L"false" || sLower == L"null")
        {
            value.eKind = SPhpValue::EKind::Scalar;
            value.sScalar = word;
            nEnd = nWord;
        }
    }
    const std::size_t nAfter = SkipPhpBlanks(s, nEnd);
    const std::size_t nExpressionEnd = ExpressionEnd(s, nAfter);
    if (value.eKind == SPhpValue::EKind::Other || nExpressionEnd != nAfter)
    {
        // No literal, or a literal that goes on ("'a' . 'b'", "3 * 60"): the expression's text.
        value.Wipe();
        const std::wstring_view text = Trimmed(s.substr(n, nExpressionEnd - n));
        if (text.empty())
            return false;
        value.sScalar = text;
    }
    *pEnd = nExpressionEnd;
    return true;
}

} // namespace QM::PluginKit
