// CSS, as the parser document will run it for a style sheet.

#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/State/CSSStatesSystem.h"
#include "Synx/Parser/ParserImpl.h"
#include "Synx/Parser/lexdump/LexerRegistry.h"

namespace QM::SyntaxParser::LexDump
{

namespace
{

CDefRegions& Regions()
{
    static CDefRegions s_regions;
    return s_regions;
}

class CCSSParser : public CParserImpl
{
public:
    CCSSParser() : CParserImpl(false) { SetStatesSystem(new CCSSStatesSystem(&Regions(), GetRegionMaker())); }
};

const CLexerRegistration s_css("css", "CSS style sheets", [] { return new CCSSParser; });

} // namespace

} // namespace QM::SyntaxParser::LexDump
