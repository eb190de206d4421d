#include "Synx/Parser/SendersKeeper.h"

#include "Interface/Base/Exception.h"

namespace QM::SyntaxParser
{

void CSendersKeeper::Reset()
{
    m_pos = CVectorSenders::None();
    m_boundary = QM::Base::CTextPoint();
}

void CSendersKeeper::Init(const QM::Base::CTextPoint& boundary, const CVectorSenders::Pos& pos)
{
    m_boundary = boundary;
    m_pos = pos;
}

bool CSendersKeeper::Add(const SStoreRecord& record)
{
    if (record.m_nValid != 10)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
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
    m_store.Insert(m_pos, record);
    return true;
}

void CSendersKeeper::DropRest()
{
    m_store.EraseFrom(m_store.Next(m_pos));
}

} // namespace QM::SyntaxParser
