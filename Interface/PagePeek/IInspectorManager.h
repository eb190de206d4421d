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
    // Offers the managers again the documents whose frames none took when they were built (a
    // plug-in learns its site only when the project opens, after the site's files were); a
    // document taken now gets its handlers, which join its frame's inspector.
    virtual void OfferDocumentsAgain() = 0;

protected:
    virtual ~IInspectorManager() = default;
};

} // namespace QM::PagePeek
