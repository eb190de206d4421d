#include "Lib/pluginkit/RegionDispatcher.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Logger/Logger.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <exception>

using QM::Base::CTextPoint;
using QM::SyntaxParser::IStateRegionHandler;
using QM::SyntaxParser::SChangedRange;
using QM::SyntaxParser::SStateRegion;

namespace QM::PluginKit
{

CRegionDispatcher::CRegionDispatcher(std::wstring sName, std::string sWho,
                                     const std::shared_ptr<QM::SyntaxParser::IParser>& pParser,
                                     std::shared_ptr<QM::SyntaxParser::IReader> pReader)
    : m_sName(std::move(sName)), m_sWho(std::move(sWho)), m_pParser(pParser), m_pReader(std::move(pReader))
{
    if (pParser)
        pParser->AddBackgroundConsumer(this);
}

CRegionDispatcher::~CRegionDispatcher()
{
    if (auto pParser = m_pParser.lock())
        pParser->RemoveBackgroundConsumer(this);
}

bool CRegionDispatcher::Add(IStateRegionHandler* pConsumer)
{
    std::lock_guard lock(m_lock);
    if (!pConsumer || std::find(m_aConsumers.begin(), m_aConsumers.end(), pConsumer) != m_aConsumers.end())
        return pConsumer != nullptr;
    if (m_aConsumers.size() >= kMaxConsumers)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, pConsumer->GetHandlerName() + L": too many " + std::wstring(m_sWho.begin(), m_sWho.end()) + L"s in one document");
        return false;
    }
    // A document's few consumers, in one block.
    if (m_aConsumers.empty())
        m_aConsumers.reserve(4);
    m_aConsumers.push_back(pConsumer);
    return true;
}

void CRegionDispatcher::Remove(IStateRegionHandler* pConsumer)
{
    {
        std::lock_guard lock(m_lock);
        const auto it = std::find(m_aConsumers.begin(), m_aConsumers.end(), pConsumer);
        if (it == m_aConsumers.end())
            return;
        m_aConsumers.erase(it);
    }
    // A pass under way may still be calling it.
    if (auto pParser = m_pParser.lock())
        pParser->StopBackground();
    // The next pass starts from the list as it stands, and its kinds afresh.
    m_aPass.clear();
    m_aResting.clear();
    m_taking = 0;
    m_mayRest = 0;
}

std::vector<IStateRegionHandler*> CRegionDispatcher::GetConsumers() const
{
    std::lock_guard lock(m_lock);
    return m_aConsumers;
}

void CRegionDispatcher::ForgetKinds()
{
    // A dispatcher's first pass finds the room empty already.
    if (m_nKinds > 0)
        m_aKinds.fill(SSlot{});
    m_nKinds = 0;
    m_bListed = false;
    m_bNoKindAsked = false;
    m_bRestKinds = false;
}

const CRegionDispatcher::SSlot& CRegionDispatcher::NoKind()
{
    if (!m_bNoKindAsked)
    {
        m_noKind = Ask(nullptr);
        m_bNoKindAsked = true;
    }
    return m_noKind;
}

