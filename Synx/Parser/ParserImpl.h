#pragma once
// The language parser: between the tokenizer and the rest of the system. It
// drives the states system with each token, receives each finished region from
// the region maker, stamps it with the lexer state that made it, hands it to the
// re-parse cache, and keeps the three lists of region consumers. Each language
// binds it by creating its states system over the parser's region maker.

#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Interface/SyntaxParser/IStatesSystem.h"
#include "Lib/SynxBase/Tokenizer.h"
#include "Synx/Parser/Cacher.h"

#include <memory>
#include <string_view>
#include <vector>

namespace QM::SyntaxParser
{

class CBaseSyntaxSystem;
class CRegionMaker;
class CSharedLexers;
class CState;
class CStatesSystemBase;
class ISynxDocument;

class CParserImpl : public IStateRegionHandler, public ITokenHandler
{
public:
    // bBackground: background consumers are served on the cache's worker thread
    // (fnPost queues its completion for the user-interface thread); else at once.
    explicit CParserImpl(bool bBackground, CCacher::FPost fnPost = {});
    // For a states system made outside (a plug-in lexer): the parser owns it.
    CParserImpl(CStatesSystemBase* pSystem, bool bBackground, CCacher::FPost fnPost = {});
    // A parser that keeps no lexer of its own: each run takes one of the language's shared
    // lexers and gives it back at its end. Asked for its region maker or states system, or given
    // a plug-in's system, it makes one its own for good.
    CParserImpl(std::shared_ptr<CSharedLexers> pLexers, bool bBackground, CCacher::FPost fnPost = {});
    ~CParserImpl() override;

    // IStateRegionHandler: the region maker's receiver.
    void Attach(std::shared_ptr<IReader> pReader) override;
    bool OnParseBegin(const SChangedRange&, std::shared_ptr<IReader>) override { return true; }
    void OnParseEnd() override {}
    void OnParseDone() override {}
    // Stores the region with the state that made it; always false (stopping goes
    // through the answer to HandleToken).
    bool OnRegion(const SStateRegion& region) override;
    std::wstring GetHandlerName() override { return L"CParserImpl"; }

    // ITokenHandler.
    bool HandleToken(CToken& token) override;
    void TakeTextRun(const QM::Base::CTextPoint& lead, const QM::Base::CTextPoint& end, int nChars) override;
    void OnEnd() override;
    void OnStop() override;
    // The tokenizer's loop over a forward reader's lines (see TokenLoop::TokenizeLines) with this
    // parser's handling of each token in place.
    void TokenizeLines(CBaseSyntaxSystem& classes, wchar_t& chNext, const std::vector<std::wstring_view>& aLines,
                       QM::Base::CTextPoint start);

    // A handler added twice is delivered to twice; removing takes the first entry.
    void AddLiveConsumer(IStateRegionHandler* pHandler);
    void AddEndConsumer(IStateRegionHandler* pHandler);
    void AddBackgroundConsumer(IStateRegionHandler* pHandler);
    bool ReplayCache(IStateRegionHandler* pHandler);
    void RemoveEndConsumer(IStateRegionHandler* pHandler);
    void RemoveLiveConsumer(IStateRegionHandler* pHandler);
    // Waits for a background delivery that may be using the handler.
    void RemoveBackgroundConsumer(IStateRegionHandler* pHandler);
    // The background consumers in the order they are served.
    const ConsumerList& GetBackgroundConsumers() const { return m_aBackground; }

    void PrepareFullParse(IReader& reader);
    void PrepareRangeParse(IReader& reader, const std::wstring& sText, const QM::Base::CTextPoint& from,
                           const QM::Base::CTextPoint& to, bool bInserted);
    void Refresh();
    // A run left by an exception: see CCacher::AbortRun.
    void AbortRun() noexcept;
    // Makes the tokenizer the states system's active object.
    void SetTokenizer(CTokenizer* pTokenizer);
    // An extra system (a plug-in lexer), which the parser then owns.
    void AddStatesSystem(CStatesSystemBase* pSystem);
    void SetDocument(const std::shared_ptr<ISynxDocument>& pDocument);
    void SetBackgroundDelivery(bool bBackground);
    // Rewinds the parser to what a new one without a worker is, for another text: no consumers,
    // no tokenizer, no reader, an empty cache (CParserImplPool). False for a parser that
    // cannot serve another text so: one with a worker or a plug-in's system, or whose cache is
    // in a run or an edit bracket.
    bool ResetForReuse();
    // The next full parses keep no region store (CCacher::SetParseOnce): for a text parsed once
    // and read no more. False, changing nothing, for a parser with a worker.
    bool ParseOnce();

