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
    // The documents whose frames no manager took when they were built are offered to the
    // managers again, as a plug-in's site opened after its files were; a document taken now gets
    // its adapters, which join its frame's inspector.
    virtual void OfferDocumentsAgain() = 0;

protected:
    virtual ~IInspectorManager() = default;
};

} // namespace QM::PagePeek
