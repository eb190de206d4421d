#include "Lib/pluginkit/template/GuestRegionSet.h"

namespace QM::PluginKit
{

CGuestRegionSet::CGuestRegionSet(std::initializer_list<SGuestRegionDesc> slots)
{
    m_aRegions.reserve(slots.size());
    for (const SGuestRegionDesc& slot : slots)
    {
        const QM::SDK::SPrefColor color{slot.bOpaqueBack ? 0 : QM::SDK::PrefColorBackTransparent, slot.crBack,
                                        slot.crFore};
        auto* pRegion = new QM::SyntaxParser::CSynRegion(slot.szName, color, nullptr, -1);
        pRegion->SetFontStyle(slot.nStyle);
        m_aRegions.push_back(pRegion);
    }
}

CGuestRegionSet::~CGuestRegionSet()
{
    for (QM::SyntaxParser::CSynRegion* pRegion : m_aRegions)
        if (pRegion && pRegion->m_nValid == 10)
            delete pRegion;
    m_aRegions.clear();
    m_nValid = 100;
}

} // namespace QM::PluginKit
