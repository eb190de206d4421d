#pragma once
// Reading PHP array literals out of a framework's configuration file, as the database connectors
// do: the bracket that opens an assigned array, the array's text up to its own closing bracket,
// the first value of a key anywhere in it, the text with its comments blanked, and the values the
// literal text gives (strings as PHP reads them, numbers as written, nested arrays). Nothing of
// the file runs: an expression that is no literal is kept as "other", without a value.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QM::PluginKit
{

// What PHP's scanner takes as white space between tokens.
bool IsPhpBlank(wchar_t ch);
std::size_t SkipPhpBlanks(std::wstring_view s, std::size_t n);
// Just after the quoted string whose quote (' or ") stands at n, a backslash escaping the
// character after it; the end of the text when the string is not closed.
std::size_t SkipPhpQuoted(std::wstring_view s, std::size_t n);

// The position of the array's opening bracket when "array(" or "[" stands at n, blanks before
// it and between "array" and "(" allowed; npos otherwise.
std::size_t PhpArrayOpening(std::wstring_view s, std::size_t n);
// The same after "=": "= array(" or "= [" from n on.
std::size_t PhpAssignedArrayOpening(std::wstring_view s, std::size_t n);
// The text from the opening bracket at nOpen to its matching closing one, brackets in quoted
// strings skipped. Without a closing bracket the text runs to the end and *pClosed is false.
std::wstring_view PhpArrayBlock(std::wstring_view s, std::size_t nOpen, bool* pClosed = nullptr);

// The value of the block's first "<q>key<q> => <literal>", at any depth, either quote on either
// side of exactly that key text; the literal read as PHP reads it. False, with sValue empty, when
// the block has none.
bool FindPhpKeyLiteral(std::wstring_view sBlock, std::wstring_view sKey, std::wstring& sValue);

// The text with every comment ("//" and "#" to the line's end or "?>", "/* ... */" to its end)
// turned into blanks, quoted strings left as they are, so that positions stay. A "#[" is PHP 8's
// attribute, not a comment.
std::wstring BlankPhpComments(std::wstring_view s);

// A value as the literal text gives it.
struct SPhpValue
{
    enum class EKind
    {
        Other,  // an expression that is no literal (a constant, a call, a variable, a string joined)
        Scalar, // a quoted string's value, or a number, true, false or null as written
        Array,
    };
    EKind eKind = EKind::Other;
    std::wstring sScalar;
    // The array's entries in order, keys as text (an integer key as its digits); a key given
    // again replaces the value in its first place, as PHP does.
    std::vector<std::pair<std::wstring, SPhpValue>> aEntries;

    bool IsArray() const { return eKind == EKind::Array; }
    // The entry's value; null when there is none or this is no array.
    const SPhpValue* Find(std::wstring_view sKey) const;
    // A scalar entry's text; empty for a missing or non-scalar entry.
    std::wstring ScalarAt(std::wstring_view sKey) const;
    // The entry of that key, made (empty, "other") where missing; an "other" or scalar value
    // becomes an empty array first, as PHP's assignment to an element makes one.
    SPhpValue& Entry(const std::wstring& sKey);
    // The key "[]" gives: one above the largest integer key so far, 0 for none.
    std::wstring NextIndex() const;
    // Every string's characters overwritten and the value emptied (a value may hold a password).
    void Wipe();
};

// The value of the expression starting at n (blanks before it allowed) up to the first ",", ";",
// "=>", "]" or ")" at its own level, or the end of the text; *pEnd is set to that place. A
// literal string, number or array followed by anything else is "other". False for an array
// whose entries are not separated by "," or that is not closed (PHP would not parse the file).
bool ReadPhpValue(std::wstring_view s, std::size_t n, SPhpValue& value, std::size_t* pEnd);

} // namespace QM::PluginKit