void CRegionDispatcher::ListKinds()
{
    for (const IRestingRegionConsumer* pResting : m_aResting)
        if (!pResting || pResting->ListedKinds().empty())
            return;
    // The few kinds any of them reads at rest, when they are few.
    std::size_t nRest = 0;
    bool bFew = true;
    const auto NoteRestKind = [&](const QM::SyntaxParser::ISynRegion* pKind)
    {
        if (std::find(m_aRestKinds.begin(), m_aRestKinds.begin() + static_cast<std::ptrdiff_t>(nRest), pKind) !=
            m_aRestKinds.begin() + static_cast<std::ptrdiff_t>(nRest))
            return;
        if (nRest == kRestKinds)
            bFew = false;
        else
            m_aRestKinds[nRest++] = pKind;
    };
    for (std::size_t i = 0; i < m_aPass.size(); ++i)
        for (const QM::SyntaxParser::ISynRegion* pKind : m_aResting[i]->ListedKinds())
        {
            if (!pKind)
                continue;
            std::size_t n = SlotOf(pKind);
            while (m_aKinds[n].pKind && m_aKinds[n].pKind != pKind)
                n = (n + 1) & (kSlots - 1);
            SSlot& slot = m_aKinds[n];
            if (!slot.pKind)
            {
                // Past a quarter of the room the kinds are asked one by one after all.
                if (++m_nKinds > kSlots / 4)
                {
                    ForgetKinds();
                    return;
                }
                slot = SSlot{pKind, 0, 0};
            }
            const TMask bit = TMask(1) << i;
            slot.readers |= bit;
            if (m_aResting[i]->ReadsAtRest(pKind))
            {
                slot.restReaders |= bit;
                NoteRestKind(pKind);
            }
        }
    m_bListed = true;
    if (NoKind().restReaders != 0)
        NoteRestKind(nullptr);
    if (!bFew)
        return;
    // The rest of the room holds a kind no region has.
    for (; nRest < kRestKinds; ++nRest)
        m_aRestKinds[nRest] = reinterpret_cast<const QM::SyntaxParser::ISynRegion*>(&m_nobody);
    m_bRestKinds = true;
}

CRegionDispatcher::SSlot CRegionDispatcher::Ask(const QM::SyntaxParser::ISynRegion* pKind)
{
    SSlot slot{pKind, 0, 0};
    for (std::size_t i = 0; i < m_aPass.size(); ++i)
        if (m_aPass[i]->ReadsRegion(pKind))
        {
            const TMask bit = TMask(1) << i;
            slot.readers |= bit;
            if (!m_aResting[i] || m_aResting[i]->ReadsAtRest(pKind))
                slot.restReaders |= bit;
        }
    return slot;
}

const CRegionDispatcher::SSlot& CRegionDispatcher::AskReaders(const QM::SyntaxParser::ISynRegion* pKind, std::size_t n)
{
    const SSlot slot = Ask(pKind);
    // A free slot is always left, so that a look for a kind not kept ends; past the room a
    // kind is asked at each of its regions.
    if (m_nKinds + 1 < kSlots)
    {
        ++m_nKinds;
        return m_aKinds[n] = slot;
    }
    return m_spare = slot;
}

template <class F> void CRegionDispatcher::Guard(std::size_t nConsumer, F&& fn)
{
    try
    {
        fn(*m_aPass[nConsumer]);
    }
    catch (...)
    {
        Failed(nConsumer);
    }
}

void CRegionDispatcher::Failed(std::size_t nConsumer)
{
    IStateRegionHandler& consumer = *m_aPass[nConsumer];
    try
    {
        throw;
    }
    catch (const QM::Base::CException& e)
    {
        QM::Log::CMessageWriter(e.GetFile(), e.GetLine(), consumer.GetHandlerName() + L": " + e.GetMessage());
    }
    catch (const std::exception& e)
    {
        QM::Log::CExceptionWriter(__FILE__, __LINE__, m_sWho + ": " + e.what());
    }
    m_taking &= ~(TMask(1) << nConsumer);
}

template <class F> void CRegionDispatcher::ForEachTaking(F&& fn)
{
    for (std::size_t i = 0; i < m_aPass.size(); ++i)
        if (m_taking & (TMask(1) << i))
        {
            Guard(i, [&](IStateRegionHandler& consumer) { fn(consumer, TMask(1) << i); });
            NoteRest(i);
        }
}

void CRegionDispatcher::Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    for (IStateRegionHandler* pConsumer : GetConsumers())
        pConsumer->Attach(pReader);
}

bool CRegionDispatcher::MayAccept(const SChangedRange& range)
{
    const std::vector<IStateRegionHandler*> aConsumers = GetConsumers();
    return std::any_of(aConsumers.begin(), aConsumers.end(),
                       [&](IStateRegionHandler* pConsumer) { return pConsumer->MayAccept(range); });
}

