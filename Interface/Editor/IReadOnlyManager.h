#pragma once
// The read-only document ranges of an edit view, kept in place across edits,
// and the test that refuses an edit touching them.

#include "Interface/Editor/ViewCells.h"

namespace QM::Editor
{

class IReadOnlyManager
{
public:
    // 1 when the range may be edited, 0 when it touches a read-only range
    // (both ends of a read-only range belong to it).
    virtual int CanEdit(const SViewRange& range) = 0;

protected:
    virtual ~IReadOnlyManager() = default;
};

} // namespace QM::Editor
