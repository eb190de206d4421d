// The CSS of a selected element on the WordPress-sized page (bench/PreviewRounds.h: the front
// page with Debian's block-library sheet and the theme sheet), built by the inspector's page
// builder in the running host with the real engine offscreen, for 50 elements sampled across
// the page:
// - the selector matcher over every rule of every sheet for one element, against the engine's
//   own loop of element.matches() over the same selectors for the same element, timed inside the
//   engine (performance.now() in the agent's world) in the same run (target: at most 0.5 of the
//   engine's time per element), with the agreement on the selectors of the matcher's subset
//   (target: 100 %);
// - a selection until both of the element's sections (its rules and those of its ancestors, from
//   the page's live sheets and from the sheets opened as CSS documents) are built: the median
//   (target: under 30 ms), with the round trips to the page per selection.
// The matcher and the section run on the user-interface thread at every click in the page.
//   build/bin/bench_inspector_cssmatch

#include "bench/InspectorPage.h"

#include "PagePeek/components/Inspector/ContentManagment/Content/BufferCSSContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/CSSCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/BufferCSSFillers.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/StaticCSSCodeFiller.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlStyleWrap.h"
#include "PagePeek/components/Inspector/Utils/CSSSelectorMatcher.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace PreviewBench;
using namespace QM::PagePeek;

std::vector<double> g_matcher, g_engine, g_selection, g_trips;
long long g_nCompared = 0, g_nAgreed = 0;
std::size_t g_nSelectors = 0, g_nCodeSheets = 0, g_nCodeRules = 0;
std::string g_sLoadStart;

// Inside the matcher's subset: no pseudo-class or element, no other attribute operator or
// combinator, nothing above the body, no escapes.
bool InsideSubset(const std::wstring& s)
{
    return s.find_first_of(L":~\\|^$") == std::wstring::npos && s.find(L"*=") == std::wstring::npos &&
           s.find(L"html") == std::wstring::npos && s.find(L"head") == std::wstring::npos;
}

