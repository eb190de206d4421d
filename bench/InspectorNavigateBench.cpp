// Following the user across the inspector's panes on the WordPress-sized page (bench/PreviewRounds.h:
// the front page with Debian's block-library sheet and the theme sheet), in the running host with
// the real engine offscreen, through the inspector every page's frame has (the frame switched to
// it: its page built, its CSS document opener's sheets opened, its panes wired as the program
// wires them):
// - a real mouse click on each of 100 elements sampled across the page, from the mouse event until
//   the page's frame is drawn around the element (the agent reads it back), the source caret is on
//   the element's tag and the CSS pane holds the element's text, parsed and its losing declarations
//   struck (the pane's parse is asked at once: the parse delay a pane waits for after typing is no
//   part of a click);
// - a caret move into each of 200 elements of the source, through the edit view, until the frame
//   is drawn and the page scrolled to the element;
// - the baseline, in the same run: the preview's round of bench_preview_refresh on the same page.
// Targets: a click at most 0.3 of the round and a median under 60 ms; a caret move at most 0.1 of
// it and a median under 16 ms. Both run on the user-interface thread at every click or arrow key.
// Printed with each: the round trips to the page per navigation (the bridge's count; the read that
// confirms the frame is one more). Elements inside a link are not clicked (the click would follow
// the link away from the built page), nor elements whose middle shows another element.
//   build/bin/bench_inspector_navigate

#include "bench/InspectorPage.h"

#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IView.h"
#include "PagePeek/HandlerManagement/PreviewDocument.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/CSSCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLDOMContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManager.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManagerStorage.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "PagePeek/components/Inspector/Inspector.h"
#include "PagePeek/components/Ui/FrameStorage.h"
#include "PagePeek/components/Ui/ViewStorage/ViewStorageCode.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace PreviewBench;
using namespace QM::PagePeek;

std::vector<double> g_preview, g_click, g_clickTrips, g_caret, g_caretTrips;
int g_nClickWrong = 0, g_nCaretWrong = 0, g_nClickSkipped = 0, g_nRebuilds = 0;
std::string g_sLoadStart;

// The page's events as the page reports them, heard after the pane's controller.
class CHeard : public CHtmlHandlerBase
{
public:
    ~CHeard() override { CHtmlEventRegistry::Get().Detach(this); }
    void OnEvent(CHTMLEventWrap* pEvent) override
    {
        if (pEvent->GetName() == L"onmouseclick")
            ++nClicks;
        else if (pEvent->GetName() == L"onmouseover")
            ++nOvers;
    }
    int nClicks = 0;
    int nOvers = 0;
};

// The agent's word that the frame lies around the element of the source index: "ok", else what
// it found.
std::wstring FrameAround(CWebBrowserView* pBrowser, int nIndex)
{
    pBrowser->GetPageBridge().Flush();
    return Answer(pBrowser,
                  L"(function(){var f=document.querySelector('span.ElementHighLighter');if(!f)return 'none';"
                  L"var e=document.getElementsByTagName('*')[" +
                      std::to_wstring(nIndex) +
                      L"],r=e.getBoundingClientRect(),s=f.style,l=Math.max(0,r.left+scrollX-4),t=Math.max(0,r.top+"
                      L"scrollY-2);return Math.abs(parseFloat(s.left)-l)<=1&&Math.abs(parseFloat(s.top)-t)<=1&&"
                      L"r.bottom>0&&r.top<innerHeight?'ok':s.left+','+s.top+' for '+l+','+t})()");
}

// The inspector of the page's frame; null before the frame has one.
CInspector* InspectorOf(CFrameStorage* pFrame)
{
    return pFrame && pFrame->GetPreviewDocument() ? pFrame->GetPreviewDocument()->GetInspectorImpl() : nullptr;
}

