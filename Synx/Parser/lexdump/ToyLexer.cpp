// The toy language of the lexer tests, so the tool can be tried before any
// language lexer exists and its own test has a lexer to run.

#include "Lib/SynxBase/tests/ToySystem.h"
#include "Synx/Parser/ParserImpl.h"
#include "Synx/Parser/lexdump/LexerRegistry.h"

namespace QM::SyntaxParser::LexDump
{

namespace
{

class CToyParser : public CParserImpl
{
public:
    CToyParser() : CParserImpl(false) { SetStatesSystem(new Testing::CToySystem(GetRegionMaker())); }
};

const CLexerRegistration s_toy("toy", "the toy language of the lexer tests", [] { return new CToyParser; });

} // namespace

} // namespace QM::SyntaxParser::LexDump