bool CRegionDispatcher::OnParseBegin(const SChangedRange& range, std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    {
        std::lock_guard lock(m_lock);
        if (m_aPass != m_aConsumers)
        {
            m_aPass = m_aConsumers;
            m_aResting.clear();
            m_aResting.reserve(m_aPass.size());
            m_mayRest = 0;
            for (IStateRegionHandler* pConsumer : m_aPass)
            {
                IRestingRegionConsumer* pResting = dynamic_cast<IRestingRegionConsumer*>(pConsumer);
                if (pResting)
                    m_mayRest |= TMask(1) << m_aResting.size();
                m_aResting.push_back(pResting);
            }
            ForgetKinds();
            ListKinds();
        }
    }
    m_taking = m_aPass.size() >= kMaxConsumers ? ~TMask(0) : (TMask(1) << m_aPass.size()) - 1;
    // Until a consumer that may rest has begun, it counts as busy; NoteRest tells after its begin.
    m_busy = m_taking;
    ForEachTaking(
        [&](IStateRegionHandler& consumer, TMask bit)
        {
            if (!consumer.OnParseBegin(range, pReader))
                m_taking &= ~bit;
        });
    return m_taking != 0;
}

[[gnu::always_inline]] inline void CRegionDispatcher::Hear(const SStateRegion& region)
{
    // The kind once for all of them; many regions are of a kind none of them reads, or of one
    // that a consumer at rest passes over.
    TMask heard = HearersOf(region.m_pRegion);
    while (heard != 0)
    {
        const auto i = static_cast<std::size_t>(std::countr_zero(heard));
        heard &= heard - 1;
        // Guarded here rather than through Guard, which the compiler would not put in line.
        try
        {
            m_aPass[i]->OnRegion(region);
        }
        catch (...)
        {
            Failed(i);
        }
        NoteRest(i);
    }
}

bool CRegionDispatcher::OnRegion(const SStateRegion& region)
{
    // A run of one: the calls to the consumers stand in one place, in line with their guard.
    OnRegionRun(&region, 1);
    return false;
}

void CRegionDispatcher::OnRegionRun(const SStateRegion* pFirst, std::size_t nCount)
{
    const SStateRegion* const pEnd = pFirst + nCount;
    if (!m_bRestKinds)
    {
        for (; pFirst != pEnd; ++pFirst)
            Hear(*pFirst);
        return;
    }
    // While every consumer rests, a region of a kind none reads at rest reaches none of them:
    // passed over by four comparisons, without a look in the table.
    const QM::SyntaxParser::ISynRegion* const p0 = m_aRestKinds[0];
    const QM::SyntaxParser::ISynRegion* const p1 = m_aRestKinds[1];
    const QM::SyntaxParser::ISynRegion* const p2 = m_aRestKinds[2];
    const QM::SyntaxParser::ISynRegion* const p3 = m_aRestKinds[3];
    while (pFirst != pEnd)
    {
        if (m_busy == 0)
        {
            // Nothing is called here, so every consumer stays at rest.
            while (pFirst->m_pRegion != p0 && pFirst->m_pRegion != p1 && pFirst->m_pRegion != p2 &&
                   pFirst->m_pRegion != p3)
                if (++pFirst == pEnd)
                    return;
        }
        Hear(*pFirst);
        ++pFirst;
    }
}

void CRegionDispatcher::OnParseEnd()
{
    ForEachTaking([](IStateRegionHandler& consumer, TMask) { consumer.OnParseEnd(); });
}

void CRegionDispatcher::OnParseDone()
{
    ForEachTaking([](IStateRegionHandler& consumer, TMask) { consumer.OnParseDone(); });
}

CTextPoint CRegionDispatcher::GetNeededStart()
{
    CTextPoint start(INT_MAX, INT_MAX);
    for (IStateRegionHandler* pConsumer : m_aPass)
        start = std::min(start, pConsumer->GetNeededStart());
    return m_aPass.empty() ? CTextPoint(-1, -1) : start;
}

CTextPoint CRegionDispatcher::GetNeededEnd()
{
    CTextPoint end(-1, -1);
    for (IStateRegionHandler* pConsumer : m_aPass)
        end = std::max(end, pConsumer->GetNeededEnd());
    return m_aPass.empty() ? CTextPoint(INT_MAX, INT_MAX) : end;
}

} // namespace QM::PluginKit
