#pragma once
// The read-only document ranges of an edit view: kept in place across edits,
// and the test that refuses an edit touching one.

#include "Interface/Editor/IReadOnlyManager.h"

#include <boost/signals2/trackable.hpp>

namespace QM::Editor
{

class IViewEdit;

class CReadOnlyManager : public IReadOnlyManager, public boost::signals2::trackable
{
public:
    explicit CReadOnlyManager(IViewEdit* pView);

    std::vector<SReadOnlyRange> GetRanges() override { return m_aRanges; }
    int CanEdit(const SViewRange& range) override;
    int IsReadOnly(const CViewTextIterator& pos) override;
    void AddRange(const SDocRange& range) override;
    void AddRange(const SViewRange& range) override;
    void Clear() override { m_aRanges.clear(); }

    // The document edits, in document positions.
    void OnBeforeTextDelete(const CTextIterator& from, const CTextIterator& to);
    void OnAfterTextInsert(const CTextIterator& from, const CTextIterator& to);

private:
    IViewEdit* m_pView;
    std::vector<SReadOnlyRange> m_aRanges;
};

} // namespace QM::Editor
