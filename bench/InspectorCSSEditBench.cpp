// An edit in the inspector's CSS pane on the WordPress-sized page (bench/PreviewRounds.h: the
// front page with Debian's block-library sheet and the theme sheet), in the running host with the
// real engine offscreen, the panes wired by the view content manager storage as the inspector
// wires them: an element whose rule from block-library.css has a length in its pane is picked,
// then each round types one digit into that length in the CSS pane, until the block-library.css
// document holds the edit (one write, one undo step) and the inspector's page has the rule's new
// value and has restyled (the agent reads the live rule and lays the page out). The pane's parse
// is asked at once, as for a click in bench_inspector_navigate: the parse delay that a pane waits
// for after typing is printed apart.
// Baseline, in the same run: the preview's round of bench_preview_refresh on the same page (a
// character typed in the page's editor, saved, the preview reloaded and placed).
// Target: a median at most 0.5 of the round and under 100 ms. Printed with it: the writes into the
// sheet per keystroke (1) and the round trips to the page per keystroke.
//   build/bin/bench_inspector_cssedit

#include "bench/InspectorPage.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IView.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/CSSDocOpener.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/CSSRuleChanger.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/HighLighterManager.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManager.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManagerStorage.h"
#include "PagePeek/components/Inspector/Inspector.h"
#include "PagePeek/HandlerManagement/PreviewDocument.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "PagePeek/components/Ui/FrameStorage.h"
#include "PagePeek/components/Ui/ViewStorage/ViewStorageCode.h"
#include "Quillmere/View/QuillmereView.h"

#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace PreviewBench;
using namespace QM::PagePeek;

std::vector<double> g_preview, g_edit, g_trips, g_writes;
int g_nWrong = 0;
std::string g_sLoadStart, g_sRule;

// The same length: the page writes a long number in exponent form ("4.2e+06px") and may keep
// the blank before a custom property's value.
bool SameLength(const std::wstring& sPage, const std::wstring& sTyped)
{
    wchar_t* pPageEnd = nullptr;
    wchar_t* pTypedEnd = nullptr;
    const double dPage = std::wcstod(sPage.c_str(), &pPageEnd);
    const double dTyped = std::wcstod(sTyped.c_str(), &pTypedEnd);
    if (pPageEnd == sPage.c_str() || pTypedEnd == sTyped.c_str())
        return false;
    return std::abs(dPage - dTyped) <= 1e-9 * std::abs(dTyped) && std::wstring(pPageEnd) == std::wstring(pTypedEnd);
}

// Where the digits of a length's whole part end in its text (" 12px": 3, "1.75em": 1), 0 for
// anything else.
std::size_t LengthDigits(const std::wstring& sText)
{
    const std::size_t nBlanks = sText.find_first_not_of(L" \t");
    if (nBlanks == std::wstring::npos)
        return 0;
    std::wstring sValue = sText.substr(nBlanks);
    while (!sValue.empty() && std::iswspace(sValue.back()))
        sValue.pop_back();
    std::size_t n = 0;
    while (n < sValue.size() && std::iswdigit(sValue[n]))
        ++n;
    std::size_t nUnit = n;
    if (nUnit < sValue.size() && sValue[nUnit] == L'.')
        for (++nUnit; nUnit < sValue.size() && std::iswdigit(sValue[nUnit]);)
            ++nUnit;
    const std::wstring sUnit = sValue.substr(nUnit);
    return n > 0 && sValue[0] != L'0' && (sUnit == L"px" || sUnit == L"em" || sUnit == L"rem") ? nBlanks + n : 0;
}

