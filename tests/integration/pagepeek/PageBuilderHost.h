#pragma once
// The inspector's page built in the running host: a page opened as the user opens it, the
// inspector's browser on show offscreen, the page's text parsed by its own HTML parser in the
// inspector's XML mode, and the HTML code filler and page builder over it.

#include "PagePeek/components/Inspector/ContentManagment/Binding/NodeBindStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLDOMContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/HTMLCodeFillers.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlDomDocumentWrap.h"
#include "PagePeek/components/Ui/WebBrowserView.h"
#include "Web/PageBridge.h"
#include "tests/integration/inspector/InspectorTextHost.h"
#include "tests/integration/pagepeek/PagePeekHost.h"

#include <memory>
#include <string>

namespace PageBuilderTest
{

using namespace PagePeekTest;
using namespace QM::PagePeek;
using InspectorTest::HostTree;

// The page's elements and texts as the engine holds them: TAG(children), a text in quotes;
// the inspector's BASE shows as BASE.
const wchar_t* const kOutline =
    L"(function o(n) {"
    L"  if (n.nodeType === 3) return JSON.stringify(n.nodeValue);"
    L"  if (n.nodeType !== 1) return '';"
    L"  var c = '';"
    L"  for (var k = n.firstChild; k; k = k.nextSibling) c += o(k);"
    L"  return c ? n.tagName + '(' + c + ')' : n.tagName;"
    L"})(document.documentElement)";

class PageBuilderHost : public CPreviewFixture
{
protected:
    bool WiresItsOwnInspector() const override { return true; }
    // The page opened as the user opens it, and the inspector's browser on show.
    bool OpenInspected(const std::wstring& sName, const std::string& sText)
    {
        m_pDoc = Open(sName, sText);
        m_pDocument = dynamic_cast<QM::SDK::IDocument*>(m_pDoc);
        if (!m_pDocument)
            return false;
        Activate(m_pDocument);
        m_pStorage = CurrentStorage();
        if (!m_pStorage)
            return false;
        m_pStorage->SwitchToGroup(2);
        m_pBrowser = dynamic_cast<CWebBrowserView*>(m_pStorage->GetBrowserViewStorage()->GetBrowser());
        if (!m_pBrowser || !WaitForPage(m_pBrowser, L"about:blank"))
            return false;
        m_pBrowser->GetPageBridge().SetSourceUrl(File(sName));
        m_code = std::make_unique<CHTMLCodeContent>(nullptr);
        m_code->SetDocBuffer(InspectorTest::BufferOf(m_pDoc));
        m_code->Init();
        m_dom = std::make_unique<CHTMLDOMContent>(nullptr, nullptr);
        m_dom->Init();
        m_dom->SetDocument(std::shared_ptr<CHtmlDomDocumentWrap>(m_pBrowser->GetDomDocument()));
        m_pCodeFiller = std::make_unique<CHTMLCodeContentFiller>(&m_binds, m_code.get());
        m_pBuilder = std::make_unique<CHTMLCodeToHTMLDOMContentFiller>(&m_binds, m_code.get(), nullptr, m_dom.get(),
                                                                       Folder(), &DocTest::Host());
        m_pBuilder->SetChangeList(&m_changes);
        return true;
    }
    std::wstring Folder() const { return Web::NormalizeUrl(File(L"")); }
    // The text now in the editor, parsed, both fillers run; false with the failure when the
    // parse does not come.
    bool Build()
    {
        m_pTree = InspectorTest::ParseCaughtUp(m_pDocument, InspectorTest::BufferOf(m_pDoc), L"HTML", true);
        if (!m_pTree)
            return false;
        m_code->SetCodeTree(m_pTree);
        m_pCodeFiller->Refill();
        m_pBuilder->Refill();
        return true;
    }
    // The editor's whole text replaced, as a paste over a selection of everything.
    void SetText(const std::wstring& sText)
    {
        QM::Editor::IDocBuffer* pBuffer = InspectorTest::BufferOf(m_pDoc);
        QM::Editor::CTextIterator from = pBuffer->Begin();
        QM::Editor::CTextIterator to = pBuffer->End();
        pBuffer->DeleteText(from, to);
        pBuffer->InsertText(pBuffer->Begin(), sText);
    }
    std::wstring Page() { return Agent(m_pBrowser, kOutline); }
    std::wstring Body()
    {
        // From the body to the end, less the closing parenthesis of the HTML element.
        const std::wstring s = Page();
        const std::size_t n = s.find(L"BODY");
        return n == std::wstring::npos || s.back() != L')' ? s : s.substr(n, s.size() - n - 1);
    }

    CQuillmereDoc* m_pDoc = nullptr;
    CFrameStorage* m_pStorage = nullptr;
    CWebBrowserView* m_pBrowser = nullptr;
    HostTree* m_pTree = nullptr;
    CNodeBindStorage m_binds;
    CCSSChangeList m_changes;
    std::unique_ptr<CHTMLCodeContent> m_code;
    std::unique_ptr<CHTMLDOMContent> m_dom;
    std::unique_ptr<CHTMLCodeContentFiller> m_pCodeFiller;
    std::unique_ptr<CHTMLCodeToHTMLDOMContentFiller> m_pBuilder;
};

} // namespace PageBuilderTest
