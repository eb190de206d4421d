// The style-sheet languages, as the parser document will run them.

#include "Synx/Components/State/CSSStatesSystem.h"
#include "Synx/Components/State/LESSStatesSystem.h"
#include "Synx/Components/State/SCSSStatesSystem.h"
#include "Synx/Parser/lexdump/DumpParser.h"
#include "Synx/Parser/lexdump/LexerRegistry.h"

namespace QM::SyntaxParser::LexDump
{

CDefRegions& DumpRegions()
{
    static CDefRegions s_regions;
    return s_regions;
}

namespace
{

const CLexerRegistration s_css("css", "CSS style sheets", [] { return new TDumpParser<CCSSStatesSystem>; });
const CLexerRegistration s_less("less", "LESS style sheets",
                                [] { return new TDumpParser<CLESSStatesSystem>; });
const CLexerRegistration s_scss("scss", "SCSS style sheets",
                                [] { return new TDumpParser<CSCSSStatesSystem>; });

} // namespace

} // namespace QM::SyntaxParser::LexDump
