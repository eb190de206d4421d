#pragma once
// The three character classes that word-wise selection, auto indent and the
// word moves share: word characters, delimiters and blanks.

namespace QM::Editor
{

// One class of characters.
class ICharType
{
public:
    virtual ~ICharType() = default;
    virtual bool Test(wchar_t ch) = 0;
};

class IWordChars
{
public:
    virtual ~IWordChars() = default;

    // Not a delimiter (letters, digits, "_" and everything outside the
    // delimiter set).
    virtual bool IsWordChar(wchar_t ch) = 0;
    // '0' to '9'.
    virtual bool IsDigit(wchar_t ch) = 0;
    // Neither blank nor a word character.
    virtual bool IsDelimiter(wchar_t ch) = 0;
    // Space or tab.
    virtual bool IsSpace(wchar_t ch) = 0;
    // The first class, in the order word, delimiter, blank, that holds ch.
    virtual ICharType* GetCharType(wchar_t ch) = 0;
};

} // namespace QM::Editor
