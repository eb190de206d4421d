#pragma once
// Conversions between the system's strings (UTF-32 std::wstring) and Qt's, for layer code
// that speaks to Qt Core (Win/Gui/QtConvert.h adds geometry for the windowing half).

#include <QString>

#include <string>
#include <string_view>

namespace Win
{

// Appends one character as it stands, U+FEFF and lone surrogates included (Qt's own UCS-4
// conversion drops a leading U+FEFF and replaces lone surrogates); only values past U+10FFFF,
// which UTF-16 cannot carry, become U+FFFD.
inline void AppendToQString(QString& out, wchar_t wc)
{
    const auto c = char32_t(wc);
    if (c < 0x10000)
        out.append(QChar(char16_t(c)));
    else if (c <= 0x10FFFF)
    {
        out.append(QChar(QChar::highSurrogate(c)));
        out.append(QChar(QChar::lowSurrogate(c)));
    }
    else
        out.append(QChar(QChar::ReplacementCharacter));
}

// Every character as AppendToQString gives it.
inline QString ToQString(std::wstring_view s)
{
    QString out;
    out.reserve(qsizetype(s.size()));
    for (const wchar_t wc : s)
        AppendToQString(out, wc);
    return out;
}

inline std::wstring FromQString(const QString& s)
{
    std::wstring out;
    out.reserve(std::size_t(s.size()));
    for (auto it = s.cbegin(); it != s.cend(); ++it)
    {
        const char16_t c = it->unicode();
        if (QChar::isHighSurrogate(c) && it + 1 != s.cend() && QChar::isLowSurrogate((it + 1)->unicode()))
        {
            out.push_back(wchar_t(QChar::surrogateToUcs4(c, (it + 1)->unicode())));
            ++it;
        }
        else
            out.push_back(wchar_t(c));
    }
    return out;
}

} // namespace Win
