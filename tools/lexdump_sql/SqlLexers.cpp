// lexdump --lang sql: the MySQL plug-in's SQL lexer as its documents run it, with the keywords of
// the program's Plugins/MySQLData/sqlkw.xml. Each region prints by its role's key (SQL:Keyword,
// SQL:Base, SQL:Separator, SQL:StringOpen, ...): records that share a colour name stay apart.

#include "Synx/Parser/lexdump/LexerRegistry.h"
#include "tools/lexdump_sql/SqlParser.h"

namespace QM::SyntaxParser::LexDump
{

namespace
{

const CLexerRegistration s_sql("sql", "SQL scripts and dumps (the MySQL plug-in)",
                               [] { return new DbDesk::Tools::CSqlParser; });

} // namespace

} // namespace QM::SyntaxParser::LexDump
