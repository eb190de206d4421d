// The inspector's browser as the frame makes it (locked, under the inspector), written through
// the page document wrapper for its source document: the page gets the document's origin
// through the empty page the bridge loads past the lock, and reads the sheets the source links.

#include "PagePeek/components/Inspector/DOMElements/HtmlDomDocumentWrap.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlStyleWrap.h"
#include "Web/PageBridge.h"
#include "Win/File.h"
#include "tests/integration/pagepeek/PagePeekHost.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace PagePeekTest;

class InspectorPageHost : public CPreviewFixture
{
protected:
    bool WiresItsOwnInspector() const override { return true; }
};

TEST_F(InspectorPageHost, TheLockedBrowserIsWrittenWithTheSourcesOriginAndReadsTheSheetsItLinks)
{
    {
        std::ofstream css(Win::ToOsPath(File(L"site.css")), std::ios::binary);
        css << "p { color: red }\nem { margin: 1px }\n";
    }
    const std::wstring sSource = L"<html><head><link rel='stylesheet' href='site.css'></head>"
                                 L"<body><p id='p'>from the source <a href='other.html'>away</a></p></body></html>";
    QM::PagePeek::CFrameStorage* pStorage = OpenPage(L"site.html", Win::ToOsPath(sSource) + "\n");
    ASSERT_NE(pStorage, nullptr);
    pStorage->SwitchToGroup(2);
    QM::PagePeek::CViewStorageBrowserIE* pBrowserStorage = pStorage->GetBrowserViewStorage();
    auto* pBrowser = dynamic_cast<QM::PagePeek::CWebBrowserView*>(pBrowserStorage->GetBrowser());
    ASSERT_NE(pBrowser, nullptr);
    ASSERT_TRUE(pBrowser->IsNavigationLocked());
    ASSERT_TRUE(WaitForPage(pBrowser, L"about:blank"));

    pBrowser->GetPageBridge().SetSourceUrl(File(L"site.html"));
    std::unique_ptr<QM::PagePeek::CHtmlDomDocumentWrap> pDocument(pBrowser->GetDomDocument());
    ASSERT_TRUE(pDocument);
    pDocument->Write(sSource);
    const auto aSheets = pDocument->GetStyleSheets();
    ASSERT_EQ(aSheets.size(), 1u);
    EXPECT_EQ(aSheets[0]->GetHref(), Web::NormalizeUrl(File(L"site.css")));
    const auto aRules = aSheets[0]->GetRules();
    ASSERT_EQ(aRules.size(), 2u);
    EXPECT_EQ(aRules[1]->GetSelectorText(), L"em");
    EXPECT_EQ(pDocument->GetBody()->GetFirstElementByTagName(L"p")->GetTagName(), L"P");
    EXPECT_EQ(pBrowser->GetLocationUrl(), Web::NormalizeUrl(File(L"site.html")));

    // The lock still holds for the page's own navigation.
    Agent(pBrowser, L"document.querySelector('a').click(); 0");
    DocTest::Pump(300);
    EXPECT_EQ(pBrowser->GetLocationUrl(), Web::NormalizeUrl(File(L"site.html")));
    EXPECT_EQ(std::unique_ptr<QM::PagePeek::CHtmlDomDocumentWrap>(pBrowser->GetDomDocument())
                  ->GetBody()
                  ->GetFirstElementByTagName(L"p")
                  ->GetAttribute(L"id"),
              L"p");
    pStorage->SwitchToGroup(0);
}

} // namespace
