// XML, as the parser document will run it.

#include "Synx/Components/State/XmlStatesSystem.h"
#include "Synx/Parser/lexdump/DumpParser.h"
#include "Synx/Parser/lexdump/LexerRegistry.h"

namespace QM::SyntaxParser::LexDump
{

namespace
{

const CLexerRegistration s_xml("xml", "XML", [] { return new TDumpParser<CXmlStatesSystem>(false); });

} // namespace

} // namespace QM::SyntaxParser::LexDump
