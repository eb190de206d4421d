#pragma once
// The CSS class finder of the preview: the class selectors of every parsed HTML and CSS document
// and of the ".css" files a page links, kept per document. The completion of a class attribute
// lists the classes a page can use; Ctrl+click and the CSS tooltip ask where a class is defined.
// User-interface thread only.

#include <string>

namespace QM::SDK
{
class IDocument;
}

namespace QM::SyntaxParser
{
class ISynxDocument;
}

namespace QM::PagePeek
{

// Where one result was found: 0, the number of the class selector among its document's, and the
// end column and end line of the selector (the line a caller goes to).
struct SClassResultPosition
{
    int m_nReserved = 0;
    int m_nNumber = 0;
    int m_nEndColumn = 0;
    int m_nEndLine = 0;
};

class IClassFinder
{
public:
    // A linked style sheet changed: it is parsed again, and so scanned again.
    virtual void OnDocumentChanged(QM::SDK::IDocument* pDocument) = 0;
    // Reads the class selectors of a parsed document anew (a page's style blocks and its linked
    // sheets, which are opened when they are not open yet).
    virtual void ScanDocument(QM::SyntaxParser::ISynxDocument* pDocument) = 0;
    // The results: the class selectors known for the document that can apply to an element
    // with that tag.
    virtual void FindClassesForTag(QM::SDK::IDocument* pDocument, const std::wstring& sTag) = 0;
    // The class names known for the document (GetClassName), and one result per document they
    // come from.
    virtual void CollectClasses(QM::SDK::IDocument* pDocument) = 0;
    virtual int GetResultCount() = 0;
    // The file of result i (empty out of range); pPosition, when given and i is valid, gets
    // where the selector is.
    virtual std::wstring GetResult(int nIndex, SClassResultPosition* pPosition) = 0;
    virtual int GetClassNameCount() = 0;
    // Empty out of range.
    virtual std::wstring GetClassName(int nIndex) = 0;
    // The results: the definitions of the class (selectors whose last part ends with it) known
    // for the document.
    virtual void Find(QM::SDK::IDocument* pDocument, const std::wstring& sClass) = 0;

protected:
    virtual ~IClassFinder() = default;
};

} // namespace QM::PagePeek
