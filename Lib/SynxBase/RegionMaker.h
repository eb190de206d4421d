#pragma once
// The region maker turns the decisions of the lexer rules into highlight
// regions. It keeps at most two regions open (the first and the second pending
// record), grows them token by token as the rules ask, and hands each finished
// record to its consumer, the parser (or, in a parse that keeps no store, to
// the parser's plain list of them itself). A region opens at the lead position of
// its first token, so the whitespace between regions belongs to the following
// one. Pending records live inside the maker: no allocation per region.

#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxBase/OnceRegions.h"
#include "Lib/SynxBase/Tokens.h"

#include <cstdint>

namespace QM::SyntaxParser
{

class IStateRegionHandler;

class CRegionMaker
{
public:
    // The consumer must be alive (CAccessViolation otherwise).
    explicit CRegionMaker(IStateRegionHandler* pConsumer);
    CRegionMaker(const CRegionMaker&) = delete;
    CRegionMaker& operator=(const CRegionMaker&) = delete;
    ~CRegionMaker();
    // Hands the records to another consumer from now on (a lexer that serves the parsers of
    // several documents, one run at a time); the same rule as at construction.
    void SetConsumer(IStateRegionHandler* pConsumer);

    // Opens the first pending record at the token's lead position when none is
    // open, then moves its end to the token's end. (In line: almost every token
    // extends a record.)
    void ExtendFirstRegion(const CToken& token)
    {
        Extend(m_region, m_bRegion, token.GetLeadPos(), token.GetEndPos());
    }
    // The same for tokens from lead (the first one's lead position) to end, one after the other.
    void ExtendFirstRegion(const QM::Base::CTextPoint& lead, const QM::Base::CTextPoint& end)
    {
        Extend(m_region, m_bRegion, lead, end);
    }
    // The same for the second pending record.
    void ExtendSecondRegion(const CToken& token)
    {
        Extend(m_tempRegion, m_bTempRegion, token.GetLeadPos(), token.GetEndPos());
    }
    // Hands the first pending record over as pReg and the second as pTempReg, both
    // with nContext; a null region leaves that record open. Most calls close
    // nothing (no region named, or none open): they cost no call.
    void CloseRegions(ISynRegion* pReg, ISynRegion* pTempReg, std::uint32_t nContext)
    {
        if ((pReg && m_bRegion) || (pTempReg && m_bTempRegion))
            HandOverRegions(pReg, pTempReg, nContext);
    }
    // Hands the first pending record over as pReg and, when pCopyReg is given, a
    // record of the same range as pCopyReg with context 0; the second stays.
    void CloseRegionWithCopy(ISynRegion* pReg, ISynRegion* pCopyReg, std::uint32_t nContext);
    // For sequence rules: a shift moves the second record's start right by that
    // many columns and ends the first there; 0 folds the second into the first.
    void MergeSecondRegion(int nShift);
    // Drops both pending records; the last positions come from pRegion (or 0).
    void Reset(const SStateRegion* pRegion);

    // A parse that keeps no store (a file parsed once): while pList is given, every record
    // handed over is appended to it here, in the order they are handed over, instead of going
    // to the consumer, and pLive (the parser's live consumers, or the one of them; null: none)
    // is told of it first when it is of a kind it hears (bEvery: every kind; else the kinds
    // aKinds, kFewKinds of them, a null one standing for none). Each region would otherwise go
    // through the consumer's call to the same list; over a project they are millions. The parser sets it for such a run and again whenever
    // its live consumers change, and takes it back (null) when the run ends.
    void KeepIn(COnceRegions* pList, IStateRegionHandler* pLive = nullptr, bool bEvery = true,
                const ISynRegion* const* aKinds = nullptr) noexcept;

