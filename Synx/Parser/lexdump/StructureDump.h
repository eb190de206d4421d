#pragma once
// lexdump --semantic and --brackets: a language document made the way the program makes one
// for a text no view shows (the parser-document manager's CreateLanguageDocument, whose
// factories add the semantic and bracket parsers), parsed whole, and its stored semantic or
// bracket tree printed.

#include <ostream>
#include <string>

namespace QM::SyntaxParser::LexDump
{

// Prints the tree of the language ("PHP", "HTML", "XML", "CSS", "LESS", "SCSS", "JS") made of the
// text; 1 with a message on errs when there is no such language.
int DumpStructures(int& argc, char** argv, const std::wstring& sLanguage, const std::wstring& sText, bool bBrackets,
                   std::ostream& out, std::ostream& errs);

} // namespace QM::SyntaxParser::LexDump
