#pragma once
// The inspector's page of the WordPress-sized site (bench/PreviewRounds.h) in the running host:
// the front page opened, the inspector's browser on show offscreen, and the HTML code content,
// the page DOM content and their fillers over it, as the inspector benchmarks build it.

#include "bench/PreviewRounds.h"

#include "PagePeek/components/Inspector/ContentManagment/Binding/NodeBindStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/BufferCSSContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/CSSCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLDOMContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/BufferCSSFillers.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/HTMLCodeFillers.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/StaticCSSCodeFiller.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlDomDocumentWrap.h"
#include "tests/integration/inspector/InspectorTextHost.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace PreviewBench
{

// The build the figures come from, and the machine's load at the start and now.
inline void PrintBuildAndLoad(const std::string& sLoadStart)
{
#ifdef NDEBUG
    const char* pszBuild = "optimised, NDEBUG";
#else
    const char* pszBuild = "optimised with checks on (or Debug)";
#endif
    std::printf("build: %s; load at the start %s, at the end %s\n", pszBuild, sLoadStart.c_str(),
                QM::Bench::LoadAverages().c_str());
}

struct CInspectorPage
{
    QM::SDK::IDocument* pDocument = nullptr;
    CQuillmereDoc* pDoc = nullptr;
    QM::PagePeek::CWebBrowserView* pBrowser = nullptr;
    QM::PagePeek::CNodeBindStorage binds;
    QM::PagePeek::CCSSChangeList changes;
    QM::PagePeek::CHTMLCodeContent code{nullptr};
    QM::PagePeek::CHTMLDOMContent dom{nullptr, nullptr};
    std::unique_ptr<QM::PagePeek::CHTMLCodeContentFiller> pCodeFiller;
    std::unique_ptr<QM::PagePeek::CHTMLCodeToHTMLDOMContentFiller> pBuilder;

    CInspectorPage()
    {
        // These measurements build the inspector's page with parts of their own: the frame gets
        // no inspector, which would build the same page in the same browser.
        UI()->SetBuildsInspector(false);
        pDocument = DocTest::Manager().OpenDocument(Site().sHtml, nullptr, true);
        pDocument->Activate();
        DocTest::Pump(20);
        pDoc = DocTest::Doc(pDocument);
        QM::PagePeek::CFrameStorage* pStorage = CurrentStorage();
        pStorage->SwitchToGroup(2);
        pBrowser = dynamic_cast<QM::PagePeek::CWebBrowserView*>(pStorage->GetBrowserViewStorage()->GetBrowser());
        DocTest::PumpUntil([&] { return Settled(pBrowser) && pBrowser->GetLocationUrl() == L"about:blank"; }, 30000);
        pBrowser->GetPageBridge().SetSourceUrl(Site().sHtml);
        code.SetDocBuffer(InspectorTest::BufferOf(pDoc));
        code.Init();
        dom.Init();
        dom.SetDocument(std::shared_ptr<QM::PagePeek::CHtmlDomDocumentWrap>(pBrowser->GetDomDocument()));
        pCodeFiller = std::make_unique<QM::PagePeek::CHTMLCodeContentFiller>(&binds, &code);
        const std::wstring sFolder = Web::NormalizeUrl(Site().folder.W() + L"/");
        pBuilder = std::make_unique<QM::PagePeek::CHTMLCodeToHTMLDOMContentFiller>(&binds, &code, nullptr, &dom,
                                                                                  sFolder, &DocTest::Host());
        pBuilder->SetChangeList(&changes);
    }
    ~CInspectorPage()
    {
        DocTest::Manager().CloseAll()->Close();
        DocTest::Pump(0);
        UI()->SetBuildsInspector(true);
    }
    CInspectorPage(const CInspectorPage&) = delete;
    CInspectorPage& operator=(const CInspectorPage&) = delete;
};

// The selected element's CSS over the built page: the page-side section from the page's live
// sheets, and the code-side one from the site's two sheets opened as CSS documents, as the CSS
// document opener sets them up. Both filled once made.
struct CPageSections
{
    QM::PagePeek::CBufferCSSContent pageCss;
    std::unique_ptr<QM::PagePeek::CHTMLDOMToBufferCSSDOMContentFiller> pPageFiller;
    QM::PagePeek::CBufferCSSCodeContent codeCss;
    std::unique_ptr<QM::PagePeek::CHTMLDOMToBufferCSSCodeContentFiller> pCodeFiller;
    std::vector<std::unique_ptr<QM::PagePeek::CStaticCSSCodeContent>> aSheets;
    std::vector<std::unique_ptr<QM::PagePeek::CStaticCSSCodeFiller>> aSheetFillers;

    CPageSections(CInspectorPage& page, const std::vector<QM::SDK::IDocument*>& aSheetDocuments)
    {
        using namespace QM::PagePeek;
        pageCss.Init();
        pPageFiller = std::make_unique<CHTMLDOMToBufferCSSDOMContentFiller>(&page.binds, &page.dom, &pageCss,
                                                                            L"front.html");
        pPageFiller->Refill();
        codeCss.Init();
        pCodeFiller = std::make_unique<CHTMLDOMToBufferCSSCodeContentFiller>(
            &page.binds, &page.dom, &codeCss, 0, Site().folder.W() + L"/", Site().sHtml);
        for (QM::SDK::IDocument* pSheet : aSheetDocuments)
        {
            auto pContent = std::make_unique<CStaticCSSCodeContent>();
            pContent->SetDocBuffer(InspectorTest::BufferOf(DocTest::Doc(pSheet)));
            pContent->SetHRef(pSheet->GetPathName());
            pContent->Init();
            pContent->SetCodeTree(InspectorTest::ParseNow(pSheet, L"CSS"));
            aSheetFillers.push_back(std::make_unique<CStaticCSSCodeFiller>(&page.binds, pContent.get(), nullptr));
            aSheetFillers.back()->Refill();
            pCodeFiller->AddStaticContent(pContent.get());
            aSheets.push_back(std::move(pContent));
        }
        pCodeFiller->Refill();
    }
    // The site's sheets as documents, opened in the background of the page.
    static std::vector<QM::SDK::IDocument*> OpenSheets()
    {
        std::vector<QM::SDK::IDocument*> a;
        for (const wchar_t* pszName : {L"block-library.css", L"theme.css"})
            a.push_back(DocTest::Manager().OpenDocument(Site().folder.W() + L"/" + pszName, nullptr, true));
        return a;
    }
};

} // namespace PreviewBench
