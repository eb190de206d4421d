#pragma once
// A dump's text cut into statements as the server reads them: a ";" ends a statement only
// outside quotes ('...', "..." with backslash escapes and doubled quotes; `...` with doubled
// backticks) and outside comments ("-- " to the line end, "#" to the line end, "/* ... */").
// Comments stay in the statement's text (the server skips them, and "/*! ... */" is code to
// it); a piece that holds nothing but blanks and comments is no statement. The text may come in
// pieces of any size: a quote or comment split between two pieces is read on.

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

    void Feed(std::string_view text);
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
};

} // namespace QM::PluginKit
