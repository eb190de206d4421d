// What the inspector's page costs after an edit, on the WordPress-sized page of the preview's
// benchmark (with Debian's block-library sheet), in the running host with the real engine
// offscreen:
// - the HTML code content's fill over the already parsed tree, against xmllint's own parse of
//   the same file ("Parsing took" of --timing, without its start; target: at most 0.5 of it);
// - one character typed into a text of the source, through the parse, both fillers and the page
//   build, until the rebuilt page has laid out with its linked sheets (the agent's answer to a
//   layout read once they have loaded), against
//   the preview's round on the same page in the same run (save, reload without the cache, place
//   restored; target: a median at most 0.9 of it and under 150 ms), with the round trips to the
//   page per build: the page changes in place (1); an element typed instead ("<b>x</b>") is
//   made and placed in the page that stays, its sheets kept (1); both again with a recorded rule
//   edit put back (no further round trip).
// The inspector's refresh takes the preview's place for a user who edits with it open: it must
// not be the slower way to see an edit.
//   build/bin/bench_inspector_pagebuild

#include "bench/InspectorPage.h"

#include "PagePeek/components/Inspector/DOMElements/HtmlStyleWrap.h"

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

std::vector<double> g_fill, g_xmllint, g_preview;

// The rounds of one kind of edit: each whole, its parse, its build until laid out, its round
// trips.
struct SSeries
{
    std::vector<double> aTimes, aParse, aBuild;
    std::vector<std::uint64_t> aTrips;
};
SSeries g_text, g_element, g_textEdited, g_elementEdited;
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
    CInspectorPage page;
    QM::SDK::IDocument* pDocument = page.pDocument;
    CQuillmereDoc* pDoc = page.pDoc;
    CWebBrowserView* pBrowser = page.pBrowser;
    CHTMLCodeContent& code = page.code;
    CHTMLCodeContentFiller& codeFiller = *page.pCodeFiller;
    CHTMLCodeToHTMLDOMContentFiller& builder = *page.pBuilder;
    CCSSChangeList& changes = page.changes;

    // The fill alone, over the tree parsed once.
    code.SetCodeTree(InspectorTest::ParseNow(pDocument, L"HTML", true));
    for (int i = 0; i < 21; ++i)
        g_fill.push_back(QM::Bench::Milliseconds([&] { codeFiller.Refill(); }));
    for (int i = 0; i < 11; ++i)
        g_xmllint.push_back(XmllintParseMs(Site().sHtml));

    QM::Editor::IDocBuffer* pBuffer = InspectorTest::BufferOf(pDoc);
    // A character typed into a text changes the page in place; an element typed is placed into
    // it. The elements go before the first paragraph's text, the characters into its middle (the
    // page is one line).
    auto round = [&](const wchar_t* pszTyped, SSeries& series)
    {
        const bool bElement = pszTyped[0] == L'<';
        QM::Editor::CTextIterator at = pBuffer->Begin();
        at.SetPos(int(pBuffer->GetText(L"\n").find(bElement ? L"Paragraph 0" : L"some words")), 0);
        pBuffer->InsertText(at, pszTyped);
        const auto start = Clock::now();
        code.SetCodeTree(InspectorTest::ParseCaughtUp(pDocument, pBuffer, L"HTML", true));
        const auto parsed = Clock::now();
        codeFiller.Refill();
        const auto filled = Clock::now();
        builder.Refill();
        // A new document would show once its linked sheets have come: laid out then, with them.
        pBrowser->GetPageBridge().SettleSheets();
        Answer(pBrowser, L"String(document.body.offsetHeight)");
        series.aTimes.push_back(Ms(start, Clock::now()));
        series.aParse.push_back(Ms(start, parsed));
        series.aBuild.push_back(Ms(filled, Clock::now()));
        series.aTrips.push_back(builder.GetLastRoundTrips());
    };
    for (int i = 0; i < nRounds; ++i)
    {
        round(L"x", g_text);
        round(L"<b>x</b>", g_element);
    }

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
    {
        round(L"x", g_textEdited);
        round(L"<b>x</b>", g_elementEdited);
    }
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
    SSeries* const aSeries[] = {&g_text, &g_element, &g_textEdited, &g_elementEdited};
    if (g_preview.size() < 2)
        return;
    for (SSeries* p : aSeries)
        if (p->aTimes.size() < 2)
            return;
    // The first round pays for the renderer's start.
    g_preview.erase(g_preview.begin());
    for (SSeries* p : aSeries)
    {
        p->aTimes.erase(p->aTimes.begin());
        p->aParse.erase(p->aParse.begin());
        p->aBuild.erase(p->aBuild.begin());
    }
    PrintBuildAndLoad(g_sLoadStart);
    const double dFill = QM::Bench::Median(g_fill);
    const double dXmllint = QM::Bench::Median(g_xmllint);
    std::printf("HTML code content fill: median %.2f ms; xmllint's parse of the file: median %.1f ms; "
                "ratio %.2f (target <= 0.5)\n",
                dFill, dXmllint, dXmllint > 0 ? dFill / dXmllint : -1.0);
    const double dPreview = QM::Bench::Median(g_preview);
    std::printf("preview round (save, reload, place): median %.1f ms over %zu rounds\n", dPreview, g_preview.size());
    const char* const aNames[] = {"a character typed into a text (the page changed in place)",
                                  "an element typed (placed into the page)",
                                  "a character typed, with a recorded rule edit put back",
                                  "an element typed, with a recorded rule edit put back"};
    for (std::size_t i = 0; i < 4; ++i)
    {
        const SSeries& series = *aSeries[i];
        const double dRound = QM::Bench::Median(series.aTimes);
        std::printf("inspector round, %s: median %.1f ms over %zu rounds (parse %.1f, build until laid out %.1f), "
                    "%llu round trips per build; ratio %.2f (target <= 0.9 and < 150 ms)\n",
                    aNames[i], dRound, series.aTimes.size(), QM::Bench::Median(series.aParse),
                    QM::Bench::Median(series.aBuild), static_cast<unsigned long long>(series.aTrips.back()),
                    dRound / dPreview);
    }
    DocTest::StopHost();
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage", 0);
    return QM::Bench::RunOffscreen(argc, argv, &Report);
}
