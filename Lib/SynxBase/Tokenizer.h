#pragma once
// The tokenizer as the states systems see it: the "active object" through which
// a state arms an identifier class for the next token.

#include <memory>

namespace QM::SyntaxParser
{

class CBaseTokens;
class IReader;
class ITokenHandler;

class CTokenizer
{
public:
    virtual std::shared_ptr<IReader> GetReader() = 0;
    virtual ITokenHandler* GetTokenHandler() = 0;
    // The class set; may be null.
    virtual CBaseTokens* GetSyntaxSystem() = 0;
    // The scanning loop over the whole reader.
    virtual void Tokenize() = 0;
    virtual ~CTokenizer() { m_nValid = 100; }

    int m_nValid = 10;
};

} // namespace QM::SyntaxParser
