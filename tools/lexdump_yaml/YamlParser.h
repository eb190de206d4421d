#pragma once
// The Strata plug-in's YAML lexer in a language parser without a worker, as the base parser
// constructor builds one around a plug-in's states system: for yamldump, the bench and the lexer
// tests, which drive the parser library's parser directly.

#include "Plugins/Strata/Yaml/YamlRegions.h"
#include "Plugins/Strata/Yaml/YamlStates.h"
#include "Synx/Parser/ParserImpl.h"

namespace Strata::Testing
{

// The ten regions the tools' lexers share.
inline CYamlRegionSet& YamlRegions()
{
    static CYamlRegionSet s_regions;
    return s_regions;
}

class CYamlParser : public QM::SyntaxParser::CParserImpl
{
public:
    CYamlParser() : CYamlParser(new CYamlStatesSystem(&YamlRegions(), nullptr)) {}
    CYamlStatesSystem* m_pYaml;

private:
    explicit CYamlParser(CYamlStatesSystem* pSystem) : CParserImpl(pSystem, false), m_pYaml(pSystem)
    {
        pSystem->SetRegionMaker(GetRegionMaker());
    }
};

// The region's number (1 to 10) in the shared set; 0 for another region.
inline int RegionNumber(const QM::SyntaxParser::ISynRegion* pRegion)
{
    const auto& aRegions = YamlRegions().GetRegions();
    for (std::size_t i = 0; i < aRegions.size(); ++i)
        if (aRegions[i] == pRegion)
            return int(i) + 1;
    return 0;
}

} // namespace Strata::Testing
