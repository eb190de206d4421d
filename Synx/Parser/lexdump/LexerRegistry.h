#pragma once
// The lexers the developer tool lexdump can run, by name. A language joins by
// adding one file to this folder that registers a maker of its language parser
// (and, when its parser lives in another library, that library to the tool's
// link line):
//
//   static const CLexerRegistration s_css("css", "CSS", [] { return new CCSSParser(false); });

#include <functional>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{
class CParserImpl;
}

namespace QM::SyntaxParser::LexDump
{

// A new language parser without background delivery; the front takes it.
using FMakeParser = std::function<CParserImpl*()>;

struct SLexer
{
    std::string m_sName;
    std::string m_sDescription;
    FMakeParser m_fnMake;
};

// Every registered lexer, sorted by name.
const std::vector<SLexer>& GetLexers();
// The lexer of that name; null when there is none.
const SLexer* FindLexer(const std::string& sName);

class CLexerRegistration
{
public:
    CLexerRegistration(std::string sName, std::string sDescription, FMakeParser fnMake);
};

} // namespace QM::SyntaxParser::LexDump
