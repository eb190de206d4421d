#pragma once
// The token tests of the markup lexer's rule tables (used by its .cpp files only).

#include "Lib/SynxBase/States.h"
#include "Lib/SynxBase/TokenComparer.h"
#include "Lib/SynxBase/Tokens.h"
#include "Synx/Components/State/CSSFamilySystem.h"

namespace QM::SyntaxParser::XmlTokens
{

using StyleTokens::Any;
using StyleTokens::LineBreak;
using StyleTokens::Punct;
using StyleTokens::PunctNoSpace;
using StyleTokens::Word;

// Shared by every markup machine (SharedComparer).
inline CTokenComparer* XmlName()
{
    return SharedComparer<CTokenComparer>(TokenXmlName, L"");
}

// A tag or attribute name arrives as an XML name or, when no state armed that
// class, as a word.
inline void AddNameEntries(CState* pState)
{
    pState->AddEnterToken(XmlName());
    pState->AddEnterToken(Word());
}

// One name in any letter case, as a word or an XML name.
inline void AddNameEntry(CState* pState, const wchar_t* szName)
{
    pState->AddEnterToken(SharedComparer<CTokenComparerNoCase>(TokenWord, szName));
    pState->AddEnterToken(SharedComparer<CTokenComparerNoCase>(TokenXmlName, szName));
}

inline void AddQuoteEntries(CState* pState)
{
    pState->AddEnterToken(Punct(L"'"));
    pState->AddEnterToken(Punct(L"\""));
}

} // namespace QM::SyntaxParser::XmlTokens
