#pragma once
// A file type (PHP, HTML, CSS, ...): registered with the document manager by the components
// that know it, and attached to every host document, which then owns its own copy.

#include "Interface/Base/IBase.h"

#include <string>
#include <vector>

namespace QM::SDK
{

class IDocument;

class IFileType : public QM::Base::IBase
{
public:
    // True when the document's path names a file of this type (by name or extension).
    virtual bool Attach(IDocument* pDocument) = 0;
    // A new object of this type for that document; the caller owns it.
    virtual IFileType* Clone(IDocument* pDocument) = 0;
    // The extensions without the dot, in the type's order.
    virtual std::vector<std::wstring> GetExtensions() = 0;
    // The filter of open and save dialogs: a description, "|", the patterns, "|".
    virtual std::wstring GetFilter() = 0;
    // True when the document's text identifies this type.
    virtual bool MatchesContent(IDocument* pDocument) = 0;

protected:
    ~IFileType() override = default;
};

} // namespace QM::SDK
