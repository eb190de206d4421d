// XML, HTML and PHP documents, as the parser document will run them.

#include "Synx/Components/State/HtmlStatesSystem.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Components/State/XmlStatesSystem.h"
#include "Synx/Parser/lexdump/DumpParser.h"
#include "Synx/Parser/lexdump/LexerRegistry.h"

namespace QM::SyntaxParser::LexDump
{

namespace
{

const CLexerRegistration s_html("html", "HTML with its scripts and styles",
                                [] { return new TDumpParser<CHtmlStatesSystem>; });
const CLexerRegistration s_php("php", "PHP documents: markup with PHP, JavaScript and CSS",
                               [] { return new CXmlPhpParser(&DumpRegions(), false); });
const CLexerRegistration s_xml("xml", "XML", [] { return new TDumpParser<CXmlStatesSystem>(false); });

} // namespace

} // namespace QM::SyntaxParser::LexDump
