#pragma once
// File comparison as the views show it: the state of every painted line, the
// differing lines of each compared document, and the compared pair.

#include "Lib/viewcells/ViewCells.h"

#include <boost/signals2/signal.hpp>

#include <map>
#include <utility>

namespace QM::SDK
{
class IDocument;
class IStandartDocument;
} // namespace QM::SDK

namespace QM::Editor
{

class ICompareFilesManager
{
public:
    // After a result was shown or cleared.
    boost::signals2::signal<void()> sigResultChanged;

    // 0 for an ordinary line (or no comparison), 1 or 2 for a line shown as
    // different, 3 for a fake line.
    virtual int GetLineState(QM::SDK::IDocument* pDocument, const CViewLineIterator& line) = 0;
    // Document line -> 1 for each differing line of one of the compared
    // documents; empty for any other document.
    virtual std::map<int, int> GetDifferentLines(QM::SDK::IDocument* pDocument) = 0;
    // The compared pair; nulls without a result.
    virtual std::pair<QM::SDK::IStandartDocument*, QM::SDK::IStandartDocument*> GetDocuments() = 0;

protected:
    virtual ~ICompareFilesManager() = default;
};

} // namespace QM::Editor
