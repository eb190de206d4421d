// What the inspector's page costs after an edit, on the WordPress-sized page of the preview's
// benchmark (with Debian's block-library sheet), in the running host with the real engine
// offscreen:
// - the HTML code content's fill over the already parsed tree, against xmllint's own parse of
//   the same file ("Parsing took" of --timing, without its start; target: at most 0.5 of it);
// - one character typed into the source, through the parse, both fillers, the page build and
//   the re-application of a recorded rule edit, until the rebuilt page has laid out (the agent's
//   answer to a layout read), against the preview's round on the same page in the same run
//   (save, reload without the cache, place restored; target: a median at most 0.9 of it and
//   under 150 ms), with the round trips to the page per build (2, 3 with recorded edits).
// The inspector's refresh takes the preview's place for a user who edits with it open: it must
// not be the slower way to see an edit.
//   build/bin/bench_inspector_pagebuild

#include "bench/PreviewRounds.h"

#include "PagePeek/components/Inspector/ContentManagment/Binding/NodeBindStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLDOMContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/HTMLCodeFillers.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlDomDocumentWrap.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlStyleWrap.h"
#include "tests/integration/inspector/InspectorTextHost.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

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

std::vector<double> g_fill, g_xmllint, g_inspector, g_edited, g_preview, g_parse, g_pagebuild;
std::vector<std::uint64_t> g_trips, g_editedTrips;
std::string g_sLoadStart;

// xmllint's own figure for its parse of the file; negative when it does not run or say.
double XmllintParseMs(const std::wstring& sPath)
{
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), QStringList{QStringLiteral("--html"), QStringLiteral("--noout"),
                                                         QStringLiteral("--timing"),
                                                         QString::fromStdWString(sPath)});
    if (!xmllint.waitForFinished(30000))
        return -1;
    const QString sOut = QString::fromLocal8Bit(xmllint.readAllStandardError());
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Parsing took (\\d+) ms")).match(sOut);
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

void InspectorRounds(int nRounds)
{
    QM::SDK::IDocument* pDocument = DocTest::Manager().OpenDocument(Site().sHtml, nullptr, true);
    pDocument->Activate();
    DocTest::Pump(20);
    CQuillmereDoc* pDoc = DocTest::Doc(pDocument);
    CFrameStorage* pStorage = CurrentStorage();
    pStorage->SwitchToGroup(2);
    auto* pBrowser = dynamic_cast<CWebBrowserView*>(pStorage->GetBrowserViewStorage()->GetBrowser());
    DocTest::PumpUntil([&] { return Settled(pBrowser) && pBrowser->GetLocationUrl() == L"about:blank"; }, 30000);
    pBrowser->GetPageBridge().SetSourceUrl(Site().sHtml);

    CNodeBindStorage binds;
    CCSSChangeList changes;
    CHTMLCodeContent code(nullptr);
    code.SetDocBuffer(InspectorTest::BufferOf(pDoc));
    code.Init();
    CHTMLDOMContent dom(nullptr, nullptr);
    dom.Init();
    dom.SetDocument(std::shared_ptr<CHtmlDomDocumentWrap>(pBrowser->GetDomDocument()));
    CHTMLCodeContentFiller codeFiller(&binds, &code);
    std::wstring sFolder = Web::NormalizeUrl(Site().folder.W() + L"/");
    CHTMLCodeToHTMLDOMContentFiller builder(&binds, &code, nullptr, &dom, sFolder, &DocTest::Host());
    builder.SetChangeList(&changes);

    // The fill alone, over the tree parsed once.
    code.SetCodeTree(InspectorTest::ParseNow(pDocument, L"HTML", true));
    for (int i = 0; i < 21; ++i)
        g_fill.push_back(QM::Bench::Milliseconds([&] { codeFiller.Refill(); }));
    for (int i = 0; i < 11; ++i)
        g_xmllint.push_back(XmllintParseMs(Site().sHtml));

    QM::Editor::IDocBuffer* pBuffer = InspectorTest::BufferOf(pDoc);
    const int nColumn = int(pBuffer->GetText(L"\n").find(L"Paragraph 0"));
    auto round = [&](std::vector<double>& aTimes, std::vector<std::uint64_t>& aTrips)
    {
        QM::Editor::CTextIterator at = pBuffer->Begin();
        at.SetPos(nColumn, 0);
        pBuffer->InsertText(at, L"x");
        const auto start = Clock::now();
        code.SetCodeTree(InspectorTest::ParseCaughtUp(pDocument, pBuffer, L"HTML", true));
        const auto parsed = Clock::now();
        codeFiller.Refill();
        const auto filled = Clock::now();
        builder.Refill();
        Answer(pBrowser, L"String(document.body.offsetHeight)");
        aTimes.push_back(Ms(start, Clock::now()));
        if (&aTimes == &g_inspector)
        {
            g_parse.push_back(Ms(start, parsed));
            g_pagebuild.push_back(Ms(filled, Clock::now()));
        }
        aTrips.push_back(builder.GetLastRoundTrips());
    };
    for (int i = 0; i < nRounds; ++i)
        round(g_inspector, g_trips);

    // A recorded edit of the theme's first rule, put back at every build.
    std::unique_ptr<CHtmlDomDocumentWrap> pPage(pBrowser->GetDomDocument());
    for (const std::shared_ptr<CHtmlStyleSheetWrap>& pSheet : pPage->GetStyleSheets())
    {
        // The rule owns the style it answers: it is kept while the style is used.
        const std::vector<std::shared_ptr<CHtmlStyleSheetRuleWrap>> aRules = pSheet->GetRules();
        if (pSheet->GetHref().find(L"theme.css") == std::wstring::npos || aRules.empty())
            continue;
        if (CCSSStyleRuleWrap* pStyle = aRules.front()->GetStyle())
        {
            pStyle->SetStyleText(L"margin: 0; font: 17px/1.6 serif");
            changes.Record(L"margin: 0; font: 17px/1.6 serif", *pStyle);
        }
    }
    for (int i = 0; i < nRounds; ++i)
        round(g_edited, g_editedTrips);
    DocTest::Manager().CloseAll()->Close();
    DocTest::Pump(0);
}

