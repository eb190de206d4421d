#pragma once
// An extension point of the preview and the inspector: an ordered list of handlers of one
// interface that a request is offered to. The storage does not own its handlers; an owner
// removes its handler before destroying it. The implementation plug-ins compile too is
// Lib/handlers/HandlerStorage.h.

#include "Interface/Base/Exception.h"

#include <string>
#include <vector>

namespace QM::PagePeek
{

template <class I> class IHandlerStorage
{
public:
    using HandlerList = std::vector<I*>;

    // To the primary list.
    virtual void AddHandler(I* pHandler) = 0;
    virtual void RemoveHandler(I* pHandler) = 0;
    // A null handler raises QM::Base::CCriticalError "pHandler"; a handler already in the list
    // is not added again.
    virtual void AddHandlerTo(I* pHandler, HandlerList& vList) = 0;
    // The first occurrence goes, the others keep their order; nothing when it is absent.
    virtual void RemoveHandlerFrom(I* pHandler, HandlerList& vList) = 0;
    virtual ~IHandlerStorage() = default;
};

// No handler of a storage accepted a request. Whoever invokes a storage catches it and treats
// it as nothing to do.
class CMissingHandlersException : public QM::Base::CException
{
public:
    explicit CMissingHandlersException(const std::string& sInterface, int nLine = 0, const std::string& sFile = {})
    {
        Init("Missing handlers in CHandlerStorage:\r\n" + sInterface + "\r\n", nLine, sFile);
    }
    CMissingHandlersException(const CMissingHandlersException&) = default;
};

} // namespace QM::PagePeek
