// lexdump --lang yaml: the Strata plug-in's YAML lexer as its documents run it. Each region prints
// by its name (Yaml:Yaml MapKey, Yaml:Yaml Base, ...); Plugins/Strata/tests/yamldump runs it.

#include "tools/lexdump_yaml/YamlParser.h"
#include "Synx/Parser/lexdump/LexerRegistry.h"

namespace QM::SyntaxParser::LexDump
{

namespace
{

const CLexerRegistration s_yaml("yaml", "YAML files (the Strata plug-in)",
                                [] { return new Strata::Testing::CYamlParser; });

} // namespace

} // namespace QM::SyntaxParser::LexDump
