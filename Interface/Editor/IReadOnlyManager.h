#pragma once
// The read-only document ranges of an edit view, kept in place across edits,
// and the test that refuses an edit touching them.

#include "Lib/viewcells/ViewCells.h"

#include <vector>

namespace QM::Editor
{

// A read-only document range: start column and line, end column and line,
// both ends included, stored as they were given (not ordered).
struct SReadOnlyRange
{
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};

class IReadOnlyManager
{
public:
    // A copy of the ranges, in the order they were added.
    virtual std::vector<SReadOnlyRange> GetRanges() = 0;
    // 1 when the range may be edited, 0 when it touches a read-only range
    // (both ends of a read-only range belong to it).
    virtual int CanEdit(const SViewRange& range) = 0;
    // 1 when the document position shown at pos lies in a read-only range.
    virtual int IsReadOnly(const CViewTextIterator& pos) = 0;
    virtual void AddRange(const SDocRange& range) = 0;
    virtual void AddRange(const SViewRange& range) = 0;
    virtual void Clear() = 0;

protected:
    virtual ~IReadOnlyManager() = default;
};

} // namespace QM::Editor
