#include "Synx/Parser/ParserImpl.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/IStatesSystem.h"
#include "Lib/SynxBase/ParsePause.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/States.h"
#include "Lib/SynxBase/Tokens.h"
#include "Synx/Parser/ParserImplPool.h"
#include "Synx/Parser/TokenLoop.h"

#include <algorithm>
#include <utility>

namespace QM::SyntaxParser
{

namespace
{

void RemoveFirst(ConsumerList& list, IStateRegionHandler* pHandler)
{
    const auto it = std::find(list.begin(), list.end(), pHandler);
    if (it != list.end())
        list.erase(it);
}

} // namespace

CParserImpl::CParserImpl(bool bBackground, CCacher::FPost fnPost)
    : m_pCache(bBackground ? std::make_unique<CCacher>(std::move(fnPost))
                           : std::make_unique<CNonThreadCacher>()),
      m_pRegionMaker(std::make_unique<CRegionMaker>(this)), m_bBackground(bBackground)
{
    m_pCache->SetLists(nullptr, &m_aLive, &m_aEnd, &m_aBackground);
}

CParserImpl::CParserImpl(CStatesSystemBase* pSystem, bool bBackground, CCacher::FPost fnPost)
    : CParserImpl(bBackground, std::move(fnPost))
{
    SetStatesSystem(pSystem);
}

CParserImpl::CParserImpl(std::shared_ptr<CSharedLexers> pLexers, bool bBackground, CCacher::FPost fnPost)
    : m_pCache(bBackground ? std::make_unique<CCacher>(std::move(fnPost))
                           : std::make_unique<CNonThreadCacher>()),
      m_bBackground(bBackground), m_pLexers(std::move(pLexers))
{
    if (!m_pLexers)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    m_pCache->SetLists(nullptr, &m_aLive, &m_aEnd, &m_aBackground);
}

CParserImpl::~CParserImpl()
{
    // A lexer still held (a run left without its end) is the pool's, not this parser's.
    GiveLexer();
    // The worker is joined before anything it might reach goes.
    m_pCache.reset();
    m_pSystem.reset();
    m_pRegionMaker.reset();
    m_aExtraSystems.clear();
}

void CParserImpl::SetStatesSystem(CStatesSystemBase* pSystem)
{
    if (!pSystem || pSystem->m_nValid != 10)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    m_pSystem.reset(pSystem);
    m_bIntercept = pSystem->InterceptsTokens();
    m_intercept = pSystem->GetInterceptFilter();
    m_pCache->SetLists(pSystem, &m_aLive, &m_aEnd, &m_aBackground);
    if (m_pTokenizer)
        pSystem->SetActiveObject(m_pTokenizer);
}

void CParserImpl::Attach(std::shared_ptr<IReader> pReader)
{
    m_pCache->Attach(std::move(pReader));
}

bool CParserImpl::OnRegion(const SStateRegion& region)
{
    // A region that ends with the token being processed belongs to the state
    // processing it; one that ended earlier, to the state before.
    CState* pState = region.m_ptEnd == m_ptLastEnd ? m_pCurrent : m_pPrevious;
    m_bContinue = m_pCache->StoreRegion(pState, region);
    // A region still open in the maker may yet close differently from the stored
    // one (it began before the records that matched): lexing goes on until none is.
    if (!m_bContinue && (m_pRegionMaker->HasFirstRegion() || m_pRegionMaker->HasSecondRegion()))
        m_bContinue = true;
    // A stored record that matches tells the machine's state only when its state is
    // one a re-parse may resume in: any other state may carry what no record shows
    // (a nesting depth, a state to return to) and may differ from the old parse's.
    if (!m_bContinue && pState && !pState->CanRestartAt(region))
        m_bContinue = true;
    return false;
}

inline bool CParserImpl::MayIntercept(const CState& state, const CToken& token) const
{
    if (m_intercept.bEveryToken || (state.GetContext() & m_intercept.nContextBits))
        return true;
    if (token.GetType() != TokenPunct)
        return false;
    const std::wstring_view sText = token.GetText();
    return sText.size() == 1 && sText[0] == m_intercept.chPunct;
}

inline void CParserImpl::CountTokens(int nTokens)
{
    m_nTokensUnpaused += nTokens;
    if (m_nTokensUnpaused >= 256)
    {
        m_nTokensUnpaused = 0;
        m_pCache->LookAtStop();
        CParsePause::Tick();
    }
}

inline bool CParserImpl::Handle(CToken& token)
{
    m_ptLastEnd = token.GetEndPos();
    CState* pProcessing = m_pCurrent;
    CState* pNext = nullptr;
    if (m_bIntercept && MayIntercept(*pProcessing, token))
        pNext = m_pSystem->InterceptToken(pProcessing, token);
    if (!pNext)
        pNext = pProcessing->FindNextState(token);
    m_pPrevious = pProcessing;
    m_pCurrent = pNext;
    m_pTextRun = pNext->m_bMayRunText && m_bContinue ? TextRunOf(*pNext) : nullptr;
    CountTokens(1);
    return m_bContinue;
}

bool CParserImpl::HandleToken(CToken& token)
{
    return Handle(token);
}

const STextRun* CParserImpl::TextRunOf(CState& state) const
{
    if (!m_bIntercept)
        return state.GetTextRun(0);
    // A token the system may take is no plain text of the state.
    if (m_intercept.bEveryToken || (state.GetContext() & m_intercept.nContextBits))
        return nullptr;
    return state.GetTextRun(m_intercept.chPunct);
}

inline void CParserImpl::TakeRun(const QM::Base::CTextPoint& lead, const QM::Base::CTextPoint& end, int nChars)
{
    // What the state's text path does with each token (CPhpState::FindNextState): the pending
    // text grows by it, and the state is active again; no region closes, so the answer to the
    // next token stays what it was.
    m_ptLastEnd = end;
    m_pRegionMaker->ExtendFirstRegion(lead, end);
    m_pPrevious = m_pCurrent;
    m_pCurrent->OnActivate();
    // Tokens of a few characters each: the pause and the stop are looked at about as often.
    CountTokens(1 + nChars / 8);
}

void CParserImpl::TakeTextRun(const QM::Base::CTextPoint& lead, const QM::Base::CTextPoint& end, int nChars)
{
    TakeRun(lead, end, nChars);
}

void CParserImpl::TokenizeLines(CBaseSyntaxSystem& classes, wchar_t& chNext,
                                const std::vector<std::wstring_view>& aLines, QM::Base::CTextPoint start)
{
    // The handler's calls made here without the interface, and the two of every token in line.
    struct SInPlace
    {
        CParserImpl& impl;
        [[gnu::always_inline]] bool HandleToken(CToken& token) { return impl.Handle(token); }
        const STextRun* GetTextRun() const { return impl.m_pTextRun; }
        [[gnu::always_inline]] void TakeTextRun(const QM::Base::CTextPoint& lead, const QM::Base::CTextPoint& end,
                                                int nChars)
        {
            impl.TakeRun(lead, end, nChars);
        }
        void OnEnd() { impl.OnEnd(); }
        void OnStop() { impl.OnStop(); }
    } handler{*this};
    TokenLoop::TokenizeLines(classes, chNext, aLines, start, handler);
}

void CParserImpl::OnEnd()
{
    if (m_pCurrent)
        m_pCurrent->FlushRegion();
    m_pRegionMaker->KeepIn(nullptr);
    m_pCache->OnEnd(false);
    GiveLexer();
}

void CParserImpl::OnStop()
{
    m_pRegionMaker->KeepIn(nullptr);
    m_pCache->OnEnd(true);
    GiveLexer();
}

void CParserImpl::AbortRun() noexcept
{
    if (m_pRegionMaker)
        m_pRegionMaker->KeepIn(nullptr);
    m_pCache->AbortRun();
    GiveLexer();
}

bool CParserImpl::TakeLexer()
{
    if (!m_pLexers)
        return std::exchange(m_bStoreOfOtherLexer, false);
    if (m_pLexer)
        return false;
    CParserImpl* pLexer = m_pLexers->Take(m_pLastLexer);
    if (!pLexer->m_pSystem || !pLexer->m_pRegionMaker)
    {
        m_pLexers->Give(pLexer);
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    }
    m_pLexer = pLexer;
    m_pRegionMaker = std::move(pLexer->m_pRegionMaker);
    m_pSystem = std::move(pLexer->m_pSystem);
    m_pRegionMaker->SetConsumer(this);
    m_bIntercept = pLexer->m_bIntercept;
    m_intercept = pLexer->m_intercept;
    m_pCache->SetLists(m_pSystem.get(), &m_aLive, &m_aEnd, &m_aBackground);
    if (m_pTokenizer)
        m_pSystem->SetActiveObject(m_pTokenizer);
    const bool bOther = pLexer != m_pLastLexer;
    m_pLastLexer = pLexer;
    return bOther;
}

void CParserImpl::GiveLexer() noexcept
{
    if (!m_pLexer)
        return;
    m_pCache->SetLists(nullptr, &m_aLive, &m_aEnd, &m_aBackground);
    // The states are the lexer's: none of them is this parser's between runs.
    m_pCurrent = m_pPrevious = nullptr;
    m_pTextRun = nullptr;
    try
    {
        m_pRegionMaker->SetConsumer(m_pLexer);
    }
    catch (...)
    {
    }
    m_pLexer->m_pRegionMaker = std::move(m_pRegionMaker);
    m_pLexer->m_pSystem = std::move(m_pSystem);
    m_pLexers->Give(std::exchange(m_pLexer, nullptr));
}

void CParserImpl::OwnLexer()
{
    if (!m_pLexers || m_pLexer)
        return;
    std::unique_ptr<CParserImpl> pOwn = m_pLexers->MakeOwn();
    if (!pOwn->m_pSystem || !pOwn->m_pRegionMaker)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    pOwn->m_pRegionMaker->SetConsumer(this);
    m_pRegionMaker = std::move(pOwn->m_pRegionMaker);
    SetStatesSystem(pOwn->m_pSystem.release());
    RouteRegions();
    m_pLexers.reset();
    m_pLastLexer = nullptr;
    // The store's records name the states of a shared lexer: the next run by range is full.
    m_bStoreOfOtherLexer = true;
}

CRegionMaker* CParserImpl::GetRegionMaker()
{
    OwnLexer();
    return m_pRegionMaker.get();
}

CStatesSystemBase* CParserImpl::GetStatesSystem()
{
    OwnLexer();
    return m_pSystem.get();
}

void CParserImpl::RouteRegions()
{
    // A run of a parse made once keeps its regions in the cache's plain list, which the region
    // maker appends to itself; its live consumers are told as the cache tells them.
    // Between the runs of a parser on shared lexers there is no region maker to route.
    if (!m_pRegionMaker)
        return;
    COnceRegions* pList = m_pCache->OnceListOfRun();
    if (!pList)
    {
        m_pRegionMaker->KeepIn(nullptr);
        return;
    }
    bool bEvery = true;
    const ISynRegion* aKinds[IStateRegionHandler::kFewKinds] = {};
    IStateRegionHandler* pLive = m_pCache->LiveOfOnceRun(bEvery, aKinds);
    m_pRegionMaker->KeepIn(pList, pLive, bEvery, aKinds);
}

void CParserImpl::AddLiveConsumer(IStateRegionHandler* pHandler)
{
    m_aLive.push_back(pHandler);
    RouteRegions();
}

void CParserImpl::AddEndConsumer(IStateRegionHandler* pHandler)
{
    m_aEnd.push_back(pHandler);
}

void CParserImpl::AddBackgroundConsumer(IStateRegionHandler* pHandler)
{
    // The worker delivers to a copy of the list taken when it starts.
    m_aBackground.push_back(pHandler);
}

bool CParserImpl::ParseOnce()
{
    if (m_bBackground)
        return false;
    m_pCache->SetParseOnce(true);
    return true;
}

bool CParserImpl::ReplayCache(IStateRegionHandler* pHandler)
{
    return m_pCache->ReplayCache(*pHandler);
}

void CParserImpl::RemoveEndConsumer(IStateRegionHandler* pHandler)
{
    RemoveFirst(m_aEnd, pHandler);
}

void CParserImpl::RemoveLiveConsumer(IStateRegionHandler* pHandler)
{
    RemoveFirst(m_aLive, pHandler);
    RouteRegions();
}

void CParserImpl::RemoveBackgroundConsumer(IStateRegionHandler* pHandler)
{
    if (std::find(m_aBackground.begin(), m_aBackground.end(), pHandler) == m_aBackground.end())
        return;
    m_pCache->StopWorker();
    RemoveFirst(m_aBackground, pHandler);
}

void CParserImpl::Start(CState* pState)
{
    if (!pState)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    m_pCurrent = m_pPrevious = pState;
    m_ptLastEnd = QM::Base::CTextPoint();
    m_pTextRun = nullptr;
    pState->OnActivate();
}

void CParserImpl::PrepareFullParse(IReader& reader)
{
    // The cache rewinds the states system (it shares it) as it starts afresh.
    TakeLexer();
    m_bContinue = true;
    CState* pState = m_pCache->PrepareFull(reader);
    RouteRegions();
    Start(pState);
}

void CParserImpl::PrepareRangeParse(IReader& reader, const std::wstring& sText,
                                    const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to,
                                    bool bInserted)
{
    // The records name the states of another lexer: none of them can be resumed in.
    if (TakeLexer())
    {
        PrepareFullParse(reader);
        return;
    }
    m_bContinue = true;
    if (m_pSystem)
        m_pSystem->OnRegionChange(nullptr, nullptr);
    CState* pState = m_pCache->PrepareRange(reader, sText, from, to, bInserted);
    RouteRegions();
    Start(pState);
}

void CParserImpl::Refresh()
{
    m_pCache->Refresh();
}

void CParserImpl::SetTokenizer(CTokenizer* pTokenizer)
{
    m_pTokenizer = pTokenizer;
    if (m_pSystem)
        m_pSystem->SetActiveObject(pTokenizer);
}

void CParserImpl::AddStatesSystem(CStatesSystemBase* pSystem)
{
    if (!pSystem)
        return;
    // A plug-in's system joins this parser's lexer alone.
    OwnLexer();
    // The parser takes the system over either way: without a main one to attach it to, it is
    // kept unused and goes with the parser.
    if (!m_pSystem)
    {
        m_aExtraSystems.emplace_back(pSystem);
        return;
    }
    if (m_pTokenizer)
        pSystem->SetActiveObject(m_pTokenizer);
    m_pSystem->AddStatesSystem(pSystem);
    m_aExtraSystems.emplace_back(pSystem);
}

void CParserImpl::SetDocument(const std::shared_ptr<ISynxDocument>& pDocument)
{
    m_pCache->SetDocument(pDocument);
}

void CParserImpl::SetBackgroundDelivery(bool bBackground)
{
    m_pCache->SetBackgroundDelivery(bBackground);
}

bool CParserImpl::ResetForReuse()
{
    if (m_bBackground || !m_pSystem || !m_aExtraSystems.empty() || !m_pCache->ResetForReuse())
        return false;
    m_aLive.clear();
    m_aEnd.clear();
    m_aBackground.clear();
    m_pRegionMaker->KeepIn(nullptr);
    m_pCurrent = m_pPrevious = nullptr;
    m_ptLastEnd = QM::Base::CTextPoint();
    m_bContinue = true;
    // The next front sets its own tokenizer before its first parse.
    m_pTokenizer = nullptr;
    m_nTokensUnpaused = 0;
    m_pTextRun = nullptr;
    return true;
}

} // namespace QM::SyntaxParser
