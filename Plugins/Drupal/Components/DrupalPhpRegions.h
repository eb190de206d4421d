#pragma once
// The PHP regions the Drupal parsers read, told apart once per parser by the region objects of
// the parser's default regions (their names and keys), so that each region handed over costs a
// look-up and no text.

#include <string_view>
#include <unordered_map>

namespace QM::SyntaxParser
{
class CDefRegions;
class ISynRegion;
} // namespace QM::SyntaxParser

namespace Drupal
{

enum class EPhpRegion
{
    Other,
    FunctionName, // "PHP:Function Name"
    VarName,      // "PHP:Var Name"
    String,       // "PHP:Php String"
    Keyword,      // "PHP:PHP KeyWord"
    OpenBracket,  // "PHP:Open Bracket"
    CloseBracket, // "PHP:Close Bracket"
    Assign,       // "PHP:Assign"
    Semicolon,    // "PHP:Semicolon"
    Comma,        // "PHP:Comma"
    Arrow,        // "PHP:EqualMore", the "=>" of an array item
    StringBegin,  // "PHP:StringBegin"
    StringEnd,    // "PHP:StringEnd"
    Base,         // "PHP:PHP Base" without a key of its own (line breaks and other base text)
};

class CPhpRegionKinds
{
public:
    // The kinds of the regions of that set, told apart once per set for every parser of every
    // document (a project's run makes four parsers a file).
    static const CPhpRegionKinds& For(const QM::SyntaxParser::CDefRegions* pRegions);
    explicit CPhpRegionKinds(const QM::SyntaxParser::CDefRegions* pRegions);
    EPhpRegion Of(const QM::SyntaxParser::ISynRegion* pRegion) const
    {
        const auto it = m_kinds.find(pRegion);
        return it == m_kinds.end() ? EPhpRegion::Other : it->second;
    }

private:
    std::unordered_map<const QM::SyntaxParser::ISynRegion*, EPhpRegion> m_kinds;
};

inline bool TextEndsWith(std::wstring_view s, std::wstring_view sEnd)
{
    return s.size() >= sEnd.size() && s.substr(s.size() - sEnd.size()) == sEnd;
}

// The "array" keyword as every Drupal array parser reads it: the keyword region's text without
// its leading blanks and tabs, in any letter case.
bool IsArrayKeyword(std::wstring_view sText);

} // namespace Drupal
