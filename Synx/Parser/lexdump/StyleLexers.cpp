// The style-sheet languages, as the parser document will run them.

#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/State/CSSStatesSystem.h"
#include "Synx/Components/State/LESSStatesSystem.h"
#include "Synx/Components/State/SCSSStatesSystem.h"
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

template <class TSystem> class TStyleParser : public CParserImpl
{
public:
    TStyleParser() : CParserImpl(false) { SetStatesSystem(new TSystem(&Regions(), GetRegionMaker())); }
};

const CLexerRegistration s_css("css", "CSS style sheets", [] { return new TStyleParser<CCSSStatesSystem>; });
const CLexerRegistration s_less("less", "LESS style sheets",
                                [] { return new TStyleParser<CLESSStatesSystem>; });
const CLexerRegistration s_scss("scss", "SCSS style sheets",
                                [] { return new TStyleParser<CSCSSStatesSystem>; });

} // namespace

} // namespace QM::SyntaxParser::LexDump
