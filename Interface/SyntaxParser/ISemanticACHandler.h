#pragma once
// One context of a language's completion: a small handler that recognises one situation before
// the caret ("::", "$this->", the arguments of a call...) and fills the list for it. A language's
// semantic completion handler owns a set of them, asks them in its own order with the scope path
// at the caret, and stops after an exclusive one has filled; they are never registered with the
// completion manager themselves.

#include "Interface/Base/IBase.h"
#include "Interface/SyntaxParser/ICSACItemsGetter.h"

#include <memory>

namespace QM::SyntaxParser
{

class ISemanticACHandler : public QM::Base::IBase
{
public:
    // Release (IBase's) destroys the handler.

    // Once in context and filled, no later handler of the owner is asked.
    virtual bool IsExclusive() = 0;
    // x is the caret's column, y its line (both from 0); the handler may keep what it found for
    // the CollectItems that follows with the same path.
    virtual bool IsInContext(const CScopePath& aPath, int x, int y) = 0;
    // Appends entries to the list; never clears or sorts it.
    virtual void CollectItems(CACItemList& aItems, const CScopePath& aPath) = 0;
    // The same when the list opens because ch was typed; a handler that does not care what was
    // typed keeps this body.
    virtual void CollectItemsOnChar(CACItemList& aItems, const CScopePath& aPath, wchar_t /*ch*/)
    {
        CollectItems(aItems, aPath);
    }

protected:
    // Owners end a handler with Release.
    ~ISemanticACHandler() override = default;
};

// Holds a handler and ends it with Release.
struct SSemanticACHandlerRelease
{
    void operator()(ISemanticACHandler* pHandler) const
    {
        if (pHandler)
            pHandler->Release();
    }
};
using TSemanticACHandlerPtr = std::unique_ptr<ISemanticACHandler, SSemanticACHandlerRelease>;

} // namespace QM::SyntaxParser
