#pragma once
// The tokenizer as the states systems see it: the "active object" through which
// a state arms an identifier class for the next token.

#include "Lib/SynxBase/CharClass.h"
#include "Lib/buffer/TextPoint.h"

#include <cstdint>
#include <memory>

namespace QM::SyntaxParser
{

class CBaseTokens;
class CToken;
class IReader;
class ITokenHandler;

// The characters that begin the tokens a state takes as plain text: tokens it only adds to its
// pending text, staying as it is (a comment's words, a string's). Closed under the token
// classes: every character a token begun with one of them may go on with is one of them too,
// so a stretch of them is whole tokens, and the tokenizer may hand the stretch over at once.
struct STextRun
{
    // A bit per ASCII character.
    std::uint64_t aAscii[2] = {};
    // Letters and digits outside ASCII (as the classes tell them) are text too.
    bool bOtherNames = false;

    bool Has(wchar_t ch) const
    {
        if (ch >= 0 && ch < 0x80)
            return (aAscii[static_cast<unsigned>(ch) >> 6] >> (static_cast<unsigned>(ch) & 63)) & 1;
        return bOtherNames && Chars::IsAlnum(ch);
    }
};

// What the tokenizer hands its tokens to: the language parser.
class ITokenHandler
{
public:
    // One token (valid only during the call); false stops the scan.
    virtual bool HandleToken(CToken& token) = 0;
    // The end of the text was reached.
    virtual void OnEnd() = 0;
    // The scan stopped because HandleToken answered false.
    virtual void OnStop() = 0;
    // After HandleToken: what the state the token led to takes as plain text (null when it
    // takes nothing so now). The tokenizer may then hand a stretch of such characters to
    // TakeTextRun instead of as tokens.
    const STextRun* GetTextRun() const { return m_pTextRun; }
    // The tokens from lead (where the first one's whitespace began) to end, every one of them
    // plain text of the current state: what handing each to HandleToken would have done. The
    // token classes have served them (an identifier class armed before them served the first).
    // nChars: how many characters they hold.
    virtual void TakeTextRun(const QM::Base::CTextPoint& lead, const QM::Base::CTextPoint& end, int nChars) {}

protected:
    virtual ~ITokenHandler() = default;

    const STextRun* m_pTextRun = nullptr;
};

class CTokenizer
{
public:
    virtual std::shared_ptr<IReader> GetReader() = 0;
    virtual ITokenHandler* GetTokenHandler() = 0;
    // The class set, the same one for the tokenizer's life; may be null.
    virtual CBaseTokens* GetSyntaxSystem() = 0;
    // The scanning loop over the whole reader.
    virtual void Tokenize() = 0;
    virtual ~CTokenizer() { m_nValid = 100; }
    // The character just after the token being handled: what a state may look at
    // before deciding on the token. 0 at the end of the text, or when the tokenizer
    // does not tell.
    wchar_t GetNextChar() const { return m_chNext; }

    int m_nValid = 10;

protected:
    wchar_t m_chNext = 0;
};

} // namespace QM::SyntaxParser
