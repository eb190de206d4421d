#pragma once
// The highlight regions of a template language: one set for the whole run, shared by every
// document of the language. The regions are made in the descriptor's order, one object per
// slot even where slots share a name (the lexer and the bracket and code-area parsers tell
// them apart by identity), and go with the set.

#include "Lib/SynxBase/SynRegion.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace QM::PluginKit
{

// One slot: the full name ("Language:Name", also the colour key), the style word handed to
// the editor's font-and-colour buffer, and the colours as 0x00BBGGRR. A lexer region's
// background shows the scheme's (transparent) unless bOpaqueBack.
struct SGuestRegionDesc
{
    const wchar_t* szName;
    int nStyle;
    Win::COLORREF crBack;
    Win::COLORREF crFore;
    bool bOpaqueBack = false;
};

class CGuestRegionSet
{
public:
    explicit CGuestRegionSet(std::initializer_list<SGuestRegionDesc> slots);
    CGuestRegionSet(const CGuestRegionSet&) = delete;
    CGuestRegionSet& operator=(const CGuestRegionSet&) = delete;
    // Destroys every region that is still alive; the validity word becomes 100.
    virtual ~CGuestRegionSet();

    // The regions in slot order.
    const std::vector<QM::SyntaxParser::CSynRegion*>& GetAll() const { return m_aRegions; }
    QM::SyntaxParser::CSynRegion* At(std::size_t nSlot) const { return m_aRegions.at(nSlot); }
    std::size_t GetCount() const { return m_aRegions.size(); }

    int m_nValid = 10;

private:
    std::vector<QM::SyntaxParser::CSynRegion*> m_aRegions;
};

} // namespace QM::PluginKit
