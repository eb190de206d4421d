#pragma once
// The names a parser document's parts look each other up by, made once for the process: a name
// built from its letters at each look-up is a heap block, for each of a project's thousands of
// files.

#include <string>

namespace QM::SyntaxParser
{

inline const std::wstring& ReaderPartName()
{
    static const std::wstring sName = L"IReader";
    return sName;
}

inline const std::wstring& ParserPartName()
{
    static const std::wstring sName = L"IParser";
    return sName;
}

inline const std::wstring& SemanticPartName()
{
    static const std::wstring sName = L"ISemanticParserBase";
    return sName;
}

} // namespace QM::SyntaxParser