    CRegionMaker* GetRegionMaker();
    CStatesSystemBase* GetStatesSystem();
    // Whether the parser runs on shared lexers (it has none of its own), and whether it holds
    // one now (a run is under way).
    bool RunsOnSharedLexers() const { return m_pLexers != nullptr; }
    bool HoldsSharedLexer() const { return m_pLexer != nullptr; }
    CCacher& GetCache() { return *m_pCache; }
    CState* GetCurrentState() const { return m_pCurrent; }

protected:
    // For the language bindings, which make their system over GetRegionMaker().
    void SetStatesSystem(CStatesSystemBase* pSystem);

private:
    void Start(CState* pState);
    // Whether the system's InterceptToken may act on the token in the state (its filter).
    bool MayIntercept(const CState& state, const CToken& token) const;
    // What the state takes as plain text, left out what the system may intercept there.
    const STextRun* TextRunOf(CState& state) const;
    // Counts tokens for the pause of a long run and the look at the stop flag.
    void CountTokens(int nTokens);
    // What HandleToken and TakeTextRun do, in line in the tokenizer's loop (TokenizeLines).
    [[gnu::always_inline]] bool Handle(CToken& token);
    [[gnu::always_inline]] void TakeRun(const QM::Base::CTextPoint& lead, const QM::Base::CTextPoint& end, int nChars);
    // Where the region maker hands the regions of the run under way: to this parser, or, in a
    // run of a parse made once, to the cache's list itself (CRegionMaker::KeepIn), with the live
    // consumers as they are now.
    void RouteRegions();
    // With shared lexers, before a run: takes one unless one is held. Answers whether the store
    // may name the states of another lexer than the one the run has (a run by range must then
    // be a full one).
    bool TakeLexer();
    // With shared lexers, at a run's end: the lexer goes back.
    void GiveLexer() noexcept;
    // Makes a lexer the parser's own for good, in place of the shared ones.
    void OwnLexer();

    std::unique_ptr<CCacher> m_pCache;
    std::unique_ptr<CStatesSystemBase> m_pSystem;
    std::unique_ptr<CRegionMaker> m_pRegionMaker;
    std::vector<std::unique_ptr<CStatesSystemBase>> m_aExtraSystems;
    ConsumerList m_aLive;
    ConsumerList m_aEnd;
    ConsumerList m_aBackground;
    CState* m_pCurrent = nullptr;
    CState* m_pPrevious = nullptr;
    QM::Base::CTextPoint m_ptLastEnd;
    bool m_bBackground;
    bool m_bContinue = true;
    // Whether the system asks to see each token first (InterceptsTokens).
    bool m_bIntercept = false;
    // Which tokens the system may intercept (GetInterceptFilter).
    CStatesSystemBase::SInterceptFilter m_intercept;
    CTokenizer* m_pTokenizer = nullptr;
    // Tokens since a pause of a long run (CParsePause) and the stop flag were last looked for.
    int m_nTokensUnpaused = 0;
    // The shared lexers, when the parser has none of its own; the one held for the run under
    // way (whose system and region maker are m_pSystem and m_pRegionMaker meanwhile); the one
    // whose states the store names.
    std::shared_ptr<CSharedLexers> m_pLexers;
    CParserImpl* m_pLexer = nullptr;
    const CParserImpl* m_pLastLexer = nullptr;
    // The store may name states of a lexer the parser no longer runs on.
    bool m_bStoreOfOtherLexer = false;
};

} // namespace QM::SyntaxParser
