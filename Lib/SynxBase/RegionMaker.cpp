#include "Lib/SynxBase/RegionMaker.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/SynxBase/Tokens.h"

#include <algorithm>
#include <iterator>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

CRegionMaker::CRegionMaker(IStateRegionHandler* pConsumer) : m_pConsumer(pConsumer)
{
    if (!pConsumer || pConsumer->m_nValid != 10)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
}

void CRegionMaker::SetConsumer(IStateRegionHandler* pConsumer)
{
    if (!pConsumer || pConsumer->m_nValid != 10)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    m_pConsumer = pConsumer;
}

CRegionMaker::~CRegionMaker()
{
    m_bRegion = m_bTempRegion = false;
    m_nValid = 100;
}

// In line in HandOverRegions, which runs for every region made.
inline void CRegionMaker::RaiseLastEnd(const CTextPoint& pt)
{
    if (m_ptLastEnd < pt)
        m_ptLastEnd = pt;
}

void CRegionMaker::KeepIn(COnceRegions* pList, IStateRegionHandler* pLive, bool bEvery,
                          const ISynRegion* const* aKinds) noexcept
{
    static_assert(std::size(decltype(m_aLiveKinds){}) == IStateRegionHandler::kFewKinds);
    m_pList = pList;
    m_pLive = pList ? pLive : nullptr;
    m_bLiveEvery = bEvery || !aKinds;
    m_nLiveBits = m_pLive && m_bLiveEvery ? ~std::uint64_t(0) : 0;
    std::fill(std::begin(m_aLiveKinds), std::end(m_aLiveKinds), nullptr);
    if (!m_pLive || m_bLiveEvery)
        return;
    // The places of no kind repeat one it hears: a region is always of some kind, and a kind it
    // hears costs no bit of its own twice. Hearing none, it is told nothing.
    const ISynRegion* const* const pEnd = aKinds + IStateRegionHandler::kFewKinds;
    const ISynRegion* const* const pFirstKind = std::find_if(aKinds, pEnd, [](const ISynRegion* p) { return p; });
    if (pFirstKind == pEnd)
    {
        m_pLive = nullptr;
        return;
    }
    for (std::size_t i = 0; i < std::size(m_aLiveKinds); ++i)
    {
        m_aLiveKinds[i] = aKinds[i] ? aKinds[i] : *pFirstKind;
        m_nLiveBits |= std::uint64_t(1) << LiveBitOf(m_aLiveKinds[i]);
    }
}

void CRegionMaker::TellLive(const SStateRegion& region)
{
    m_pLive->OnRegion(region);
}

void CRegionMaker::Pass(const SStateRegion& region)
{
    if (!m_pList)
    {
        m_pConsumer->OnRegion(region);
        return;
    }
    if (TellsLive(region.m_pRegion))
        TellLive(region);
    m_pList->Keep(region.m_ptStart, region.m_ptEnd, region.m_nContext, region.m_pRegion);
}

template <bool bListed>
[[gnu::always_inline]] inline void CRegionMaker::HandOver(SStateRegion& record, bool& bOpen, ISynRegion* pReg,
                                                          std::uint32_t nContext)
{
    // The copy takes the kind and the context as they are given, not from the slot: read back
    // at once over the fields just written there, they cost a stalled load on every region.
    // The points are taken before anyone hears of the region: a consumer may open a region in
    // the slot.
    const int nValid = record.m_nValid;
    const CTextPoint ptStart = record.m_ptStart;
    const CTextPoint ptEnd = record.m_ptEnd;
    record.m_pRegion = pReg;
    record.m_nContext = nContext;
    bOpen = false;
    const auto Finished = [&]
    {
        SStateRegion finished;
        finished.m_nValid = nValid;
        finished.m_ptStart = ptStart;
        finished.m_ptEnd = ptEnd;
        finished.m_nContext = nContext;
        finished.m_pRegion = pReg;
        return finished;
    };
    if constexpr (bListed)
    {
        // The live consumers hear it before it is kept, as the parser's store has them hear it.
        if (TellsLive(pReg)) [[unlikely]]
            TellLive(Finished());
        m_pList->Keep(ptStart, ptEnd, nContext, pReg);
    }
    else
        m_pConsumer->OnRegion(Finished());
}

