#pragma once
// The handler storage of one mode of a document frame (code, preview, inspector) that is at
// the same time a mode-view handler: a group puts it among its own storage's broadcast
// handlers, and it passes every show and hide of the mode on to the handlers registered with
// it. A storage without an accepting handler lets the call pass quietly.

#include "Interface/PagePeek/IHandlerManager.h"
#include "Interface/PagePeek/IModeViewHandler.h"
#include "Lib/handlers/HandlerStorage.h"

#include <boost/bind/bind.hpp>

namespace QM::PagePeek
{

class CModeViewHandlerStorage : public CHandlerStorage<IModeViewHandler>, public IModeViewHandler
{
public:
    bool IsEnabled() override { return true; }
    void OnModeActivated(QM::SDK::IDocument* pDocument) override
    {
        Deliver(boost::bind(&IModeViewHandler::OnModeActivated, boost::placeholders::_1, pDocument));
    }
    void OnModeDeactivated(QM::SDK::IDocument* pDocument) override
    {
        Deliver(boost::bind(&IModeViewHandler::OnModeDeactivated, boost::placeholders::_1, pDocument));
    }

private:
    void Deliver(const Function& f)
    {
        try
        {
            InvokeHandler(f);
        }
        catch (const CMissingHandlersException&)
        {
            // Nobody handles this mode: nothing to do.
        }
    }
};

} // namespace QM::PagePeek
