// A keystroke in the incremental search bar of a 10 MB document open in the running host
// (offscreen): the box's text changes, the bar searches the whole document from the selection,
// counts every match, selects the one found and sets its counter and its box's colour, as
// typing does. Target: at most 30 ms a keystroke.
//   Typing          "renderWidget" typed and erased one character a keystroke, without match
//                   case: a short prefix matches hundreds of thousands of times in the text
//   AfterAnEdit     the same keystrokes with the document edited before each, so that each
//                   reads the document's text again
//   EnterOnward     Enter in the box: on to the next of the document's some 5,000 matches
//   FirstKeyAfterShowing  the first keystroke after Ctrl+I, with the document edited before
//   build/bin/bench_incsearch [--benchmark_repetitions=N ...]

#include "Quillmere/TextDocument/tests/DocHost.h"

#include "BenchSupport.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/IBCG/IBCGControls.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IView.h"
#include "Lib/testing/TempFolder.h"
#include "Quillmere/Components/FindReplComponent/FindReplCmp.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/EditorText.h"
#include "Quillmere/Components/FindReplComponent/IncrementalSearch/ISBar.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/File.h"
#include "Win/Gui/Messages.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

constexpr size_t kFileBytes = 10u << 20;
constexpr int kMatches = 5000;

// A PHP file of about 10 MB whose every so many lines calls renderWidget.
std::string BigSource()
{
    const std::string sFiller = "    $total += compute_line($value, 12345); // an ordinary line of code\n";
    const std::string sMatch = "    $html .= renderWidget($items[67890], $options); // the one to find\n";
    const size_t nLines = kFileBytes / sFiller.size();
    const size_t nEvery = nLines / kMatches;
    std::string s = "<?php\n";
    s.reserve(kFileBytes + 1024);
    for (size_t i = 0; i < nLines; ++i)
        s += i % nEvery == nEvery / 2 ? sMatch : sFiller;
    return s;
}

struct SSetup
{
    QM::Testing::CTempFolder folder{"qm_incsearch_bench"};
    CQuillmereDoc* pDoc = nullptr;
    QM::Find::CISBar* pBar = nullptr;
    std::string sError;

    SSetup()
    {
        DocTest::Host();
        DocTest::Pump(200);
        const std::wstring sPath = folder.W() + L"/big.php";
        Win::WriteFileAtomic(sPath, BigSource());
        pDoc = DocTest::Doc(DocTest::Manager().OpenDocument(sPath, nullptr, true));
        if (!pDoc)
        {
            sError = "the file did not open";
            return;
        }
        DocTest::Pump(200);
        auto* pView = static_cast<QM::SDK::IView*>(DocTest::ViewOf(pDoc));
        pView->Activate(true);
        DocTest::Pump(50);
        auto* pComponent =
            dynamic_cast<QM::Find::CFindReplCmp*>(DocTest::Host().GetComponent(QM::Find::kFindReplComponentName).get());
        if (!pComponent)
        {
            sError = "no find component";
            return;
        }
        QM::Find::CIncrementalSearchManager* pManager = pComponent->GetIncrementalSearchManager();
        pManager->ToggleBar();
        pBar = pManager->GetBar(pView);
        if (!pBar || !pBar->IsShown())
            sError = "the bar did not show";
        DocTest::Pump(50);
    }

    // One keystroke: the box takes the text as typing gives it to the box.
    void Key(const std::wstring& sText) { pBar->GetEditBox()->SetText(sText, 0); }
    // Outside the time: a keystroke that found nothing fails the run; the repaints it asked
    // for are done.
    void Settle(benchmark::State& state)
    {
        state.PauseTiming();
        if (pBar->IsAlerted())
            state.SkipWithError("the text was not found");
        DocTest::Pump(1);
        state.ResumeTiming();
    }
    void CaretToStart()
    {
        QM::Find::EditorText::Select(DocTest::ViewOf(pDoc)->GetViewEdit(), 0, 0, false);
    }
};

SSetup& Setup()
{
    static SSetup s_setup;
    return s_setup;
}

// The setup, or null when it failed (the benchmark then reports why).
SSetup* Ready(benchmark::State& state)
{
    SSetup& setup = Setup();
    if (setup.sError.empty())
        return &setup;
    state.SkipWithError(setup.sError.c_str());
    return nullptr;
}

