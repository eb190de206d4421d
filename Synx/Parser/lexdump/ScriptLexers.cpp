// JavaScript, as the parser document will run it.

#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/State/JSStatesSystem.h"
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

class CJSParserForDump : public CParserImpl
{
public:
    CJSParserForDump() : CParserImpl(false)
    {
        SetStatesSystem(new CJSStatesSystem(&Regions(), GetRegionMaker()));
    }
};

const CLexerRegistration s_js("js", "JavaScript", [] { return new CJSParserForDump; });

} // namespace

} // namespace QM::SyntaxParser::LexDump