    bool HasFirstRegion() const { return m_bRegion; }
    bool HasSecondRegion() const { return m_bTempRegion; }
    // The pending records; meaningful only while open.
    const SStateRegion& GetFirstRegion() const { return m_region; }
    const SStateRegion& GetSecondRegion() const { return m_tempRegion; }
    const QM::Base::CTextPoint& GetLastStart() const { return m_ptLastStart; }
    const QM::Base::CTextPoint& GetLastEnd() const { return m_ptLastEnd; }

    int m_nValid = 10;

private:
    void Extend(SStateRegion& record, bool& bOpen, const QM::Base::CTextPoint& lead,
                const QM::Base::CTextPoint& end)
    {
        // The points are taken once and written from there, never read back from the record:
        // a point is written as its two numbers, and reading it back whole at once stalls on
        // every token.
        const QM::Base::CTextPoint ptEnd = end;
        if (!bOpen)
        {
            // Field by field: a whole fresh record built on the stack and copied in
            // costs a stalled load on every region opened.
            const QM::Base::CTextPoint ptLead = lead;
            record.m_nValid = 10;
            record.m_pRegion = nullptr;
            record.m_nContext = 0;
            record.m_ptStart = ptLead;
            m_ptLastStart = ptLead;
            bOpen = true;
        }
        record.m_ptEnd = ptEnd;
        m_ptLastEnd = ptEnd;
    }
    // With KeepIn's list: whether pLive hears a region of the kind.
    bool TellsLive(const ISynRegion* pKind) const
    {
        return m_pLive && (m_bLiveEvery || pKind == m_aLiveKinds[0] || pKind == m_aLiveKinds[1] ||
                           pKind == m_aLiveKinds[2] || pKind == m_aLiveKinds[3]);
    }
    // A first look for HandOverRegions: false when pLive hears no region of the kind (one bit
    // of m_nLiveBits for each kind it hears, by the kind's number; true may still be none).
    bool MayTellLive(const ISynRegion* pKind) const { return (m_nLiveBits >> LiveBitOf(pKind)) & 1; }
    static unsigned LiveBitOf(const ISynRegion* pKind)
    {
        // The kinds of a set are numbered one after another: the few a live consumer hears
        // share a bit with a kind of the same set only 64 places away, whichever way a build lays
        // the kinds out in memory.
        return pKind->KindNumber() & 63;
    }
    // The region to pLive (out of line: most are of a kind it does not hear).
    [[gnu::noinline]] void TellLive(const SStateRegion& region);
    // A record finished anew, to the list or to the consumer.
    void Pass(const SStateRegion& region);
    // CloseRegions when one of the records closes.
    void HandOverRegions(ISynRegion* pReg, ISynRegion* pTempReg, std::uint32_t nContext);
    // HandOverRegions's way for every case.
    [[gnu::noinline]] void HandOverAny(ISynRegion* pReg, ISynRegion* pTempReg, std::uint32_t nContext);
    void RaiseLastEnd(const QM::Base::CTextPoint& pt);
    // Names the slot's record pReg with nContext and closes the slot first, then hands a copy
    // over (bListed: to KeepIn's list): a consumer that opens a region from inside OnRegion is
    // seen afterwards.
    template <bool bListed>
    void HandOver(SStateRegion& record, bool& bOpen, ISynRegion* pReg, std::uint32_t nContext);
    template <bool bListed> void HandOverBoth(ISynRegion* pReg, ISynRegion* pTempReg, std::uint32_t nContext);

    IStateRegionHandler* m_pConsumer;
    // KeepIn's.
    COnceRegions* m_pList = nullptr;
    IStateRegionHandler* m_pLive = nullptr;
    bool m_bLiveEvery = true;
    const ISynRegion* m_aLiveKinds[4] = {};
    std::uint64_t m_nLiveBits = 0;
    SStateRegion m_region;
    SStateRegion m_tempRegion;
    bool m_bRegion = false;
    bool m_bTempRegion = false;
    QM::Base::CTextPoint m_ptLastEnd;
    QM::Base::CTextPoint m_ptLastStart;
};

} // namespace QM::SyntaxParser