void Measure()
{
    QM::SDK::IDocument* pDocument = DocTest::Manager().OpenDocument(Site().sHtml, nullptr, true);
    pDocument->Activate();
    DocTest::Pump(20);
    CFrameStorage* pStorage = CurrentStorage();
    CInspector* pInspector = InspectorOf(pStorage);
    if (!pInspector)
    {
        std::printf("the page's frame has no inspector\n");
        return;
    }
    pStorage->SwitchToGroup(2);
    auto* pBrowser = dynamic_cast<CWebBrowserView*>(pStorage->GetBrowserViewStorage()->GetBrowser());
    Web::CPageBridge& bridge = pBrowser->GetPageBridge();
    CViewContentManagerStorageWithCSS* pViews = pInspector->GetViewContentManagerStorage();
    CHTMLDOMContent* pDom = pViews->GetHTMLDOMManager()->GetDOMContent();
    CHTMLCodeContent* pCode = pViews->GetHTMLCodeManager()->GetHTMLContent();
    CNodeBindStorage* pBinds = pViews->GetBindStorage();
    CDynCSSCodeContent* pDyn = pViews->GetDynCSSManager()->GetDynContent();
    // Built: the page's elements in the page content, the sheets the page links loaded.
    const auto ready = [&]
    {
        return pStorage->GetRefreshFlag() == 0 && pDom->GetContentNodeTree()->begin() &&
               pDom->GetContentNodeTree()->begin()->first_child && Settled(pBrowser);
    };
    WaitFor(ready, 60000);
    QM::SDK::IStandartView* pSourceView = pViews->GetHTMLCodeManager()->GetView();
    CViewStorageCodeCSS* pCss = pStorage->GetCSSViewStorage();
    QM::Editor::IViewEdit* pPaneEdit = pCss->GetStandartView()->GetViewEdit();

    CHeard heard;
    std::vector<std::shared_ptr<CHTMLDOMContentNode>> aNodes;
    unsigned nBuilt = 0;
    // The page's elements, again when the inspector built its page anew since (its browser
    // loads a page of its own once, a few seconds after it is first shown).
    auto built = [&]
    {
        if (nBuilt == bridge.GetGeneration() && !aNodes.empty())
            return;
        g_nRebuilds += nBuilt != 0;
        WaitFor(ready, 60000);
        nBuilt = bridge.GetGeneration();
        const std::unique_ptr<CHtmlDomDocumentWrap> pPage(pBrowser->GetDomDocument());
        pPage->AttachMouseOver(&heard);
        pPage->AttachClick(&heard);
        bridge.Read(L"echo", {0LL});
        aNodes.clear();
        for (auto n = pDom->GetContentNodeTree()->begin(); n; n = CHTMLDOMContent::NodeTree::next(n))
            if (!n->data->IsRoot())
            {
                const std::wstring sTag = n->data->GetElement()->GetTagName();
                if (sTag != L"HTML" && sTag != L"HEAD" && sTag != L"BODY" && sTag != L"META" && sTag != L"TITLE" &&
                    sTag != L"LINK" && sTag != L"BASE" && sTag != L"STYLE" && sTag != L"SCRIPT")
                    aNodes.push_back(n->data);
            }
    };
    built();
    auto caret = [&]
    {
        return pSourceView->GetViewEdit()->GetTextProcessor()->GetSelection()->GetSel().end.GetDocPos().GetPos();
    };
    auto codeStart = [&](const std::shared_ptr<CHTMLDOMContentNode>& pNode, std::wstring* pName)
    {
        auto* pCodeNode = dynamic_cast<ICodeContentNode*>(pBinds->FindBind(pNode.get(), pDom)->GetNode(pCode).get());
        const QM::SyntaxParser::SSemanticTreeNode& entry = pCodeNode->GetCodeIterator()->data;
        if (pName)
            *pName = entry.m_sName;
        return entry.m_ptStart;
    };

    // Clicks: each element brought to the middle of the page's view and pointed at first (a
    // pointer over it before a click, as a hand moves it), then clicked.
    QWidget* pWidget = pBrowser->GetWidget();
    QWindow* pWindow = pWidget->window()->windowHandle();
    for (std::size_t n = 0, nSampled = 0; nSampled < 100 && n < 400; ++n)
    {
        built();
        const std::shared_ptr<CHTMLDOMContentNode> pNode = aNodes[n * aNodes.size() / 400];
        const int nIndex = pNode->GetElement()->GetSourceIndex();
        const std::wstring sAt = Answer(
            pBrowser, L"(function(){var e=document.getElementsByTagName('*')[" + std::to_wstring(nIndex) +
                          L"],q=e.getBoundingClientRect();window.scrollTo(0,Math.max(0,q.top+scrollY-innerHeight/2+q.height/2));var r=e.getBoundingClientRect(),x=Math.round(r.left+"
                          L"r.width/2),y=Math.round(r.top+r.height/2);var f=document.elementFromPoint(x,y);return f===e&&!e.closest('a')?x+' '+"
                          L"y:'covered'})()");
        const std::size_t nBlank = sAt.find(L' ');
        if (nBlank == std::wstring::npos || sAt.rfind(L"covered", 0) == 0)
        {
            ++g_nClickSkipped;
            continue;
        }
        ++nSampled;
        const QPoint at =
            pWidget->mapTo(pWidget->window(), QPoint(std::stoi(sAt.substr(0, nBlank)), std::stoi(sAt.substr(nBlank + 1))));
        const int nOvers = heard.nOvers;
        QTest::mouseMove(pWindow, at);
        WaitFor([&] { return heard.nOvers > nOvers; }, 2000);
        const int nClicks = heard.nClicks;
        const std::uint64_t nTrips = bridge.GetRoundTrips();
        const auto start = Clock::now();
        QTest::mouseClick(pWindow, Qt::LeftButton, Qt::NoModifier, at);
        WaitFor([&] { return heard.nClicks > nClicks; }, 5000);
        InspectorTest::ParseNow(pCss->GetContentDocument(), L"CSS");
        WaitFor([&] { return pDyn->GetState() == 0; }, 5000);
        const std::uint64_t nNavigationTrips = bridge.GetRoundTrips() - nTrips;
        const std::wstring sFrame = FrameAround(pBrowser, nIndex);
        g_click.push_back(Ms(start, Clock::now()));
        g_clickTrips.push_back(double(nNavigationTrips));
        std::wstring sName;
        const QM::Base::CTextPoint tag = codeStart(pNode, &sName);
        const QM::Base::CTextPoint placed = caret();
        const bool bCaret = placed.y == tag.y && placed.x == tag.x + int(sName.size()) + 2;
        if (sFrame != L"ok" || !bCaret || pPaneEdit->GetDocBuffer()->GetText(L"\n").empty())
        {
            if (g_nClickWrong < 3)
                std::printf("wrong click on %ls: frame %ls, caret %d,%d for the tag at %d,%d\n",
                            pNode->GetElement()->GetTagName().c_str(), sFrame.c_str(), placed.x, placed.y, tag.x,
                            tag.y);
            ++g_nClickWrong;
        }
    }

    // Caret moves into the tag names of 200 elements of the source, in the page's order.
    QM::Editor::IViewEdit* pEdit = pSourceView->GetViewEdit();
    for (std::size_t n = 0; n < 200; ++n)
    {
        built();
        const std::shared_ptr<CHTMLDOMContentNode> pNode = aNodes[n * aNodes.size() / 200];
        const QM::Base::CTextPoint tag = codeStart(pNode, nullptr);
        QM::Editor::CTextIterator pos = pEdit->GetDocBuffer()->Begin();
        pos.SetPos(tag.x + 1, tag.y);
        const std::uint64_t nTrips = bridge.GetRoundTrips();
        const auto start = Clock::now();
        pEdit->GetTextProcessor()->GetSelection()->SetSel(
            QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(pos, pos)), true);
        const std::uint64_t nNavigationTrips = bridge.GetRoundTrips() - nTrips;
        const std::wstring sFrame = FrameAround(pBrowser, pNode->GetElement()->GetSourceIndex());
        g_caret.push_back(Ms(start, Clock::now()));
        g_caretTrips.push_back(double(nNavigationTrips));
        if (sFrame != L"ok")
        {
            if (g_nCaretWrong < 3)
                std::printf("wrong caret move into %ls: frame %ls\n", pNode->GetElement()->GetTagName().c_str(),
                            sFrame.c_str());
            ++g_nCaretWrong;
        }
    }
    DocTest::Manager().CloseAll()->Close();
    DocTest::Pump(0);
}