void Measure()
{
    QM::SDK::IDocument* pPage = DocTest::Manager().OpenDocument(Site().sHtml, nullptr, true);
    pPage->Activate();
    DocTest::Pump(20);
    CFrameStorage* pFrame = CurrentStorage();
    pFrame->SwitchToGroup(2);
    auto* pBrowser = dynamic_cast<CWebBrowserView*>(pFrame->GetBrowserViewStorage()->GetBrowser());
    DocTest::PumpUntil([&] { return Settled(pBrowser) && pBrowser->GetLocationUrl() == L"about:blank"; }, 30000);
    CViewStorageCodeCSS* pCss = pFrame->GetCSSViewStorage();
    // The frame's own inspector wired its panes and built its page when the frame switched to it.
    CInspector* pInspector = pFrame->GetPreviewDocument()->GetInspectorImpl();
    CViewContentManagerStorageWithCSS* pStorage = pInspector->GetViewContentManagerStorage();
    CHTMLDOMContent* pDom = pStorage->GetHTMLDOMManager()->GetDOMContent();
    WaitFor([&] { return pDom->GetContentNodeTree()->begin() && pDom->GetContentNodeTree()->begin()->first_child; });
    pBrowser->GetPageBridge().SettleSheets();

    QM::Editor::IViewEdit* pPane = pCss->GetStandartView()->GetViewEdit();
    CDynCSSCodeContent* pDyn = pStorage->GetDynCSSManager()->GetDynContent();
    CCSSDocOpener* pOpener = pStorage->GetCSSDocOpener();
    // An element with a rule of block-library.css that has a length in the pane.
    std::shared_ptr<CDynCSSCodeRule> pPaneRule;
    CDynCSSCodePropertyValue* pValue = nullptr;
    std::wstring sName;
    // The page's elements that a rule of block-library.css with a length in it matches, by their
    // index among the page's elements.
    const std::wstring sCandidates = Answer(
        pBrowser,
        L"(function(){var all=document.getElementsByTagName('*'),out=[];for(const s of document.styleSheets){"
        L"if(!s.href||!s.href.endsWith('block-library.css'))continue;for(const r of s.cssRules){if(!r.style)continue;"
        L"var ok=false;for(var k=0;k<r.style.length;k++)if(/^[1-9][0-9]*([.][0-9]+)?(px|em|rem)$/.test(r.style.getPropertyValue(r.style[k])))ok=true;"
        L"if(!ok)continue;var e;try{e=document.querySelector(r.selectorText);}catch(x){}if(!e)continue;"
        L"out.push(Array.prototype.indexOf.call(all,e));if(out.length>=80)return out.join(',');}}return out.join(',');})()");
    std::vector<ContentBindKey> aCandidates;
    for (std::size_t n = 0; n < sCandidates.size();)
    {
        const std::size_t nEnd = std::min(sCandidates.find(L',', n), sCandidates.size());
        aCandidates.push_back(ContentBindKey(std::stoul(sCandidates.substr(n, nEnd - n))));
        n = nEnd + 1;
    }
    std::printf("%zu candidate elements\n", aCandidates.size());
    std::fflush(stdout);
    for (auto p = pDom->GetContentNodeTree()->begin(); p && !pValue; p = CHTMLDOMContent::NodeTree::next(p))
    {
        if (p->data->IsRoot() ||
            std::find(aCandidates.begin(), aCandidates.end(), p->data->GetBindKey()) == aCandidates.end())
            continue;
        pStorage->GetHighLighterManager()->HighLight(p->data, pDom, L"onmouseclick");
        WaitFor([&] { return pDyn->GetState() == 0; }, 5000);
        InspectorTest::ParseNow(pCss->GetContentDocument(), L"CSS");
        WaitFor([&] { return pDyn->GetState() == 0; }, 5000);
        auto top = pDyn->GetContentNodeTree()->begin();
        if (!top || !top->first_child)
            continue;
        const std::shared_ptr<CDynCSSCodeContentNode> pRoot = top->first_child->data;
        const CNodeBindStorage::BindPtr pBind = pInspector->GetBindStorage()->FindBind(pRoot.get(), pDyn);
        auto pSection = std::dynamic_pointer_cast<CBufferCSSSectionNode>(pBind->GetNode(pOpener->GetBufferCSSCodeContent()));
        if (!pSection || pSection->GetRules().size() != pRoot->GetRules()->GetRules().size())
            continue;
        for (std::size_t i = 0; i < pSection->GetRules().size() && !pValue; ++i)
        {
            const std::wstring& sReference = pSection->GetRules()[i]->GetReference();
            if (sReference.size() < 17 || sReference.substr(sReference.size() - 17) != L"block-library.css")
                continue;
            for (CDynCSSCodeProperty* pProperty : pRoot->GetRules()->GetRules()[i]->GetProperties())
                if (pProperty->GetValue() && LengthDigits(pProperty->GetValue()->GetText()) > 0)
                {
                    pPaneRule = pRoot->GetRules()->GetRules()[i];
                    pValue = pProperty->GetValue();
                    sName = pProperty->GetName()->GetText();
                    g_sRule = InspectorTest::Narrow(pSection->GetRules()[i]->GetSelector() + L" { " + sName + L": " + pValue->GetText() + L" }");
                    break;
                }
        }
    }
    if (!pValue)
    {
        std::printf("no element has a length of block-library.css in its pane\n");
        return;
    }
    const std::wstring sSelector = pPaneRule->GetSelector();
    std::wstring sValue = pValue->GetText();
    const std::size_t nDigits = LengthDigits(sValue);
    // The page gives the value without the blanks around it.
    const std::size_t nLead = sValue.find_first_not_of(L" \t");
    auto trimmed = [&] {
        std::wstring s = sValue.substr(nLead);
        while (!s.empty() && std::iswspace(s.back()))
            s.pop_back();
        return s;
    };
    const SCodeRange range = pValue->GetRange();
    QM::SDK::IDocument* pSheet = nullptr;
    for (QM::SDK::IDocument* p : pOpener->GetOpenedDocuments())
        if (p->GetPathName().find(L"block-library.css") != std::wstring::npos)
            pSheet = p;
    QM::Editor::IViewEdit* pSheetEdit = pSheet->GetActiveView()->GetViewEdit();
    int nWrites = 0;
    boost::signals2::scoped_connection c =
        pSheetEdit->GetDocBuffer()->sigAfterTextInsert.connect([&](const auto&, const auto&) { ++nWrites; });
    auto* pPaneView = dynamic_cast<CQuillmereView*>(pCss->GetStandartView());
    CCSSChangeList* pChanges = pStorage->GetDOMChanger()->GetChangeList();
    Web::CPageBridge& bridge = pBrowser->GetPageBridge();
    std::wstring sTrimmedSelector = sSelector;
    while (!sTrimmedSelector.empty() && std::iswspace(sTrimmedSelector.back()))
        sTrimmedSelector.pop_back();
    const std::wstring sLive =
        L"(function(){for(const s of document.styleSheets){if(!s.href||!s.href.endsWith('block-library.css'))continue;"
        L"for(const r of s.cssRules)if(r.selectorText&&r.selectorText.replace(/\\s+/g,' ')===" +
        std::wstring(L"'") + sTrimmedSelector + L"'.replace(/\\s+/g,' '))" +
        L"{document.body.offsetHeight;return r.style.getPropertyValue('" + sName + L"');}}return 'none';})()";
    for (int i = 0; i < 16; ++i)
    {
        // The value's range may start before the value's text (at the colon of a custom property):
        // the digit goes after the value's own digits, where the pane's line has them.
        QM::Editor::CTextIterator lineStart = pPane->GetDocBuffer()->Begin();
        lineStart.SetPos(0, range.m_nStartLine);
        QM::Editor::CTextIterator lineEnd = lineStart;
        lineEnd.SetPos(lineStart.GetCurLineLength(), range.m_nStartLine);
        const std::wstring sLine = pPane->GetDocBuffer()->GetText(lineStart, lineEnd, L"\n");
        const std::size_t nValueAt = sLine.find(trimmed(), std::size_t(range.m_nStartColumn));
        QM::Editor::CTextIterator pos = pPane->GetDocBuffer()->Begin();
        pos.SetPos(nValueAt == std::wstring::npos ? range.m_nStartColumn + int(nDigits)
                                                  : int(nValueAt + nDigits - nLead),
                   range.m_nStartLine);
        pPane->GetTextProcessor()->GetSelection()->SetSel(
            QM::Editor::SViewRange(*pPane->GetViewBuffer(), QM::Editor::SDocRange(pos, pos)), true);
        pPane->GetWnd()->sigSetFocus(nullptr);
        sValue.insert(nDigits, L"0");
        const int nWritesBefore = nWrites;
        const std::uint64_t nTrips = bridge.GetRoundTrips();
        const auto start = Clock::now();
        QTest::keyClicks(pPaneView->GetWidget(), QStringLiteral("0"));
        InspectorTest::ParseNow(pCss->GetContentDocument(), L"CSS");
        const bool bWritten = WaitFor([&] { return nWrites > nWritesBefore; }, 10000);
        // The rule's one record holds the value just typed.
        const bool bRecorded = WaitFor(
            [&]
            {
                const std::vector<SCSSChangeRecord>& aRecords = pChanges->GetRecords();
                return std::any_of(aRecords.begin(), aRecords.end(), [&](const SCSSChangeRecord& record)
                                   { return record.sStyleText.find(trimmed()) != std::wstring::npos; });
            },
            10000);
        // The page has the rule's new text once the agent, after the queued writes, lays it out.
        bridge.Flush();
        const bool bLive = bWritten && bRecorded && SameLength(Answer(pBrowser, sLive), trimmed());
        const double dMs = Ms(start, Clock::now());
        if (!bWritten || !bLive)
        {
            ++g_nWrong;
            std::printf("round %d: written %d, recorded %d, live [%ls] for [%ls]\n", i, int(bWritten), int(bRecorded),
                        Answer(pBrowser, sLive).c_str(), trimmed().c_str());
            continue;
        }
        g_edit.push_back(dMs);
        g_trips.push_back(double(bridge.GetRoundTrips() - nTrips));
        DocTest::Pump(30);
        g_writes.push_back(double(nWrites - nWritesBefore));
        WaitFor([&] { return pDyn->GetState() == 0; }, 5000);
    }
    // Every keystroke one undo step of the sheet.
    int nSteps = 0;
    while (pSheetEdit->GetUndoRedo()->CanUndo() && nSteps < 1000)
    {
        pSheetEdit->GetUndoRedo()->Undo(pSheetEdit);
        ++nSteps;
    }
    std::printf("undo steps in the sheet after %zu keystrokes: %d\n", g_edit.size() + std::size_t(g_nWrong), nSteps);
    DocTest::Manager().CloseAll()->Close();
    DocTest::Pump(0);
}