template <bool bListed>
[[gnu::always_inline]] inline void CRegionMaker::HandOverBoth(ISynRegion* pReg, ISynRegion* pTempReg,
                                                              std::uint32_t nContext)
{
    if (pReg && m_bRegion)
    {
        RaiseLastEnd(m_region.m_ptEnd);
        HandOver<bListed>(m_region, m_bRegion, pReg, nContext);
    }
    if (pTempReg && m_bTempRegion)
    {
        const CTextPoint ptEnd = m_tempRegion.m_ptEnd;
        HandOver<bListed>(m_tempRegion, m_bTempRegion, pTempReg, nContext);
        RaiseLastEnd(ptEnd);
    }
    if ((pReg && m_bRegion) || (pTempReg && m_bTempRegion))
        throw QM::Base::CCriticalError(std::string("(!pReg || !m_pRegion) && (!pTempReg || !m_pTempRegion)"),
                                       __LINE__, __FILE__);
}

void CRegionMaker::HandOverRegions(ISynRegion* pReg, ISynRegion* pTempReg, std::uint32_t nContext)
{
    // The usual region of a parse made once: the first record alone closes, of a kind no live
    // consumer hears, into a list with room. It is kept here without a call, so that this stays
    // a leaf with no registers to save (a few million a project); anything else goes the long
    // way, to the same effect.
    COnceRegions* const pList = m_pList;
    if (pList && pReg && m_bRegion && !(pTempReg && m_bTempRegion) && !MayTellLive(pReg) && !pList->IsFull())
        [[likely]]
    {
        const CTextPoint ptStart = m_region.m_ptStart;
        const CTextPoint ptEnd = m_region.m_ptEnd;
        RaiseLastEnd(ptEnd);
        m_region.m_pRegion = pReg;
        m_region.m_nContext = nContext;
        m_bRegion = false;
        pList->KeepInRoom(ptStart, ptEnd, nContext, pReg);
        return;
    }
    HandOverAny(pReg, pTempReg, nContext);
}

void CRegionMaker::HandOverAny(ISynRegion* pReg, ISynRegion* pTempReg, std::uint32_t nContext)
{
    if (m_pList)
        HandOverBoth<true>(pReg, pTempReg, nContext);
    else
        HandOverBoth<false>(pReg, pTempReg, nContext);
}

void CRegionMaker::CloseRegionWithCopy(ISynRegion* pReg, ISynRegion* pCopyReg, std::uint32_t nContext)
{
    if (!pReg || !m_bRegion)
        return;
    RaiseLastEnd(m_region.m_ptEnd);
    SStateRegion copy = m_region;
    copy.m_pRegion = pCopyReg;
    copy.m_nContext = 0;
    if (m_pList)
        HandOver<true>(m_region, m_bRegion, pReg, nContext);
    else
        HandOver<false>(m_region, m_bRegion, pReg, nContext);
    if (pCopyReg)
        Pass(copy);
}

void CRegionMaker::MergeSecondRegion(int nShift)
{
    if (!m_bRegion && !m_bTempRegion)
        return;
    if (!m_bRegion)
    {
        m_region = SStateRegion();
        m_region.m_ptStart = m_tempRegion.m_ptStart;
        m_bRegion = true;
    }
    if (!m_bTempRegion)
    {
        m_tempRegion = SStateRegion();
        m_bTempRegion = true;
    }
    if (nShift != 0)
    {
        m_tempRegion.m_ptStart.x += nShift;
        m_region.m_ptEnd = m_tempRegion.m_ptStart;
    }
    else
    {
        m_region.m_ptEnd = m_tempRegion.m_ptEnd;
        m_bTempRegion = false;
    }
}

void CRegionMaker::Reset(const SStateRegion* pRegion)
{
    m_bRegion = m_bTempRegion = false;
    if (pRegion)
    {
        m_ptLastStart = pRegion->m_ptStart;
        m_ptLastEnd = pRegion->m_ptEnd;
    }
    else
        m_ptLastStart = m_ptLastEnd = CTextPoint();
}

} // namespace QM::SyntaxParser
