#pragma once
// Rewriting a framework's configuration file line by line: each rule is a regular expression over
// one line (without its break) and the text that replaces a matching line, in which "{name}"
// stands for a value given by name. Every value is escaped for where it lands (a PHP literal, a
// URL inside one, a YAML scalar), so no value the user typed can end a literal and become code.
// The file is read with the text-file reader and written back in its own encoding, with its
// byte-order mark and each line's own break; lines no rule matches come back byte for byte. The
// new content replaces the old through an atomic write, so a failed rewrite leaves the old file
// whole, and the file keeps its permission bits.

#include <functional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace QM::PluginKit
{

enum class EConfigEscape
{
    None,
    // Inside '...' of PHP: "\" and "'" get a backslash.
    PhpSingleQuoted,
    // The value of a define('NAME', '...'): the same literal.
    PhpDefine,
    // A part of a URL inside '...' of PHP (a user, a password, a database name): rawurlencode'd
    // first (every byte of its UTF-8 form but letters, digits and "-_.~" as %XX), so "@", ":" and
    // "/" cannot move the URL's other parts, then escaped for the literal.
    PhpUrl,
    // Inside "..." of YAML: "\" and '"' get a backslash, control characters their escapes.
    YamlDoubleQuoted,
};

// The value as it is written where eEscape says.
std::wstring EscapeConfigValue(std::wstring_view sValue, EConfigEscape eEscape);
// PHP's rawurlencode over the value's UTF-8 form.
std::wstring RawUrlEncode(std::wstring_view sValue);

class CConfigRewriter
{
public:
    // sPattern: an ECMAScript expression searched in each line (anchor it with "^" to match at the
    // start). sReplacement: the new line, "{name}" standing for a value. A required rule that
    // matches no line fails the rewrite. With bMatchOnly only the matched text is replaced and the
    // rest of the line (its indentation, a comment after it) stays. Throws std::regex_error for a
    // bad expression.
    void AddRule(const std::wstring& sPattern, std::wstring sReplacement, bool bRequired = false,
                 bool bMatchOnly = false);
    // The value that "{sName}" stands for in the replacements.
    void SetValue(const std::wstring& sName, std::wstring_view sValue, EConfigEscape eEscape);
    // Limits the rules to one block of lines: from a line matching sStart to the first line (that
    // one included) matching sEnd, which is itself written back unchanged. A file holding several
    // connections (a default one and a test one with the same keys) gets only that block changed.
    // Throws std::regex_error for a bad expression.
    void LimitToBlock(const std::wstring& sStart, const std::wstring& sEnd);

    // Called for every line (without its break) after the rules, in file order: appends the lines
    // written in its place, the line itself (as the rules left it) among them or not, so that a
    // rewrite can put lines before or after it. The lines written take the line's own break; after
    // a last line without one, every line but the last takes the file's first break.
    using FLineWalker = std::function<void(const std::wstring& sLine, std::vector<std::wstring>& aOut)>;
    void SetLineWalker(FLineWalker fnWalker) { m_fnWalker = std::move(fnWalker); }

    // The file's new bytes for its old ones; a line takes the first rule that matches it. False
    // with the reason when a required rule matched no line (or a replacement names an unknown
    // value).
    bool RewriteBytes(std::string_view sOld, std::string& sNew, std::wstring* pWhy = nullptr) const;
    // Reads the file, rewrites it and replaces it. False with the reason (the system's for a file
    // that cannot be read or written; the old file then stays as it was).
    bool Rewrite(const std::wstring& sPath, std::wstring* pWhy = nullptr) const;

private:
    struct SRule
    {
        std::wregex pattern;
        std::wstring sReplacement;
        bool bRequired = false;
        bool bMatchOnly = false;
    };
    // The replacement with its values put in; false for an unknown name.
    bool Expand(const std::wstring& sReplacement, std::wstring& sOut, std::wstring* pWhy) const;

    std::vector<SRule> m_aRules;
    bool m_bBlock = false;
    std::wregex m_blockStart, m_blockEnd;
    std::vector<std::pair<std::wstring, std::wstring>> m_aValues; // name, escaped value
    FLineWalker m_fnWalker;
};

} // namespace QM::PluginKit
