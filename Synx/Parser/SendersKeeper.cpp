#include "Synx/Parser/SendersKeeper.h"

#include "Interface/Base/Exception.h"

namespace QM::SyntaxParser
{

void CSendersKeeper::Reset()
{
    m_pos = CVectorSenders::None();
    m_boundary = QM::Base::CTextPoint();
    m_bNoting = false;
    m_aKinds.clear();
    m_store.NoteDroppedKinds(nullptr);
}

void CSendersKeeper::Init(const QM::Base::CTextPoint& boundary, const CVectorSenders::Pos& pos)
{
    m_boundary = boundary;
    m_pos = pos;
}

bool CSendersKeeper::Merge(const SStoreRecord& record)
{
    if (record.m_nValid != 10)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    // The last record of this run (or the one the run follows).
    CVectorSenders::Pos last = m_pos;
    const bool bEncloses =
        last != CVectorSenders::None() && record.m_region.m_ptStart < m_store.Get(last).m_region.m_ptStart;
    m_pos = m_store.Next(m_pos);
    const SStateRegion& added = record.m_region;
    while (!m_store.IsAtEnd(m_pos))
    {
        const SStoreRecord& stored = m_store.Get(m_pos);
        if (stored.IsSame(record))
            return stored.m_region.m_ptEnd <= m_boundary;
        // A stored region the new one covers, or one the new parse has passed
        // without making it again, is out of date.
        const SStateRegion& old = stored.m_region;
        if (!(old.m_ptStart < added.m_ptEnd || old.m_ptStart == added.m_ptStart))
            break;
        m_store.EraseAndAdvance(m_pos);
    }
    Note(added.m_pRegion);
    SStoreRecord stored = record;
    stored.m_bEncloses = bEncloses;
    const CVectorSenders::Pos intended = m_pos;
    m_store.Insert(m_pos, stored);
    // An enclosing record goes back to its start, before records of this run:
    // the run goes on after its last record, which may have moved up one.
    if (bEncloses && m_pos < intended)
    {
        if (m_pos.y == last.y && m_pos.x <= last.x)
            ++last.x;
        m_pos = last;
    }
    return true;
}

void CSendersKeeper::DropRest()
{
    const CVectorSenders::Pos rest = m_store.Next(m_pos);
    // (EraseFrom drops whole lines at once, past the store's own noting.)
    if (m_bNoting)
        for (CVectorSenders::Pos pos = rest; !m_store.IsAtEnd(pos); pos = m_store.Next(pos))
            Note(m_store.Get(pos).m_region.m_pRegion);
    m_store.EraseFrom(rest);
}

} // namespace QM::SyntaxParser
