#pragma once
// A file type (PHP, HTML, CSS, ...): registered with the document manager by the components
// that know it, and attached to every host document, which then owns its own copy. The order
// of the operations is part of the contract with the plug-ins that implement or call them.

#include "Interface/Base/IBase.h"
#include "Win/Types.h"

#include <memory>
#include <string>
#include <vector>

namespace Win
{
struct HICON__;
using HICON = HICON__*;
} // namespace Win

namespace QM::SyntaxParser
{
class IReader;
}

namespace QM::SDK
{

class IDocument;

class IFileType : public QM::Base::IBase
{
public:
    // Release (from IBase) destroys the object.

    // The name shown in dialogs ("PHP", "xml", "Text").
    virtual std::wstring GetName() = 0;
    // The fragment of the open and save dialogs' filter: "<name> File (<patterns>)|<patterns>|",
    // empty for a type without extensions.
    virtual std::wstring GetFilter() = 0;
    // The extensions without the dot, in the type's order; owned by the type. The first is the
    // one an unsaved new document of the type gets.
    virtual const std::vector<std::wstring>* GetExtensions() = 0;
    // True when the document's path (its title while unsaved) has one of the extensions.
    virtual bool IsMyDocument(IDocument* pDocument) = 0;
    // True when the path has one of the extensions (case ignored).
    virtual bool IsMyFile(const std::wstring& sPath) = 0;
    // True when the first non-blank line read through the reader identifies the language.
    virtual bool IsMyContent(std::shared_ptr<QM::SyntaxParser::IReader> pReader) = 0;
    // The same for the text of a standard document; false for any other document.
    virtual bool IsMyDocumentContent(IDocument* pDocument) = 0;
    // A new object of the same type bound to the document; the caller owns it. A copy knows the
    // extensions, the new-file text and the icon index, but recognises nothing by content.
    virtual IFileType* Clone(IDocument* pDocument) = 0;
    // The icon of the type's documents; null when none was set.
    virtual Win::HICON GetIcon() = 0;
    // The text a new file of this type starts with.
    virtual std::wstring GetNewFileText() = 0;

protected:
    ~IFileType() override = default;
};

} // namespace QM::SDK
