#pragma once
// The tokenizer as the states systems see it: the "active object" through which
// a state arms an identifier class for the next token.

#include <memory>

namespace QM::SyntaxParser
{

class CBaseTokens;
class CToken;
class IReader;
class ITokenHandler;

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

protected:
    virtual ~ITokenHandler() = default;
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
