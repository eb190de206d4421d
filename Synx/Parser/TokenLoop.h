#pragma once
// The tokenizer's loop over the lines of a forward reader, for any token handler. The language
// parser runs it with its own handling of each token written in (CParserImpl::TokenizeLines):
// every token of every text goes through it, and a call through the handler's interface for
// each, with its own entry and exit, cost about as much as the loop's own work on the token.

#include "Lib/SynxBase/Tokenizer.h"
#include "Lib/SynxBase/Tokens.h"
#include "Lib/buffer/TextPoint.h"

#include <string_view>
#include <vector>

namespace QM::SyntaxParser::TokenLoop
{

// Where a run of plain text that begins at p ends within its line (p when there is none to
// take): at the first character the run does not take, less the blanks before it, which
// lead the next token. A run that reaches the line's end stops before its LF, which a line
// break of the next line may go on; the text's last line is left to the tokens.
inline const wchar_t* TextRunEnd(const STextRun& run, const wchar_t* p, const wchar_t* pEnd)
{
    const wchar_t* q = p;
    while (q != pEnd && run.Has(*q))
        ++q;
    if (q == pEnd)
    {
        if (q == p || q[-1] != L'\n')
            return p;
        --q;
    }
    while (q != p && (q[-1] == L' ' || q[-1] == L'\t' || q[-1] == L'\n'))
        --q;
    return q;
}

// From start (a character) to the end of the lines or until the handler stops: whitespace is
// folded into the lead position of the token after it, every other token handed on. chNext is
// the tokenizer's look at the character after the token being handled. The lines stay
// unchanged while lexing runs.
template <class THandler>
void TokenizeLines(CBaseSyntaxSystem& classes, wchar_t& chNext, const std::vector<std::wstring_view>& aLines,
                   QM::Base::CTextPoint start, THandler& handler)
{
    // Walking the lines as the reader would: on from the last character of a line to the next
    // line, up to the last line or an empty one.
    int y = start.y;
    const int nLast = static_cast<int>(aLines.size()) - 1;
    const wchar_t* pLine = aLines[y].data();
    const wchar_t* pEnd = pLine + aLines[y].size();
    const wchar_t* p = pLine + start.x;
    CToken* pToken = classes.StartTokenAt(start.x, y, p, start.x, y);
    ++p;
    for (;;)
    {
        if (!pToken->IsOneCharacter())
            p = pToken->Extend(p, pEnd);
        if (p == pEnd)
        {
            if (y == nLast || aLines[y + 1].empty())
            {
                // Whatever it is, even a run of blanks at the very end.
                chNext = 0;
                handler.HandleToken(*pToken);
                handler.OnEnd();
                return;
            }
            ++y;
            pLine = aLines[y].data();
            pEnd = pLine + aLines[y].size();
            p = pLine;
            continue;
        }
        int x = static_cast<int>(p - pLine);
        // Whitespace is not handed on: the next token starts where it did. (One call
        // of StartTokenAt, which the compiler then puts in place.)
        QM::Base::CTextPoint lead(x, y);
        if (pToken->GetType() == TokenSpace)
            lead = pToken->GetStartPos();
        else
        {
            chNext = *p;
            if (!handler.HandleToken(*pToken))
            {
                handler.OnStop();
                return;
            }
            // A comment's or a string's words go over at once, as one stretch of text.
            if (const STextRun* pRun = handler.GetTextRun())
                if (const wchar_t* q = TextRunEnd(*pRun, p, pEnd); q != p)
                {
                    const int xEnd = static_cast<int>(q - pLine);
                    classes.IdentServed();
                    handler.TakeTextRun(lead, QM::Base::CTextPoint(xEnd, y), static_cast<int>(q - p));
                    p = q;
                    x = xEnd;
                    lead = QM::Base::CTextPoint(x, y);
                }
            // Blanks (the indentation of nearly every line, the gaps between words) only lead
            // the token after them: passed over here, not started as a token of their own. A
            // run that goes on to the end of the text's last line is a token as before.
            if (const wchar_t* q = classes.SkipBlanks(p, pEnd); q != p && q != pEnd)
            {
                p = q;
                x = static_cast<int>(p - pLine);
            }
        }
        pToken = classes.StartTokenAt(lead.x, lead.y, p, x, y);
        ++p;
    }
}

} // namespace QM::SyntaxParser::TokenLoop
