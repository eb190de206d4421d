#pragma once
// How a plug-in takes over the preview and the inspector of the documents it recognises (page
// templates of a content-management system): it registers an IHTMLManager with the inspector
// manager (IWebBrowserComponent::GetInspectorManager). For every document frame that is built,
// each manager that accepts the document gives a wrapper for the inspector and one for the
// preview; the preview owns and deletes them.

#include "Interface/PagePeek/ICodeContentHandler.h"

#include <memory>
#include <string>

namespace QM::SDK
{
class IDocument;
}

namespace QM::PagePeek
{

// The inspector reads the page's HTML code through the plug-in and maps positions between the
// HTML code and the template source.
class IHTMLInspectorHandlerWraper : public ICodeContentHandler
{
public:
    // A position in the HTML code to the position in the template source.
    virtual void MapToSourcePosition(QM::SyntaxParser::CIterator& position, int x, int y) = 0;
    // A position in the template source to the position in the HTML code.
    virtual void MapFromSourcePosition(QM::SyntaxParser::CIterator& position, int x, int y) = 0;
    virtual void OnTextChanged(int nReason, std::shared_ptr<IContentNode> pRoot) = 0;
    virtual void ApplyChanges() = 0;
    ~IHTMLInspectorHandlerWraper() override = default;
};

class IHTMLPreviewHandlerWraper
{
public:
    // Renders the template and gives the address to show.
    virtual void GetPreviewUrl(std::wstring& sUrl) = 0;
    virtual ~IHTMLPreviewHandlerWraper() = default;
};

class IHTMLManager
{
public:
    // True when the plug-in recognises the document.
    virtual bool AttachDocument(QM::SDK::IDocument* pDocument) = 0;
    // The caller owns the wrappers.
    virtual IHTMLInspectorHandlerWraper* CreateInspectorHandler(QM::SDK::IDocument* pDocument) = 0;
    virtual IHTMLPreviewHandlerWraper* CreatePreviewHandler(QM::SDK::IDocument* pDocument) = 0;
    virtual ~IHTMLManager() = default;
};

} // namespace QM::PagePeek
