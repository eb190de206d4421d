#include "Plugins/Raptorix/Components/Synx/VoltSemanticParser.h"

#include "Plugins/Raptorix/Components/Synx/parser/VoltStates.h"

namespace
{

QM::PluginKit::SGuestAreaKinds VoltAreaKinds(const SVoltRegionSet& regions)
{
    const SVoltRegions& r = regions.m_regions;
    return QM::PluginKit::SGuestAreaKinds{r.m_pStart, r.m_pEnd, r.m_pArea, 2, &regions};
}

} // namespace

CVoltSemanticParser::CVoltSemanticParser(const SVoltRegionSet& regions)
    : CGuestCodeAreaParser(L"Volt", L"CVoltSemanticParser", VoltAreaKinds(regions))
{
}

CVoltHighlightHandler::CVoltHighlightHandler(QM::SyntaxParser::ISynxDocument* pDocument,
                                             QM::SDK::IApplication* pApp)
    : CGuestHighlightHandler(pDocument, pApp, L"Volt")
{
}
