#pragma once
// The "IParser" component of a parser document: a thin front that owns the
// document's reader, the tokenizer with its token classes, and the language
// parser; it runs full parses, range re-parses after edits, and edit brackets.

#include "Interface/SyntaxParser/IParser.h"
#include "Lib/SynxBase/Tokenizer.h"
#include "Lib/SynxBase/Tokens.h"

#include <memory>

namespace QM::SyntaxParser
{

class CParserImpl;

// What the tokenizer and the states systems ask of the front.
class IParserHandler
{
public:
    virtual std::shared_ptr<IReader> GetReader() = 0;
    // The language parser; null when there is none.
    virtual ITokenHandler* GetTokenHandler() = 0;
    virtual bool ReplayCache(IStateRegionHandler* pConsumer) = 0;

protected:
    virtual ~IParserHandler() = default;
};

// The scanning loop: characters into tokens, whitespace folded into the lead
// position of the token after it, every other token handed on.
class CBaseSyntaxTokenizer : public CTokenizer
{
public:
    explicit CBaseSyntaxTokenizer(IParserHandler* pSource) : m_pSource(pSource) {}

    std::shared_ptr<IReader> GetReader() override { return m_pSource->GetReader(); }
    ITokenHandler* GetTokenHandler() override { return m_pSource->GetTokenHandler(); }
    CBaseTokens* GetSyntaxSystem() override { return &m_classes; }
    // CBaseTokens::CUnexpectedChar when no class takes a character.
    void Tokenize() override;

private:
    IParserHandler* m_pSource;
    CBaseSyntaxSystem m_classes;
};

class CParserBase : public IParser, public IParserHandler
{
public:
    // Takes the language parser (CAccessViolation when it is not alive).
    CParserBase(std::shared_ptr<IReader> pReader, CParserImpl* pImpl);
    ~CParserBase() override;
    CParserBase(const CParserBase&) = delete;
    CParserBase& operator=(const CParserBase&) = delete;

    // IParser. Errors of the lexer (an unexpected character, a states error) pass to the caller.
    void Parse(bool bFull) override;
    void BeginChange() override;
    void ParseRange(const std::wstring& sText, const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to,
                    bool bInserted) override;
    void EndChange() override;
    void AddEndConsumer(IStateRegionHandler* pHandler) override;
    void AddLiveConsumer(IStateRegionHandler* pHandler) override;
    void AddBackgroundConsumer(IStateRegionHandler* pHandler) override;
    void RemoveLiveConsumer(IStateRegionHandler* pHandler) override;
    void RemoveEndConsumer(IStateRegionHandler* pHandler) override;
    void AddStatesSystem(CStatesSystemBase* pSystem) override;
    CRegionMaker* GetRegionMaker() override;
    void SetBackgroundDelivery(bool bBackground) override;
    std::shared_ptr<IReader> GetReader() override { return m_pReader; }
    void RemoveBackgroundConsumer(IStateRegionHandler* pHandler) override;

    // IParserHandler.
    ITokenHandler* GetTokenHandler() override;
    bool ReplayCache(IStateRegionHandler* pConsumer) override;

    // The cache keeps a weak reference to the parser document.
    void SetDocument(const std::shared_ptr<ISynxDocument>& pDocument);
    CParserImpl* GetImpl() { return m_pImpl.get(); }

private:
    std::shared_ptr<IReader> m_pReader;
    CBaseSyntaxTokenizer m_tokenizer{this};
    std::unique_ptr<CParserImpl> m_pImpl;
};

} // namespace QM::SyntaxParser