void BM_InspectorNavigate(benchmark::State& state)
{
    DocTest::Host();
    Site();
    g_sLoadStart = QM::Bench::LoadAverages();
    for (auto _ : state)
    {
        Rounds(Site().sHtml, 12, &g_preview, nullptr, nullptr);
        Measure();
    }
    state.SetLabel("clicks in the page and caret moves in the source");
}
BENCHMARK(BM_InspectorNavigate)->Iterations(1)->Unit(benchmark::kMillisecond);

void Report()
{
    if (g_preview.size() < 2 || g_click.size() < 2 || g_caret.size() < 2)
    {
        std::printf("too few measured: %zu preview rounds, %zu clicks (%d elements covered by others), %zu caret "
                    "moves\n",
                    g_preview.size(), g_click.size(), g_nClickSkipped, g_caret.size());
        DocTest::StopHost();
        return;
    }
    // The first of each pays for the renderer's start and the first layouts.
    g_preview.erase(g_preview.begin());
    g_click.erase(g_click.begin());
    g_caret.erase(g_caret.begin());
    PrintBuildAndLoad(g_sLoadStart);
    const double dPreview = QM::Bench::Median(g_preview);
    std::printf("preview round (save, reload, place): median %.1f ms over %zu rounds\n", dPreview, g_preview.size());
    const double dClick = QM::Bench::Median(g_click);
    std::printf("a click in the page until framed, the caret placed and the CSS pane parsed and struck: median "
                "%.1f ms, 95th percentile %.1f ms over %zu clicks (%d elements covered by others or inside a link skipped, %d "
                "wrong); ratio %.2f (target <= 0.3 and < 60 ms); round trips per click: median %.0f, max %.0f\n",
                dClick, QM::Bench::Percentile(g_click, 0.95), g_click.size(), g_nClickSkipped, g_nClickWrong,
                dClick / dPreview, QM::Bench::Median(g_clickTrips), QM::Bench::Percentile(g_clickTrips, 1.0));
    if (g_nRebuilds)
        std::printf("(the inspector's browser loaded a page of its own %d times meanwhile; the page was built again, "
                    "untimed)\n",
                    g_nRebuilds);
    const double dCaret = QM::Bench::Median(g_caret);
    std::printf("a caret move in the source until framed and scrolled: median %.1f ms, 95th percentile %.1f ms over "
                "%zu moves (%d wrong); ratio %.3f (target <= 0.1 and < 16 ms); round trips per move: median %.0f, "
                "max %.0f\n",
                dCaret, QM::Bench::Percentile(g_caret, 0.95), g_caret.size(), g_nCaretWrong, dCaret / dPreview,
                QM::Bench::Median(g_caretTrips), QM::Bench::Percentile(g_caretTrips, 1.0));
    DocTest::StopHost();
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage", 0);
    return QM::Bench::RunOffscreen(argc, argv, &Report);
}