// The prefixes of "renderWidget" in the order typing and erasing give them, each selecting
// the first call of the document.
const std::vector<std::wstring>& Keystrokes()
{
    static const std::vector<std::wstring> a = []
    {
        const std::wstring sWord = L"renderwidget";
        std::vector<std::wstring> v;
        for (size_t n = 1; n <= sWord.size(); ++n)
            v.push_back(sWord.substr(0, n));
        for (size_t n = sWord.size() - 1; n >= 1; --n)
            v.push_back(sWord.substr(0, n));
        return v;
    }();
    return a;
}

void Type(benchmark::State& state, bool bEditFirst)
{
    SSetup* pSetup = Ready(state);
    if (!pSetup)
        return;
    SSetup& setup = *pSetup;
    QM::Editor::IDocBuffer* pBuffer = DocTest::ViewOf(setup.pDoc)->GetViewEdit()->GetDocBuffer();
    size_t nKey = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        setup.CaretToStart();
        if (bEditFirst)
        {
            // One character typed and taken away again: the text is the same, but it changed.
            QM::Editor::CTextIterator at = pBuffer->Begin() + 6;
            QM::Editor::CTextIterator end = pBuffer->InsertText(at, L"x");
            QM::Editor::CTextIterator from = pBuffer->Begin() + 6;
            pBuffer->DeleteText(from, end);
        }
        const std::wstring& sText = Keystrokes()[nKey++ % Keystrokes().size()];
        state.ResumeTiming();
        setup.Key(sText);
        setup.Settle(state);
    }
    state.counters["target_ms"] = 30;
}

void BM_Typing(benchmark::State& state)
{
    Type(state, false);
}
BENCHMARK(BM_Typing)->Unit(benchmark::kMillisecond)->Iterations(46);

void BM_AfterAnEdit(benchmark::State& state)
{
    Type(state, true);
}
BENCHMARK(BM_AfterAnEdit)->Unit(benchmark::kMillisecond)->Iterations(46);

void BM_EnterOnward(benchmark::State& state)
{
    SSetup* pSetup = Ready(state);
    if (!pSetup)
        return;
    SSetup& setup = *pSetup;
    setup.CaretToStart();
    setup.Key(L"renderwidget");
    for (auto _ : state)
    {
        if (!setup.pBar->GetEditBox())
            break;
        setup.pBar->OnEditMessage(Win::WM_KEYDOWN, 0, Win::VK_RETURN);
        setup.Settle(state);
    }
    state.counters["target_ms"] = 30;
}
BENCHMARK(BM_EnterOnward)->Unit(benchmark::kMillisecond)->Iterations(40);

// Ctrl+I after an edit of the document, a pause as a person takes before typing, then the
// first keystroke: the bar reads the text while it shows, not at the key.
void BM_FirstKeyAfterShowing(benchmark::State& state)
{
    SSetup* pSetup = Ready(state);
    if (!pSetup)
        return;
    SSetup& setup = *pSetup;
    auto* pComponent =
        dynamic_cast<QM::Find::CFindReplCmp*>(DocTest::Host().GetComponent(QM::Find::kFindReplComponentName).get());
    QM::Find::CIncrementalSearchManager* pManager = pComponent->GetIncrementalSearchManager();
    QM::Editor::IDocBuffer* pBuffer = DocTest::ViewOf(setup.pDoc)->GetViewEdit()->GetDocBuffer();
    bool bLonger = false;
    for (auto _ : state)
    {
        state.PauseTiming();
        pManager->CloseActiveBar();
        QM::Editor::CTextIterator end = pBuffer->InsertText(pBuffer->Begin() + 6, L"x");
        QM::Editor::CTextIterator from = pBuffer->Begin() + 6;
        pBuffer->DeleteText(from, end);
        setup.CaretToStart();
        pManager->ToggleBar();
        DocTest::Pump(150);
        state.ResumeTiming();
        // A text other than the one the box kept: a key that changes it.
        bLonger = !bLonger;
        setup.Key(bLonger ? L"renderwidget" : L"renderwidge");
        setup.Settle(state);
    }
    state.counters["target_ms"] = 30;
}
BENCHMARK(BM_FirstKeyAfterShowing)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return QM::Bench::RunOffscreen(argc, argv,
                                   []
                                   {
                                       DocTest::CloseAllDocuments();
                                       DocTest::StopHost();
                                   });
}
