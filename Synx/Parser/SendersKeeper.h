#pragma once
// Follows a running parse through the region store: each new region is merged
// into the store at the keeper's position, and the keeper answers when the
// parse may stop because its regions have met the stored ones again beyond the
// edit.

#include "Synx/Parser/VectorSenders.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{

class CSendersKeeper
{
public:
    explicit CSendersKeeper(CVectorSenders& store) : m_store(store) {}

    // A full parse: no position, boundary (0, 0).
    void Reset();
    // A range re-parse: new regions follow the record at pos; the edit starts at boundary.
    void Init(const QM::Base::CTextPoint& boundary, const CVectorSenders::Pos& pos);
    // Merges a new region; false once it equals the stored one at its place and
    // that one ends beyond the boundary (the rest of the store is still right).
    bool Add(const SStoreRecord& record)
    {
        // Running on at the end of the store (a full parse, the tail of a
        // re-parse): nothing stored after it to compare with.
        if (record.m_nValid == 10 && !record.m_bEncloses &&
            m_store.AppendAfter(m_pos, record.m_pState, record.m_region))
        {
            Note(record.m_region.m_pRegion);
            return true;
        }
        return Merge(record);
    }
    // The same for a region as the lexer hands it over: on the common path it
    // is stored as it stands, never first copied into a record (whose fields
    // the store would read back just after writing them).
    bool Add(CState* pState, const SStateRegion& region)
    {
        if (m_store.AppendAfter(m_pos, pState, region))
        {
            Note(region.m_pRegion);
            return true;
        }
        SStoreRecord record;
        record.m_pState = pState;
        record.m_region = region;
        return Merge(record);
    }
    // The parse reached the end of the text: nothing stored after the last new region is still there.
    void DropRest();

    const CVectorSenders::Pos& GetPos() const { return m_pos; }
    // A range re-parse begins (before the store applies its edit): from now until TakeKinds the
    // kinds of the regions it stores, and of those the edit and the re-lex take out, are noted.
    void BeginNoting()
    {
        m_aKinds.clear();
        m_bNoting = true;
        m_store.NoteDroppedKinds(&m_aKinds);
    }
    // The kinds noted, each once; noting ends.
    std::vector<const ISynRegion*> TakeKinds()
    {
        m_bNoting = false;
        m_store.NoteDroppedKinds(nullptr);
        return std::exchange(m_aKinds, {});
    }

private:
    // Add where the record does not simply go last.
    bool Merge(const SStoreRecord& record);
    void Note(const ISynRegion* pKind)
    {
        // A range re-parse touches a few regions: the list stays short. (Those it takes out the
        // store notes as it drops them.)
        if (m_bNoting && std::find(m_aKinds.begin(), m_aKinds.end(), pKind) == m_aKinds.end())
            m_aKinds.push_back(pKind);
    }

    CVectorSenders& m_store;
    CVectorSenders::Pos m_pos = CVectorSenders::None();
    QM::Base::CTextPoint m_boundary;
    // Noting kinds: a range re-parse; a full one stores millions of regions and notes none.
    bool m_bNoting = false;
    std::vector<const ISynRegion*> m_aKinds;
};

} // namespace QM::SyntaxParser
