#pragma once
// One offscreen web view for a test program, with fixture pages written to the private
// temporary folder, and the page's document as the inspector's wrapper sees it.

#include "PagePeek/components/Inspector/DOMElements/HtmlDomDocumentWrap.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "Web/PageBridge.h"
#include "Web/WebView.h"
#include "tests/web/WaitFor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace DomTest
{

using QmTest::WaitFor;

class CPageView : public Web::CWebView
{
public:
    void OnLoadFinished(bool) override { ++nFinished; }
    int nFinished = 0;
};

class CPageFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pView = new CPageView;
        ASSERT_TRUE(s_pView->Create(nullptr, 0, Win::RECT{0, 0, 500, 400}, Win::WS_POPUP | Win::WS_VISIBLE));
        ASSERT_TRUE(s_pView->HasEngine()) << CPageView::GetEngineError();
    }
    static void TearDownTestSuite()
    {
        if (s_pView && s_pView->IsWindow())
            s_pView->DestroyWindow();
        s_pView = nullptr;
    }

    static bool LoadHtml(const std::string& sHtml)
    {
        const std::wstring sPath = Web::WriteUniqueTempFile(L"dom-", L".html", sHtml);
        const int nBefore = s_pView->nFinished;
        s_pView->Navigate(L"file://" + sPath, true);
        return WaitFor([&] { return s_pView->nFinished > nBefore; });
    }
    static std::unique_ptr<QM::PagePeek::CHtmlDomDocumentWrapIE> Document()
    {
        return std::make_unique<QM::PagePeek::CHtmlDomDocumentWrapIE>(s_pView->GetPageBridgeRef());
    }
    static std::shared_ptr<QM::PagePeek::CHtmlElementWraped> ById(const std::wstring& sId)
    {
        const auto h = s_pView->GetPageBridge().Read(L"byId", {sId}).AsInt();
        return h ? std::make_shared<QM::PagePeek::CHtmlElementIE>(
                       QM::PagePeek::CPageLink(s_pView->GetPageBridgeRef(), h))
                 : nullptr;
    }

    static inline CPageView* s_pView = nullptr;
};

} // namespace DomTest
