#pragma once
// The inspector's page of the WordPress-sized site (bench/PreviewRounds.h) in the running host:
// the front page opened, the inspector's browser on show offscreen, and the HTML code content,
// the page DOM content and their fillers over it, as the inspector benchmarks build it.

#include "bench/PreviewRounds.h"

#include "PagePeek/components/Inspector/ContentManagment/Binding/NodeBindStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLDOMContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/HTMLCodeFillers.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlDomDocumentWrap.h"
#include "tests/integration/inspector/InspectorTextHost.h"

#include <cstdio>
#include <memory>
#include <string>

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
    }
    CInspectorPage(const CInspectorPage&) = delete;
    CInspectorPage& operator=(const CInspectorPage&) = delete;
};

} // namespace PreviewBench
