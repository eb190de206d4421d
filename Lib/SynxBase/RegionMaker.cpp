#include "Lib/SynxBase/RegionMaker.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/SynxBase/Tokens.h"

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

CRegionMaker::CRegionMaker(IStateRegionHandler* pConsumer) : m_pConsumer(pConsumer)
{
    if (!pConsumer || pConsumer->m_nValid != 10)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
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

inline void CRegionMaker::HandOver(SStateRegion& record, bool& bOpen, ISynRegion* pReg, std::uint32_t nContext)
{
    // The copy takes the kind and the context as they are given, not from the slot: read back
    // at once over the fields just written there, they cost a stalled load on every region.
    SStateRegion finished;
    finished.m_nValid = record.m_nValid;
    finished.m_ptStart = record.m_ptStart;
    finished.m_ptEnd = record.m_ptEnd;
    finished.m_nContext = nContext;
    finished.m_pRegion = pReg;
    record.m_pRegion = pReg;
    record.m_nContext = nContext;
    bOpen = false;
    m_pConsumer->OnRegion(finished);
}

void CRegionMaker::HandOverRegions(ISynRegion* pReg, ISynRegion* pTempReg, std::uint32_t nContext)
{
    if (pReg && m_bRegion)
    {
        RaiseLastEnd(m_region.m_ptEnd);
        HandOver(m_region, m_bRegion, pReg, nContext);
    }
    if (pTempReg && m_bTempRegion)
    {
        const CTextPoint ptEnd = m_tempRegion.m_ptEnd;
        HandOver(m_tempRegion, m_bTempRegion, pTempReg, nContext);
        RaiseLastEnd(ptEnd);
    }
    if ((pReg && m_bRegion) || (pTempReg && m_bTempRegion))
        throw QM::Base::CCriticalError(std::string("(!pReg || !m_pRegion) && (!pTempReg || !m_pTempRegion)"),
                                       __LINE__, __FILE__);
}

void CRegionMaker::CloseRegionWithCopy(ISynRegion* pReg, ISynRegion* pCopyReg, std::uint32_t nContext)
{
    if (!pReg || !m_bRegion)
        return;
    RaiseLastEnd(m_region.m_ptEnd);
    SStateRegion copy = m_region;
    copy.m_pRegion = pCopyReg;
    copy.m_nContext = 0;
    HandOver(m_region, m_bRegion, pReg, nContext);
    if (pCopyReg)
        m_pConsumer->OnRegion(copy);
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
