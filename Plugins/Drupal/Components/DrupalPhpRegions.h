#pragma once
// The PHP regions the Drupal parsers read, told apart once per parser by the region objects of
// the parser's default regions (their names and keys), so that each region handed over costs a
// look-up and no text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cwctype>
#include <string>
#include <string_view>
#include <utility>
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
    // (Its look points into its own table.)
    CPhpRegionKinds(const CPhpRegionKinds&) = delete;
    CPhpRegionKinds& operator=(const CPhpRegionKinds&) = delete;
    // Asked for every region of every parse: a table of the few dozen region objects the
    // parsers read, placed by the pointer's bits under a multiplier chosen so that no two of
    // them share a slot, answers with one look (a region of no kind of theirs, the most common
    // case, finds another object or none there). Should no multiplier tried set them apart,
    // slots are probed onwards to the first empty one.
    [[gnu::always_inline]] EPhpRegion Of(const QM::SyntaxParser::ISynRegion* pRegion) const
    {
        if (m_bApart) [[likely]]
            return m_look.Of(pRegion);
        for (std::size_t i = SlotOf(pRegion, m_look.nMultiplier);; i = (i + 1) & kMask)
        {
            if (m_aRegions[i] == pRegion)
                return m_aKinds[i];
            if (!m_aRegions[i])
                return EPhpRegion::Other;
        }
    }
    // The one-look table, for a loop over many regions to keep in its registers; null when the
    // regions are not set apart (Of probes).
    struct SLook
    {
        const QM::SyntaxParser::ISynRegion* const* pRegions;
        const EPhpRegion* pKinds;
        std::uint64_t nMultiplier;
        [[gnu::always_inline]] EPhpRegion Of(const QM::SyntaxParser::ISynRegion* pRegion) const
        {
            const std::size_t i = SlotOf(pRegion, nMultiplier);
            return pRegions[i] == pRegion ? pKinds[i] : EPhpRegion::Other;
        }
    };
    const SLook* Look() const { return m_bApart ? &m_look : nullptr; }

private:
    static constexpr std::size_t kSlotBits = 8;
    static constexpr std::size_t kSlots = std::size_t(1) << kSlotBits;
    static constexpr std::size_t kMask = kSlots - 1;
    [[gnu::always_inline]] static std::size_t SlotOf(const QM::SyntaxParser::ISynRegion* pRegion, std::uint64_t nMultiplier)
    {
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(pRegion) * nMultiplier) >> (64 - kSlotBits));
    }
    // Places the regions (fewer than kSlots / 2; the rest go unread).
    void Place(const std::vector<std::pair<const QM::SyntaxParser::ISynRegion*, EPhpRegion>>& aRegions);

    std::array<const QM::SyntaxParser::ISynRegion*, kSlots> m_aRegions{};
    std::array<EPhpRegion, kSlots> m_aKinds{};
    SLook m_look{m_aRegions.data(), m_aKinds.data(), 0x9E3779B97F4A7C15ull};
    bool m_bApart = true;
};

inline bool TextEndsWith(std::wstring_view s, std::wstring_view sEnd)
{
    return s.size() >= sEnd.size() && s.substr(s.size() - sEnd.size()) == sEnd;
}

// A letter in lower case, as the process locale lowers it.
inline wchar_t LowerChar(wchar_t c)
{
    return static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(c)));
}

// The text in lower case, letter by letter (names, keywords and file names the parsers compare).
std::wstring Lower(std::wstring s);

// Whether s lowered ends with sLowerEnd (itself in lower case), read in place.
bool EndsWithLower(std::wstring_view s, std::wstring_view sLowerEnd);

// The "array" keyword as every Drupal array parser reads it: the keyword region's text without
// its leading blanks and tabs, in any letter case.
bool IsArrayKeyword(std::wstring_view sText);

} // namespace Drupal
