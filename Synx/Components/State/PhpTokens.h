#pragma once
// Comparers of the PHP rule tables: the style-sheet machines' ones, and the
// identifiers and fixed words PHP adds.

#include "Lib/SynxBase/States.h"
#include "Lib/SynxBase/TokenComparer.h"
#include "Lib/SynxBase/Tokens.h"
#include "Synx/Components/State/CSSFamilySystem.h"

namespace QM::SyntaxParser::PhpTokens
{

using StyleTokens::Any;
using StyleTokens::LineBreak;
using StyleTokens::Punct;
using StyleTokens::PunctNoSpace;

// Shared by every PHP machine (SharedComparer).
inline CTokenComparer* AnyIdent()
{
    return SharedComparer<CTokenComparer>(TokenIdent, L"");
}
inline CTokenComparer* AnyWord()
{
    return SharedComparer<CTokenComparer>(TokenWord, L"");
}
// A fixed word of the language, read as an identifier or as a plain word (exact case).
inline void AddWordEntry(CState* pState, const wchar_t* sz)
{
    pState->AddEnterToken(SharedComparer<CTokenComparer>(TokenIdent, sz));
    pState->AddEnterToken(SharedComparer<CTokenComparer>(TokenWord, sz));
}
// The same in any letter case.
inline void AddWordEntryNoCase(CState* pState, const wchar_t* sz)
{
    pState->AddEnterToken(SharedComparer<CTokenComparerNoCase>(TokenIdent, sz));
    pState->AddEnterToken(SharedComparer<CTokenComparerNoCase>(TokenWord, sz));
}

} // namespace QM::SyntaxParser::PhpTokens
