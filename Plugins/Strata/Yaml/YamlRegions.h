#pragma once
// The ten highlight regions of YAML text, one set for the whole run that every YAML document
// shares: a colour changed on the preferences' colour page recolours every open YAML document at
// once. Regions that share a name (the three base regions, the four bracket regions) are distinct
// objects that share one colour and one font preference.

#include "Lib/SynxBase/SynRegion.h"

#include <array>
#include <string>
#include <vector>

namespace Strata
{

// The regions by their number in the YAML lexer (1 to 10).
enum EYamlRegion : int
{
    YamlMapKey = 1,
    YamlBase = 2,
    YamlSeparator = 3, // a comma between flow items (base colour)
    YamlSequence = 4,
    YamlItemDash = 5, // the "-" of a block list item (base colour)
    YamlOpenBrace = 6,
    YamlCloseBracket = 7,
    YamlOpenBracket = 8,
    YamlSpareBracket = 9, // never made by the lexer; keeps the bracket colour's fourth place
    YamlComment = 10,
};
inline constexpr int kYamlRegionCount = 10;

// Makes the ten regions in their order and appends them to the set's list.
class CYamlRegions
{
public:
    explicit CYamlRegions(std::vector<QM::SyntaxParser::CSynRegion*>& aList);
    // Deletes the regions once: a second destruction finds the word changed and deletes nothing.
    ~CYamlRegions();
    CYamlRegions(const CYamlRegions&) = delete;
    CYamlRegions& operator=(const CYamlRegions&) = delete;

    int m_nValid = 10;
    std::array<QM::SyntaxParser::CSynRegion*, kYamlRegionCount> m_aRegions{};
};

class CYamlRegionSet
{
public:
    CYamlRegionSet() : m_regions(m_aRegions) {}
    ~CYamlRegionSet() { m_nValid = 100; }
    CYamlRegionSet(const CYamlRegionSet&) = delete;
    CYamlRegionSet& operator=(const CYamlRegionSet&) = delete;

    // In their order: the order in which the preferences are made and the colours applied.
    const std::vector<QM::SyntaxParser::CSynRegion*>& GetRegions() const { return m_aRegions; }
    // Region n (1 to 10).
    QM::SyntaxParser::CSynRegion* Region(int n) const { return m_aRegions.at(std::size_t(n - 1)); }

    int m_nValid = 10;

private:
    std::wstring m_sName;
    std::vector<QM::SyntaxParser::CSynRegion*> m_aRegions;
    CYamlRegions m_regions;
};

} // namespace Strata
