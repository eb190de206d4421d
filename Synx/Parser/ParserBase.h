#pragma once
// The "IParser" component of a parser document: a thin front that owns the
// document's reader, the tokenizer with its token classes, and the language
// parser; it runs full parses, range re-parses after edits, and edit brackets.

#include "Interface/SyntaxParser/IParser.h"
#include "Lib/SynxBase/Tokenizer.h"
#include "Lib/SynxBase/Tokens.h"
#include "Synx/Parser/Cacher.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace QM::SyntaxParser
{

class CParserImpl;
class CParserImplPool;

// What the tokenizer and the states systems ask of the front.
class IParserHandler
{
public:
    virtual std::shared_ptr<IReader> GetReader() = 0;
    // The language parser; null when there is none.
    virtual ITokenHandler* GetTokenHandler() = 0;
    virtual bool ReplayCache(IStateRegionHandler* pConsumer) = 0;
    // Inside an edit bracket (an undo or redo step): the live consumers had one begin for all
    // of the step's edits, and get their end when it closes.
    virtual bool IsChanging() = 0;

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
    // The loop over the lines of a forward reader, from start (a character):
    // no call per character. The lines stay unchanged while lexing runs.
    void TokenizeLines(const std::vector<std::wstring_view>& aLines, QM::Base::CTextPoint start,
                       ITokenHandler& handler);

    IParserHandler* m_pSource;
    CBaseSyntaxSystem m_classes;
};

class CParserBase : public IParser, public IParserHandler
{
public:
    // Takes the language parser (CAccessViolation when it is not alive).
    CParserBase(std::shared_ptr<IReader> pReader, CParserImpl* pImpl);
    // Takes the language parser from the pool, which gets it back when this parser ends or
    // lets go of it (what the pool's maker throws passes on).
    CParserBase(std::shared_ptr<IReader> pReader, std::shared_ptr<CParserImplPool> pPool);
    ~CParserBase() override;
    CParserBase(const CParserBase&) = delete;
    CParserBase& operator=(const CParserBase&) = delete;

    // IParser. Errors of the lexer (an unexpected character, a states error, a
    // consumer's exception) pass to the caller; the live consumers still get
    // the end of the run, and the next range re-parse is a full parse.
    void Parse(bool bFull) override;
    void BeginChange() override;
    void ParseRange(const std::wstring& sText, const QM::Base::CTextPoint& from,
                    const QM::Base::CTextPoint& to, bool bInserted) override;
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
    void StopBackground() override;
    bool IsBackgroundPending() override;
    void SetStopFlag(const std::atomic<bool>* pStop) override;
    bool DeliverCachedTo(IStateRegionHandler& consumer) override;

    // IParserHandler.
    ITokenHandler* GetTokenHandler() override;
    bool ReplayCache(IStateRegionHandler* pConsumer) override;
    bool IsChanging() override;

    // How the parser document wires its parser (with background delivery):
    //   parser.SetDocument(pThis);                 // weak: a closed document gets no worker
    //   parser.SetPoster(Win::RunOnUIThread);      // the worker queues its completion there
    //   parser.SetOnParsed([](ISynxDocument* p) { /* tell p's listeners */ });
    // The completion runs on the user-interface thread: it joins the finished
    // worker, calls the hook for a document still open (never for a stopped
    // run), and runs again when a run was refused while the worker was busy.
    // Without a poster, a finished worker is only collected by the next run.
    void SetDocument(const std::shared_ptr<ISynxDocument>& pDocument);
    void SetPoster(CCacher::FPost fnPost);
    // Where the worker runs that edits ask for start (see CCacher::SetStartScheduler).
    void SetStartScheduler(CCacher::FSchedule fnSchedule);
    // When a large text's rerun waits for a pause in the edits (see CCacher::SetRerunPause).
    void SetRerunPause(int nFromLines, unsigned nQuietMs, CCacher::FScheduleIn fnScheduleIn);
    void SetOnParsed(CCacher::FParsed fnParsed);
    // Null once the parser has let go of it.
    CParserImpl* GetImpl() { return m_pImpl.get(); }
    // Lets go of the language parser (back to its pool, or deleted without one) and with it of
    // the regions of the last parse, for a text that is parsed once and read no more (a file
    // parsed for the code model): the parser then parses nothing, has no regions and no
    // consumers, and answers as one without a language parser.
    void ReleaseImpl();
    // Its full parses keep the regions only for their own consumers, not in a store for the
    // re-parses of edits, for a text that is parsed once and then let go of (ReleaseImpl):
    // the consumers hear the same. False for a parser with a worker, which keeps its store.
    bool ParseOnce();
    // Its full parses hand the regions to the background consumers beside the lexer (see
    // CCacher::SetBackgroundBesideLexer), for a parser without a worker.
    void SetBackgroundBesideLexer(bool bBeside);

private:
    // Prepares with the language parser, then lexes; an exception ends the run first.
    template <class FPrepare> void Run(FPrepare&& fnPrepare);

    std::shared_ptr<IReader> m_pReader;
    CBaseSyntaxTokenizer m_tokenizer{this};
    std::unique_ptr<CParserImpl> m_pImpl;
    std::shared_ptr<CParserImplPool> m_pPool;
};

} // namespace QM::SyntaxParser
