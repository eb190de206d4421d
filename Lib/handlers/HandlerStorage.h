#pragma once
// The handler storage behind every extension point of the preview and the inspector: three
// ordered lists of handlers of one interface, not owned. The primary list is filled with
// AddHandler; the secondary and the broadcast lists by their owners through AddHandlerTo.
// InvokeHandler offers a request to the handlers whose first operation, IsEnabled, accepts it:
// every accepting broadcast handler hears it, then the first accepting primary handler, else
// the first accepting secondary one, does it.
//
// Header-only: plug-ins compile it too.

#include "Interface/Base/Exception.h"
#include "Interface/PagePeek/IHandlerStorage.h"

#include <boost/function.hpp>

#include <algorithm>
#include <typeinfo>

namespace QM::PagePeek
{

template <class I> class CHandlerStorageImpl : public IHandlerStorage<I>
{
public:
    using typename IHandlerStorage<I>::HandlerList;

    // Where the checks of the storage say they are.
    static constexpr const char* kSource = "HandlerManagement\\HandlerStorage";
    static constexpr int kNullHandlerLine = 27;

    void AddHandler(I* pHandler) override { AddHandlerTo(pHandler, m_vHandlers); }
    void RemoveHandler(I* pHandler) override { RemoveHandlerFrom(pHandler, m_vHandlers); }
    void AddHandlerTo(I* pHandler, HandlerList& vList) override
    {
        if (!pHandler)
            throw QM::Base::CCriticalError(std::string("pHandler"), kNullHandlerLine, kSource);
        if (std::find(vList.begin(), vList.end(), pHandler) == vList.end())
            vList.push_back(pHandler);
    }
    void RemoveHandlerFrom(I* pHandler, HandlerList& vList) override
    {
        if (const auto it = std::find(vList.begin(), vList.end(), pHandler); it != vList.end())
            vList.erase(it);
    }

    HandlerList& GetHandlers() { return m_vHandlers; }
    HandlerList& GetSecondaryHandlers() { return m_vSecondaryHandlers; }
    HandlerList& GetBroadcastHandlers() { return m_vBroadcastHandlers; }

protected:
    HandlerList m_vHandlers;
    HandlerList m_vSecondaryHandlers;
    HandlerList m_vBroadcastHandlers;
};

template <class I> class CHandlerStorage : public CHandlerStorageImpl<I>
{
public:
    using Function = boost::function<void(I*)>;

    // CMissingHandlersException when no primary or secondary handler accepts (the broadcast
    // handlers have heard the request by then). An empty function raises boost's
    // bad_function_call.
    void InvokeHandler(const Function& f)
    {
        // Copies: a handler may add or remove handlers while it runs.
        for (I* pHandler : typename CHandlerStorageImpl<I>::HandlerList(this->m_vBroadcastHandlers))
            if (pHandler->IsEnabled())
                f(pHandler);
        I* pChosen = FirstEnabled(this->m_vHandlers);
        if (!pChosen)
            pChosen = FirstEnabled(this->m_vSecondaryHandlers);
        if (!pChosen)
            throw CMissingHandlersException(typeid(I).name(), __LINE__, CHandlerStorageImpl<I>::kSource);
        f(pChosen);
    }

private:
    static I* FirstEnabled(const typename CHandlerStorageImpl<I>::HandlerList& vList)
    {
        for (I* pHandler : vList)
            if (pHandler->IsEnabled())
                return pHandler;
        return nullptr;
    }
};

} // namespace QM::PagePeek
