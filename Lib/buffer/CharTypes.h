#pragma once
// Character classes for word-wise operations: every character is exactly one
// of word, delimiter or space. The classes hold no state, so each buffer and
// each word-wise operation simply makes its own table.

#include "Interface/Base/Exception.h"

#include <string>

namespace QM::Base
{

// The characters that end a word: tab, line feed, carriage return, space and
// the ASCII punctuation except the underscore. Digits and letters are not in it.
class CCommonCharTypesService
{
public:
    static bool IsDelimiter(wchar_t ch)
    {
        return ch == 9 || ch == 10 || ch == 13 || (ch >= 0x20 && ch <= 0x2F) || (ch >= 0x3A && ch <= 0x40) ||
               (ch >= 0x5B && ch <= 0x5E) || ch == 0x60 || (ch >= 0x7B && ch <= 0x7E);
    }
    // Only the ASCII digits, whatever the locale says.
    static bool IsDigit(wchar_t ch) { return ch >= L'0' && ch <= L'9'; }
    static bool IsSpace(wchar_t ch) { return ch == 32 || ch == 9; }
};

class ICharType
{
public:
    virtual ~ICharType() = default;
    virtual bool Includes(wchar_t ch) const = 0;
};

template <class TService> class CWordCharType : public ICharType
{
public:
    bool Includes(wchar_t ch) const override { return TService::IsDigit(ch) || !TService::IsDelimiter(ch); }
};

template <class TService> class CDelimetersCharType : public ICharType
{
public:
    bool Includes(wchar_t ch) const override { return TService::IsDelimiter(ch) && !TService::IsSpace(ch); }
};

template <class TService> class CSpaceCharType : public ICharType
{
public:
    bool Includes(wchar_t ch) const override { return TService::IsSpace(ch); }
};

class ICharTypes
{
public:
    virtual ~ICharTypes() = default;
    virtual bool IsWordChar(wchar_t ch) const = 0;
    virtual bool IsDigit(wchar_t ch) const = 0;
    virtual bool IsDelimiter(wchar_t ch) const = 0;
    virtual bool IsSpace(wchar_t ch) const = 0;
    // The first class, in the order word, delimiter, space, that accepts ch.
    virtual const ICharType* GetCharType(wchar_t ch) const = 0;
};

template <class TService> class CCharTypes : public ICharTypes
{
public:
    bool IsWordChar(wchar_t ch) const override { return !TService::IsDelimiter(ch); }
    bool IsDigit(wchar_t ch) const override { return TService::IsDigit(ch); }
    bool IsDelimiter(wchar_t ch) const override { return m_delimiter.Includes(ch); }
    bool IsSpace(wchar_t ch) const override { return TService::IsSpace(ch); }
    const ICharType* GetCharType(wchar_t ch) const override
    {
        if (m_word.Includes(ch))
            return &m_word;
        if (m_delimiter.Includes(ch))
            return &m_delimiter;
        if (m_space.Includes(ch))
            return &m_space;
        // The three classes cover every character; a change that breaks that must not pass as space.
        throw CCriticalError(std::string("FALSE"), 75, "lib\\buffer\\CharTypes");
    }

private:
    CWordCharType<TService> m_word;
    CDelimetersCharType<TService> m_delimiter;
    CSpaceCharType<TService> m_space;
};

} // namespace QM::Base
