#pragma once
// The PHP regions the Drupal parsers read, told apart once per parser by the region objects of
// the parser's default regions (their names and keys), so that each region handed over costs a
// look-up and no text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace QM::SyntaxParser
{
class CDefRegions;
class ISynRegion;
} // namespace QM::SyntaxParser

namespace Drupal
{

enum class EPhpRegion : std::uint8_t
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
    // Asked for every region of every parse: an open-addressed table of the few dozen region
    // objects the parsers read, probed from the pointer's bits, answers in a step or two and
    // stays small beside the parser's own data (a region of no kind of theirs, the most common
    // case, stops at the first empty slot).
    EPhpRegion Of(const QM::SyntaxParser::ISynRegion* pRegion) const
    {
        for (std::size_t i = Slot(pRegion);; i = (i + 1) & kMask)
        {
            if (m_aRegions[i] == pRegion)
                return m_aKinds[i];
            if (!m_aRegions[i])
                return EPhpRegion::Other;
        }
    }

private:
    static constexpr std::size_t kSlots = 256;
    static constexpr std::size_t kMask = kSlots - 1;
    static std::size_t Slot(const QM::SyntaxParser::ISynRegion* pRegion)
    {
        const auto n = reinterpret_cast<std::uintptr_t>(pRegion);
        return ((n >> 4) ^ (n >> 12)) & kMask;
    }
    void Add(const QM::SyntaxParser::ISynRegion* pRegion, EPhpRegion eKind);

    std::array<const QM::SyntaxParser::ISynRegion*, kSlots> m_aRegions{};
    std::array<EPhpRegion, kSlots> m_aKinds{};
};

inline bool TextEndsWith(std::wstring_view s, std::wstring_view sEnd)
{
    return s.size() >= sEnd.size() && s.substr(s.size() - sEnd.size()) == sEnd;
}

// The text in lower case, letter by letter (names, keywords and file names the parsers compare).
std::wstring Lower(std::wstring s);

// The "array" keyword as every Drupal array parser reads it: the keyword region's text without
// its leading blanks and tabs, in any letter case.
bool IsArrayKeyword(std::wstring_view sText);

} // namespace Drupal