void Measure()
{
    CInspectorPage page;
    page.code.SetCodeTree(InspectorTest::ParseNow(page.pDocument, L"HTML", true));
    page.pCodeFiller->Refill();
    page.pBuilder->Refill();
    Web::CPageBridge& bridge = page.pBrowser->GetPageBridge();
    bridge.SettleSheets();

    // Every selector of every sheet, as the engine gives them, once in each world.
    std::vector<std::wstring> aSelectors;
    for (const std::shared_ptr<CHtmlStyleSheetWrap>& pSheet : page.dom.GetDocument()->GetStyleSheets())
        for (const std::shared_ptr<CHtmlStyleSheetRuleWrap>& pRule : pSheet->GetRules())
            if (CCSSStyleRuleWrap* pStyle = pRule->GetStyle())
                aSelectors.push_back(pStyle->GetSelectorText());
    g_nSelectors = aSelectors.size();
    Answer(page.pBrowser, L"window.__qmSelectors = []; for (const s of document.styleSheets) for (const r of "
                          L"s.cssRules) if (r.style && typeof r.selectorText === 'string') "
                          L"window.__qmSelectors.push(r.selectorText); String(window.__qmSelectors.length)");

    std::vector<std::shared_ptr<CHTMLDOMContentNode>> aNodes;
    for (auto n = page.dom.GetContentNodeTree()->begin(); n; n = CHTMLDOMContent::NodeTree::next(n))
        if (!n->data->IsRoot())
            aNodes.push_back(n->data);
    // The sheets opened after the page was built, the page staying the active document.
    CPageSections sections(page, CPageSections::OpenSheets());
    CHTMLDOMToBufferCSSCodeContentFiller& codeFiller = *sections.pCodeFiller;
    CBufferCSSCodeContent& codeBuffer = sections.codeCss;
    g_nCodeSheets = codeFiller.GetSheetContents().size();
    CCSSSelectorMatcher matcher;
    for (std::size_t n = 0; n < 50 && n < aNodes.size(); ++n)
    {
        const std::size_t i = n * aNodes.size() / 50;
        const std::shared_ptr<CHtmlElementWraped> pElement = aNodes[i]->GetElement();
        const int nIndex = pElement->GetSourceIndex();
        // The engine's loop, five times over, timed inside the engine; its answers once.
        const std::wstring sEngine = Answer(
            page.pBrowser, L"(function () { var e = document.getElementsByTagName('*')[" + std::to_wstring(nIndex) +
                               L"], o = '', t = performance.now(); for (var k = 0; k < 5; ++k) for (const s of "
                               L"window.__qmSelectors) e.matches(s); t = (performance.now() - t) / 5; for (const s "
                               L"of window.__qmSelectors) o += e.matches(s) ? '1' : '0'; return t + ' ' + o; })()");
        const std::size_t nBlank = sEngine.find(L' ');
        g_engine.push_back(std::stod(sEngine.substr(0, nBlank)));
        const std::wstring sBits = sEngine.substr(nBlank + 1);
        // The matcher over the same selectors, its facts read once (as a section reads them) and
        // then from what it keeps.
        CCSSSelectorMatcher::CElementFacts facts(pElement);
        std::vector<bool> aMatched(aSelectors.size());
        int nSpecificity = 0;
        for (std::size_t k = 0; k < aSelectors.size(); ++k)
            aMatched[k] = matcher.MatchElement(facts, aSelectors[k], nSpecificity);
        std::vector<double> aRuns;
        for (int r = 0; r < 5; ++r)
            aRuns.push_back(QM::Bench::Milliseconds(
                [&]
                {
                    for (const std::wstring& sSelector : aSelectors)
                        benchmark::DoNotOptimize(matcher.MatchElement(facts, sSelector, nSpecificity));
                }));
        g_matcher.push_back(QM::Bench::Median(aRuns));
        if (sBits.size() == aSelectors.size() &&
            matcher.GetExcludedTags().end() ==
                std::find(matcher.GetExcludedTags().begin(), matcher.GetExcludedTags().end(), facts.Tag()))
            for (std::size_t k = 0; k < aSelectors.size(); ++k)
                if (InsideSubset(aSelectors[k]))
                {
                    ++g_nCompared;
                    g_nAgreed += aMatched[k] == (sBits[k] == L'1');
                }

        // The selection, through the bind storage's signal as a pane fires it.
        const CNodeBindStorage::BindPtr pBind = page.binds.FindBind(aNodes[i].get(), &page.dom);
        const std::uint64_t nTrips = bridge.GetRoundTrips();
        g_selection.push_back(QM::Bench::Milliseconds([&] { page.binds.FireSelected(pBind, L"click"); }));
        g_trips.push_back(double(bridge.GetRoundTrips() - nTrips));
        try
        {
            if (auto pCode = std::dynamic_pointer_cast<CBufferCSSSectionNode>(pBind->GetNode(&codeBuffer)))
                g_nCodeRules += pCode->GetRules().size();
        }
        catch (const CNoSuchNodeInBindException&)
        {
        }
    }
}

void BM_InspectorCSSMatch(benchmark::State& state)
{
    DocTest::Host();
    Site();
    g_sLoadStart = QM::Bench::LoadAverages();
    for (auto _ : state)
        Measure();
    state.SetLabel("the CSS of 50 elements of the page");
}
BENCHMARK(BM_InspectorCSSMatch)->Iterations(1)->Unit(benchmark::kMillisecond);

void Report()
{
    if (g_matcher.empty() || g_engine.empty())
        return;
    PrintBuildAndLoad(g_sLoadStart);
    const double dMatcher = QM::Bench::Median(g_matcher);
    const double dEngine = QM::Bench::Median(g_engine);
    std::printf("%zu selectors, %zu elements: matcher per element median %.3f ms, the engine's element.matches() "
                "loop %.3f ms; ratio %.2f (target <= 0.5)\n",
                g_nSelectors, g_matcher.size(), dMatcher, dEngine, dEngine > 0 ? dMatcher / dEngine : -1.0);
    std::printf("agreement inside the subset: %lld of %lld (%.2f %%; target 100 %%)\n", g_nAgreed, g_nCompared,
                g_nCompared ? 100.0 * double(g_nAgreed) / double(g_nCompared) : 0.0);
    std::printf("a selection until both sections are built (the page's live sheets and %zu sheets opened as "
                "documents, %zu code rules listed in all): median %.2f ms, max %.2f ms (target < 30 ms); "
                "round trips per selection: median %.0f, max %.0f\n",
                g_nCodeSheets, g_nCodeRules, QM::Bench::Median(g_selection),
                *std::max_element(g_selection.begin(), g_selection.end()), QM::Bench::Median(g_trips),
                *std::max_element(g_trips.begin(), g_trips.end()));
    DocTest::StopHost();
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage", 0);
    return QM::Bench::RunOffscreen(argc, argv, &Report);
}
