#pragma once
// A dump's text cut into statements as the server reads them: a ";" ends a statement only
// outside quotes ('...', "..." with backslash escapes and doubled quotes; `...` with doubled
// backticks) and outside comments ("-- " to the line end, "#" to the line end, "/* ... */").
// Comments stay in the statement's text (the server skips them, and "/*! ... */" is code to
// it); a piece that holds nothing but blanks and comments is no statement. The text may come in
// pieces of any size: a quote or comment split between two pieces is read on.
//
// With a table prefix, every "#__" in code, in quotes or in backticks (not in a comment) becomes
// the prefix, written as the place needs it: backticks doubled inside backticks, the quote and
// backslashes doubled inside a string; in plain code the prefix must be a name's letters (letters,
// digits, "_", "$" or any non-ASCII byte), or the splitter refuses the text: a prefix never adds
// a statement or a quote of its own.

#include <functional>
#include <string>
#include <string_view>

namespace QM::PluginKit
{

class CSqlSplitter
{
public:
    // Each statement, without its ";".
    using StatementFn = std::function<void(std::string&&)>;

    explicit CSqlSplitter(StatementFn fnStatement) : m_fnStatement(std::move(fnStatement)) {}

    // "#__" becomes sPrefix (UTF-8) from here on.
    void SubstituteTablePrefix(std::string sPrefix);
    void Feed(std::string_view text);
    // A "#__" in plain code met a prefix that is no name's letters: nothing more is given, from
    // the statement that holds it on.
    bool Refused() const { return m_bRefused; }
    // The text's end: a last statement without its ";" is given too, as the command-line client
    // runs it.
    void Finish();

private:
    enum class EState
    {
        Code,
        Single,
        Double,
        Backtick,
        LineComment,
        BlockComment,
    };
    void EndStatement();
    void Step(char c);
    void Plain(char c);
    void Substitute();

    StatementFn m_fnStatement;
    std::string m_sCurrent;
    EState m_eState = EState::Code;
    // The statement holds something outside blanks and plain comments.
    bool m_bHasCode = false;
    // A backslash in a quoted string escapes the next character.
    bool m_bEscape = false;
    // Characters whose meaning the next character decides: "-" ("--" and a blank start a
    // comment), "/" ("/*"), "*" in a block comment ("*/"), and "-" "-" waiting for its blank.
    int m_nPendingDashes = 0;
    bool m_bPendingSlash = false;
    bool m_bPendingStar = false;
    // The table prefix and how many characters of "#__" are held back.
    bool m_bSubstitute = false;
    std::string m_sPrefix;
    int m_nMark = 0;
    bool m_bRefused = false;
};

} // namespace QM::PluginKit
