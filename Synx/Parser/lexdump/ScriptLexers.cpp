// JavaScript, as the parser document will run it.

#include "Synx/Components/State/JSStatesSystem.h"
#include "Synx/Parser/lexdump/DumpParser.h"
#include "Synx/Parser/lexdump/LexerRegistry.h"

namespace QM::SyntaxParser::LexDump
{

namespace
{

const CLexerRegistration s_js("js", "JavaScript", [] { return new TDumpParser<CJSStatesSystem>; });

} // namespace

} // namespace QM::SyntaxParser::LexDump
