#pragma once
// Where plug-ins register their IHTMLManager (IWebBrowserComponent::GetInspectorManager).

#include "Interface/PagePeek/IHTMLManager.h"

#include <memory>

namespace QM::PagePeek
{

class IInspectorManager
{
public:
    // Appended to the plug-in managers (a manager added twice is asked twice).
    virtual void AddHandler(std::shared_ptr<IHTMLManager> pManager) = 0;
    // Asks the plug-in managers again about the documents none of them wanted when their frames
    // were made: a plug-in knows its site only once the project opens, which can come after the
    // site's files were opened. A document one takes now gets that plug-in's page and handlers in
    // its frame's inspector.
    virtual void OfferDocumentsAgain() = 0;

protected:
    virtual ~IInspectorManager() = default;
};

} // namespace QM::PagePeek