void BM_InspectorPageBuild(benchmark::State& state)
{
    DocTest::Host();
    Site();
    g_sLoadStart = QM::Bench::LoadAverages();
    for (auto _ : state)
    {
        Rounds(Site().sHtml, 12, &g_preview, nullptr, nullptr);
        InspectorRounds(16);
    }
    state.SetLabel("edit, then the inspector's page");
}
BENCHMARK(BM_InspectorPageBuild)->Iterations(1)->Unit(benchmark::kMillisecond);

void Report()
{
    if (g_preview.size() < 2 || g_inspector.size() < 2 || g_edited.size() < 2)
        return;
    // The first round pays for the renderer's start.
    g_preview.erase(g_preview.begin());
    g_inspector.erase(g_inspector.begin());
    g_edited.erase(g_edited.begin());
#ifdef NDEBUG
    const char* pszBuild = "optimised, NDEBUG";
#else
    const char* pszBuild = "optimised with checks on (or Debug)";
#endif
    std::printf("build: %s; load at the start %s, at the end %s\n", pszBuild, g_sLoadStart.c_str(),
                QM::Bench::LoadAverages().c_str());
    const double dFill = QM::Bench::Median(g_fill);
    const double dXmllint = QM::Bench::Median(g_xmllint);
    std::printf("HTML code content fill: median %.2f ms; xmllint's parse of the file: median %.1f ms; "
                "ratio %.2f (target <= 0.5)\n",
                dFill, dXmllint, dXmllint > 0 ? dFill / dXmllint : -1.0);
    const double dPreview = QM::Bench::Median(g_preview);
    const double dInspector = QM::Bench::Median(g_inspector);
    const double dEdited = QM::Bench::Median(g_edited);
    std::printf("preview round (save, reload, place): median %.1f ms over %zu rounds\n", dPreview, g_preview.size());
    std::printf("inspector round (parse, fillers, build, layout): median %.1f ms over %zu rounds, %llu round trips "
                "per build; ratio %.2f (target <= 0.9 and < 150 ms)\n",
                dInspector, g_inspector.size(), static_cast<unsigned long long>(g_trips.back()),
                dInspector / dPreview);
    std::printf("  of which the parse: median %.1f ms; the page build until laid out: median %.1f ms\n",
                QM::Bench::Median(g_parse), QM::Bench::Median(g_pagebuild));
    std::printf("  with a recorded rule edit put back: median %.1f ms, %llu round trips per build; ratio %.2f\n",
                dEdited, static_cast<unsigned long long>(g_editedTrips.back()), dEdited / dPreview);
    DocTest::StopHost();
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage", 0);
    return QM::Bench::RunOffscreen(argc, argv, &Report);
}
