#pragma once
// The completion back parsers: what stands in front of the caret (the name being typed, the class
// before "::", the object chain before "->" or ".", the CSS property before ":"), read backwards
// from the caret one character at a time through a backward reader that the caller has loaded
// with the text ending at the caret. The parsers keep no state between calls: every operation
// moves the reader it is given and leaves it wherever it stopped, so callers load the text again
// before the next read. Text that does not have the expected shape gives an empty list, an empty
// text or 0; nothing is reported.
//
// Word characters are those of completion (IsWordChar of the completion manager): everything but
// the ASCII punctuation other than the underscore, blanks, tabs, line breaks and the character 1.
// "$" is a delimiter; a caller that wants it in the word at the caret passes it as an extra word
// character. Blanks are spaces and tabs only: a line feed ends a chain.
//
// Shared by the parser component's completion handlers and the plug-ins' own: a plug-in may
// include the lexer kit but no other deliverable's headers.

#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class CBackSimpleReader;

// One link of an expression chain; chains list the link nearest the caret first and end with the
// root, the leftmost name of the expression.
struct SChainLink
{
    // The name stands alone.
    static constexpr int kPlain = 0;
    // The name is followed by a bracket group: a call (ReadCallChain also gives it for a subscript).
    static constexpr int kCall = 1;
    // ReadMemberChain: a subscript, with an empty name. ReadKindChain: a ":" marker, with an
    // empty name.
    static constexpr int kIndex = 2;
    // ReadAccessChain and ReadKindChain: the root "(new Foo(...))", named by its class ("Foo").
    static constexpr int kNew = 3;

    std::wstring name;
    int kind = kPlain;

    bool operator==(const SChainLink&) const = default;
};

using CChainLinks = std::vector<SChainLink>;
using CChainNames = std::vector<std::wstring>;

// The PHP and JavaScript reading rules. Every operation that returns a list empties it first and
// returns it filled.
class CPhpACBackParser
{
public:
    CPhpACBackParser() = default;
    CPhpACBackParser(const CPhpACBackParser&) = default;
    CPhpACBackParser& operator=(const CPhpACBackParser&) = default;
    virtual ~CPhpACBackParser();

    // The names before the separator in front of the word at the caret, nearest first: for the
    // text a = Foo::Bar::baz and "::" they are Bar, Foo. The word at the caret is made of word
    // characters and sExtraWordChars; the names of the chain of word characters and
    // sChainWordChars. A name that reaches the start of the text is kept.
    virtual CChainNames& ReadNameChain(CChainNames& aResult, CBackSimpleReader& reader,
                                       const std::wstring& sSeparator, const std::wstring& sExtraWordChars,
                                       const std::wstring& sChainWordChars);
    // The "->" chain before the member being typed, links of kind kPlain or kCall: for
    // $a->items[2]->get()->na they are (get, call), (items, plain), (a, plain); a root that
    // creates its object, (new Foo(1))->get()->na, ends them with (Foo, kNew). The two
    // character sets are not used.
    virtual CChainLinks& ReadAccessChain(CChainLinks& aResult, CBackSimpleReader& reader,
                                         const std::wstring& sSeparator, const std::wstring& sExtraWordChars,
                                         const std::wstring& sChainWordChars);
    // As ReadAccessChain, but a ":" after a separator gives a kIndex marker with an empty name
    // that ends the chain, and a subscript gives kPlain.
    virtual CChainLinks& ReadKindChain(CChainLinks& aResult, CBackSimpleReader& reader,
                                       const std::wstring& sSeparator, const std::wstring& sExtraWordChars,
                                       const std::wstring& sChainWordChars);

    // The primitive reads. Characters are returned as they stand; 0 means none (the start of
    // the text was reached, or the text did not match).

    // The first non-blank character before the current position.
    static wchar_t SkipBlanksBack(CBackSimpleReader& reader);
    // When sText ends at the current position (blanks before the position skipped), the first
    // non-blank character before it. A text that begins at the first character fails.
    static wchar_t MatchBack(CBackSimpleReader& reader, const std::wstring& sText);
    // From the closing bracket under the reader: the character before its opening bracket ("["
    // for "]", "(" for anything else).
    static wchar_t SkipBracketsBack(CBackSimpleReader& reader, wchar_t chClosing);
    // From the closing bracket under the reader: true with the reader on its opening bracket.
    static bool FindOpenBracket(CBackSimpleReader& reader, wchar_t chClosing);
    // Skips blanks and balanced bracket groups, then the name before them; the delimiter in front
    // of the name, or 0 at the start of the text or when no name is there.
    static wchar_t SkipWordBack(CBackSimpleReader& reader);
    // The same, reading the name into sName (emptied first). At the start of the text the name
    // stays in sName and 0 is returned; an unbalanced ")" or "]", or a delimiter met before any
    // name, gives 0 with an empty name.
    static wchar_t ReadNameBack(CBackSimpleReader& reader, std::wstring& sName);

    // The chain readers.

    // JavaScript chains with calls and subscripts: for document.getElementById('x').style. the
    // links are (style, plain), (getElementById, call), (document, plain); a subscript counts as
    // a call. The word at the caret is made of word characters and sExtraWordChars.
    static CChainLinks& ReadCallChain(CChainLinks& aResult, CBackSimpleReader& reader,
                                      const std::wstring& sSeparator, const std::wstring& sExtraWordChars,
                                      const std::wstring& sChainWordChars);
    // JavaScript typed chains: for document.forms[0].elements. the links are (elements, plain),
    // (empty, kIndex), (forms, plain), (document, plain).
    static CChainLinks& ReadMemberChain(CChainLinks& aResult, CBackSimpleReader& reader,
                                        const std::wstring& sSeparator);
    // The source text of the object expression before the last separator: for
    // $obj->items[0]->get()->na and "->" it is $obj->items[0]->get(). Empty when there is none,
    // and when the expression, not starting with "$", reaches the start of the text.
    static std::wstring& ReadExpressionBack(std::wstring& sResult, CBackSimpleReader& reader,
                                            const std::wstring& sSeparator);

    static bool IsBlank(wchar_t ch) { return ch == L' ' || ch == L'\t'; }

    int m_nValid = 10;
};

// The JavaScript completion handlers' parser: the same three operations with the same rules.
class CJSACBackParser : public CPhpACBackParser
{
};

// CSS: the property in front of a value.
class CCSSACBackParser : public CPhpACBackParser
{
public:
    // The one property name before the nearest separator, walking back over any characters
    // (semicolons and line feeds too): for p { color: re and ":" it is color; with "-" among
    // sChainWordChars, p { background-color: gives background-color. A name at the start of the
    // text is kept. sExtraWordChars is not used.
    CChainNames& ReadNameChain(CChainNames& aResult, CBackSimpleReader& reader,
                               const std::wstring& sSeparator, const std::wstring& sExtraWordChars,
                               const std::wstring& sChainWordChars) override;
};

} // namespace QM::SyntaxParser
