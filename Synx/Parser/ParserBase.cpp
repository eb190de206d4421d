#include "Synx/Parser/ParserBase.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Lib/SynxBase/Reader.h"
#include "Synx/Parser/ParserImpl.h"
#include "Synx/Parser/ParserImplPool.h"
#include "Synx/Parser/TokenLoop.h"

namespace QM::SyntaxParser
{

void CBaseSyntaxTokenizer::Tokenize()
{
    ITokenHandler* pHandler = GetTokenHandler();
    std::shared_ptr<IReader> pReader = GetReader();
    if (!pHandler || !pReader)
        return;
    IReader& reader = *pReader;
    if (!reader.MoveNext())
    {
        pHandler->OnEnd();
        return;
    }
    QM::Base::CTextPoint pos = reader.GetPos();
    if (const auto* pLines = dynamic_cast<const CSimpleReader*>(&reader))
    {
        TokenizeLines(pLines->GetLines(), pos, *pHandler);
        return;
    }
    CToken* pToken = m_classes.StartToken(pos.x, pos.y, reader.GetChar(), pos.x, pos.y);
    for (;;)
    {
        if (!reader.MoveNext())
        {
            // Whatever it is, even a run of blanks at the very end.
            m_chNext = 0;
            pHandler->HandleToken(*pToken);
            pHandler->OnEnd();
            return;
        }
        const wchar_t ch = reader.GetChar();
        if (pToken->IsTokenChar(ch))
        {
            pToken->Append(ch);
            continue;
        }
        pos = reader.GetPos();
        if (pToken->GetType() == TokenSpace)
        {
            const QM::Base::CTextPoint lead = pToken->GetStartPos();
            pToken = m_classes.StartToken(lead.x, lead.y, ch, pos.x, pos.y);
            continue;
        }
        m_chNext = ch;
        if (!pHandler->HandleToken(*pToken))
        {
            pHandler->OnStop();
            return;
        }
        pToken = m_classes.StartToken(pos.x, pos.y, ch, pos.x, pos.y);
    }
}

void CBaseSyntaxTokenizer::TokenizeLines(const std::vector<std::wstring_view>& aLines,
                                         QM::Base::CTextPoint start, ITokenHandler& handler)
{
    if (auto* pImpl = dynamic_cast<CParserImpl*>(&handler))
        pImpl->TokenizeLines(m_classes, m_chNext, aLines, start);
    else
        TokenLoop::TokenizeLines(m_classes, m_chNext, aLines, start, handler);
}

CParserBase::CParserBase(std::shared_ptr<IReader> pReader, CParserImpl* pImpl) : m_pReader(std::move(pReader))
{
    if (!pImpl || pImpl->m_nValid != 10)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    m_pImpl.reset(pImpl);
    if (m_pImpl)
        m_pImpl->SetTokenizer(&m_tokenizer);
    if (m_pImpl)
        m_pImpl->Attach(m_pReader);
}

CParserBase::CParserBase(std::shared_ptr<IReader> pReader, std::shared_ptr<CParserImplPool> pPool)
    : m_pReader(std::move(pReader)), m_pPool(std::move(pPool))
{
    if (!m_pPool)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    m_pImpl = m_pPool->Take();
    if (!m_pImpl || m_pImpl->m_nValid != 10)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    if (m_pImpl)
        m_pImpl->SetTokenizer(&m_tokenizer);
    if (m_pImpl)
        m_pImpl->Attach(m_pReader);
}

CParserBase::~CParserBase()
{
    ReleaseImpl();
}

bool CParserBase::ParseOnce()
{
    return m_pImpl && m_pImpl->ParseOnce();
}

void CParserBase::SetBackgroundBesideLexer(bool bBeside)
{
    if (m_pImpl)
        m_pImpl->GetCache().SetBackgroundBesideLexer(bBeside);
}

void CParserBase::ReleaseImpl()
{
    // The next front of a pooled parser asks for a stop of its own, if any.
    if (m_pImpl)
        m_pImpl->GetCache().SetStopFlag(nullptr);
    if (m_pPool)
        m_pPool->Give(std::move(m_pImpl));
    m_pImpl.reset();
}

template <class FPrepare> void CParserBase::Run(FPrepare&& fnPrepare)
{
    try
    {
        fnPrepare();
        m_tokenizer.Tokenize();
    }
    catch (...)
    {
        m_pImpl->AbortRun();
        throw;
    }
}

void CParserBase::Parse(bool bFull)
{
    if (!m_pImpl)
        return;
    if (!bFull)
    {
        m_pImpl->Refresh();
        return;
    }
    Run([&] { m_pImpl->PrepareFullParse(*m_pReader); });
}

void CParserBase::BeginChange()
{
    if (m_pImpl)
        m_pImpl->GetCache().BeginChange();
}

void CParserBase::ParseRange(const std::wstring& sText, const QM::Base::CTextPoint& from,
                             const QM::Base::CTextPoint& to, bool bInserted)
{
    if (!m_pImpl)
        return;
    Run([&] { m_pImpl->PrepareRangeParse(*m_pReader, sText, from, to, bInserted); });
}

void CParserBase::EndChange()
{
    if (m_pImpl)
        m_pImpl->GetCache().EndChange();
}

void CParserBase::AddEndConsumer(IStateRegionHandler* pHandler)
{
    if (m_pImpl)
        m_pImpl->AddEndConsumer(pHandler);
}

void CParserBase::AddLiveConsumer(IStateRegionHandler* pHandler)
{
    if (m_pImpl)
        m_pImpl->AddLiveConsumer(pHandler);
}

void CParserBase::AddBackgroundConsumer(IStateRegionHandler* pHandler)
{
    if (m_pImpl)
        m_pImpl->AddBackgroundConsumer(pHandler);
}

void CParserBase::RemoveLiveConsumer(IStateRegionHandler* pHandler)
{
    if (m_pImpl)
        m_pImpl->RemoveLiveConsumer(pHandler);
}

void CParserBase::RemoveEndConsumer(IStateRegionHandler* pHandler)
{
    if (m_pImpl)
        m_pImpl->RemoveEndConsumer(pHandler);
}

void CParserBase::AddStatesSystem(CStatesSystemBase* pSystem)
{
    if (m_pImpl)
        m_pImpl->AddStatesSystem(pSystem);
}

CRegionMaker* CParserBase::GetRegionMaker()
{
    return m_pImpl ? m_pImpl->GetRegionMaker() : nullptr;
}

void CParserBase::SetBackgroundDelivery(bool bBackground)
{
    if (m_pImpl)
        m_pImpl->SetBackgroundDelivery(bBackground);
}

void CParserBase::RemoveBackgroundConsumer(IStateRegionHandler* pHandler)
{
    if (m_pImpl)
        m_pImpl->RemoveBackgroundConsumer(pHandler);
}

void CParserBase::StopBackground()
{
    if (m_pImpl)
        m_pImpl->GetCache().StopWorker();
}

bool CParserBase::IsBackgroundPending()
{
    return m_pImpl && m_pImpl->GetCache().IsPassPending();
}

void CParserBase::SetStopFlag(const std::atomic<bool>* pStop)
{
    if (m_pImpl)
        m_pImpl->GetCache().SetStopFlag(pStop);
}

bool CParserBase::DeliverCachedTo(IStateRegionHandler& consumer)
{
    return m_pImpl && m_pImpl->GetCache().DeliverStoredTo(consumer);
}

ITokenHandler* CParserBase::GetTokenHandler()
{
    return m_pImpl.get();
}

bool CParserBase::ReplayCache(IStateRegionHandler* pConsumer)
{
    return m_pImpl && m_pImpl->ReplayCache(pConsumer);
}

bool CParserBase::IsChanging()
{
    return m_pImpl && m_pImpl->GetCache().IsChanging();
}

void CParserBase::SetDocument(const std::shared_ptr<ISynxDocument>& pDocument)
{
    if (m_pImpl)
        m_pImpl->SetDocument(pDocument);
}

void CParserBase::SetPoster(CCacher::FPost fnPost)
{
    if (m_pImpl)
        m_pImpl->GetCache().SetPoster(std::move(fnPost));
}

void CParserBase::SetStartScheduler(CCacher::FSchedule fnSchedule)
{
    m_pImpl->GetCache().SetStartScheduler(std::move(fnSchedule));
}

void CParserBase::SetRerunPause(int nFromLines, unsigned nQuietMs, CCacher::FScheduleIn fnScheduleIn)
{
    m_pImpl->GetCache().SetRerunPause(nFromLines, nQuietMs, std::move(fnScheduleIn));
}

void CParserBase::SetOnParsed(CCacher::FParsed fnParsed)
{
    if (m_pImpl)
        m_pImpl->GetCache().SetOnParsed(std::move(fnParsed));
}

} // namespace QM::SyntaxParser
