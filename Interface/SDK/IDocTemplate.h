#pragma once
// A document template: it makes documents of one kind, with their frames and views, and
// keeps the documents it made in order.

#include <string>

namespace Win
{
struct SPosition;
using POSITION = SPosition*;
} // namespace Win

namespace QM::SDK
{

class IDocument;

class IDocTemplate
{
public:
    // Null when the template has no document; GetNextDoc moves pos on (null after the last).
    virtual Win::POSITION GetFirstDocPosition() = 0;
    // The document at pos (null when it is not an IDocument); pos moves to the next one.
    virtual IDocument* GetNextDoc(Win::POSITION& pos) = 0;
    virtual void AddDocument(IDocument* pDocument) = 0;
    virtual void RemoveDocument(IDocument* pDocument) = 0;
    virtual IDocument* CreateNewDocument() = 0;
    virtual void CloseAllDocuments(bool bEndSession) = 0;
    // Opens the file (a new untitled document for a null path), shown or in the background.
    virtual IDocument* OpenDocumentFile(const wchar_t* pszPath, bool bMakeVisible) = 0;

protected:
    virtual ~IDocTemplate() = default;
};

} // namespace QM::SDK