void BM_InspectorCSSEdit(benchmark::State& state)
{
    DocTest::Host();
    Site();
    g_sLoadStart = QM::Bench::LoadAverages();
    for (auto _ : state)
    {
        Rounds(Site().sHtml, 12, &g_preview, nullptr, nullptr);
        Measure();
    }
    state.SetLabel("a digit typed into a rule of block-library.css in the CSS pane");
}
BENCHMARK(BM_InspectorCSSEdit)->Iterations(1)->Unit(benchmark::kMillisecond);

void Report()
{
    if (g_preview.size() < 2 || g_edit.size() < 2)
    {
        std::printf("too few measured: %zu preview rounds, %zu edits (%d wrong)\n", g_preview.size(), g_edit.size(),
                    g_nWrong);
        DocTest::StopHost();
        return;
    }
    // The first of each pays for the renderer's start and the first layouts.
    g_preview.erase(g_preview.begin());
    g_edit.erase(g_edit.begin());
    PrintBuildAndLoad(g_sLoadStart);
    std::printf("the rule: %s\n", g_sRule.c_str());
    const double dPreview = QM::Bench::Median(g_preview);
    std::printf("preview round (save, reload, place): median %.1f ms over %zu rounds\n", dPreview, g_preview.size());
    const double dEdit = QM::Bench::Median(g_edit);
    std::printf("a digit typed in the CSS pane until the sheet holds it and the page has the rule's value: median "
                "%.1f ms, 95th percentile %.1f ms over %zu keystrokes (%d wrong); ratio %.2f (target <= 0.5 and < 100 "
                "ms); writes into the sheet per keystroke: median %.0f, max %.0f; round trips per keystroke: median "
                "%.0f, max %.0f\n",
                dEdit, QM::Bench::Percentile(g_edit, 0.95), g_edit.size(), g_nWrong, dEdit / dPreview,
                QM::Bench::Median(g_writes), QM::Bench::Percentile(g_writes, 1.0), QM::Bench::Median(g_trips),
                QM::Bench::Percentile(g_trips, 1.0));
    DocTest::StopHost();
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage", 0);
    return QM::Bench::RunOffscreen(argc, argv, &Report);
}
