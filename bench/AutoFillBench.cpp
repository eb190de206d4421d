// Typing latency with the semantic auto-fill, in the running host on WordPress's
// wp-includes/post.php (Debian's wordpress package) in a real edit view. Timed: the chain a typed
// character goes through once it is in the text, as the completion command's hook runs it (the
// editor's auto-fill manager, then the document's semantic one, with what they change). p99
// counters against the targets:
//   - ")" typed over a ")" and ">" typed after "$post-" in the middle of the file: at most 1 ms;
//   - the "*" that completes "/**" above the file's last function, writing the doc block: at
//     most 20 ms.
// On a busy machine the clock also counts the time the user-interface thread stood ready while
// other processes held every processor, which is the machine's load, not the chain's cost. So
// beside the clock's p99_ms: the processor time the thread spent in the chain (cpu_p99_ms), the
// clock less the time the thread waited for a processor (own_p99_ms: what the chain cost,
// waiting for a lock or a page included), and the share of the rounds in which other work took
// the processor from it (preempted_pct). For scale, the whole key press in the view window (the
// typing command, the parse and colouring that follow the edit, and the chain): key_p99_ms.
//   build/bin/bench_autofill   (QM_WORDPRESS names the package's folder when it is elsewhere)

#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/IAutoFillManager.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SyntaxParser/ISemanticAFManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/CodePage.h"

#include "bench/BenchSupport.h"

#include <QTest>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

struct SOpenPost
{
    CQuillmereDoc* pHost = nullptr;
    CQuillmereView* pView = nullptr;
    QM::Editor::IViewEdit* pEdit = nullptr;
    std::shared_ptr<QM::SyntaxParser::ISemanticAFManager> pManager;
    std::wstring sText;
};

// post.php open in the host and parsed whole; null host when the package is not there.
SOpenPost& Post()
{
    static SOpenPost s_post;
    if (s_post.pHost)
        return s_post;
    const std::filesystem::path path = QM::Bench::WordPressFile("wp-includes/post.php");
    if (path.empty())
        return s_post;
    s_post.pHost = DocTest::Doc(DocTest::Manager().OpenDocument(Win::FromUtf8(path.string()), nullptr, true));
    if (!s_post.pHost)
        return s_post;
    s_post.pView = DocTest::ViewOf(s_post.pHost);
    s_post.pEdit = s_post.pView->GetViewEdit();
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        DocTest::Host().GetComponent(L"IParserComponent"));
    auto pDocument = pParser->GetSynxDocManager()->GetDocument(s_post.pHost);
    pDocument->Parse(true);
    s_post.pManager =
        std::dynamic_pointer_cast<QM::SyntaxParser::ISemanticAFManager>(pDocument->GetComponent(L"ISemanticAFManager"));
    s_post.sText = DocTest::TextOf(s_post.pHost);
    return s_post;
}

// The (column, line) of an offset in the text.
QM::Base::CTextPoint PointAt(const std::wstring& s, std::size_t nOffset)
{
    QM::Base::CTextPoint pt(0, 0);
    for (std::size_t i = 0; i < nOffset; ++i)
        pt = s[i] == L'\n' ? QM::Base::CTextPoint(0, pt.y + 1) : QM::Base::CTextPoint(pt.x + 1, pt.y);
    return pt;
}

// Undoes until the text is the file's again.
void Restore(SOpenPost& post)
{
    for (int i = 0; i < 8 && DocTest::TextOf(post.pHost) != post.sText; ++i)
        post.pEdit->GetUndoRedo()->Undo(post.pEdit);
}

double KeyMs(QWidget* pWidget, char ch)
{
    const auto start = std::chrono::steady_clock::now();
    QTest::keyClick(pWidget, ch);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Types ch at the caret put at the offset, times it, and takes it back; p99 as a counter.
void TimeKeyAt(benchmark::State& state, std::size_t nOffset, const std::string& sBefore, char ch)
{
    SOpenPost& post = Post();
    if (!post.pHost)
    {
        state.SkipWithError("wp-includes/post.php of the wordpress package is not there");
        return;
    }
    const QM::Base::CTextPoint at = PointAt(post.sText, nOffset);
    QWidget* pWidget = post.pView->GetWidget();
    QM::SDK::IPreferenceVariable* pAutoFill = DocTest::Host().GetASManager()->GetVariable(L"editor_autofill");
    const QM::Bench::CRunQueueWait wait;
    std::vector<double> aMs, aCpuMs, aOwnMs, aKeyMs;
    int nPreempted = 0;
    for (auto _ : state)
    {
        // The whole key press.
        DocTest::PutCaret(post.pHost, at.x, at.y);
        if (!sBefore.empty())
            DocTest::Type(post.pView, sBefore);
        aKeyMs.push_back(KeyMs(pWidget, ch));
        Restore(post);
        DocTest::Pump(0);

        // The chain: the character typed with the auto-fill off, then handed to it.
        pAutoFill->SetInt(0);
        DocTest::PutCaret(post.pHost, at.x, at.y);
        DocTest::Type(post.pView, sBefore + ch);
        pAutoFill->SetInt(1);
        const QM::Editor::CViewTextIterator caret = post.pEdit->GetTextProcessor()->GetSelection()->GetSel().end;
        const double waitStart = wait.Ms();
        const double cpuStart = QM::Bench::ThreadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        post.pEdit->GetAutoFillManager()->OnChar(static_cast<wchar_t>(ch), caret);
        post.pManager->OnChar(static_cast<wchar_t>(ch), caret);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        aCpuMs.push_back(QM::Bench::ThreadCpuMs() - cpuStart);
        const double waitedMs = wait.Ms() - waitStart;
        nPreempted += waitedMs > 0;
        aOwnMs.push_back(std::max(0.0, ms - waitedMs));
        aMs.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
        Restore(post);
        DocTest::Pump(0);
    }
    pAutoFill->ResetToDefault();
    state.counters["p99_ms"] = QM::Bench::Percentile(aMs, 0.99);
    state.counters["median_ms"] = QM::Bench::Percentile(aMs, 0.5);
    state.counters["cpu_p99_ms"] = QM::Bench::Percentile(aCpuMs, 0.99);
    state.counters["own_p99_ms"] = QM::Bench::Percentile(aOwnMs, 0.99);
    state.counters["preempted_pct"] = 100.0 * nPreempted / double(aMs.size());
    state.counters["key_p99_ms"] = QM::Bench::Percentile(aKeyMs, 0.99);
}

std::size_t Middle(const std::wstring& s, const std::wstring& sWhat)
{
    const std::size_t n = s.find(sWhat, s.size() / 2);
    return n == std::wstring::npos ? s.find(sWhat) : n;
}

void BM_TypeOverClosingBracket(benchmark::State& state)
{
    const SOpenPost& post = Post();
    // Before the ")" of a call in the middle.
    TimeKeyAt(state, post.pHost ? Middle(post.sText, L"( $post )") + 8 : 0, "", ')');
}
BENCHMARK(BM_TypeOverClosingBracket)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_GreaterThanInPhp(benchmark::State& state)
{
    const SOpenPost& post = Post();
    // "$post->": after the "-" (the closing-tag handler asks the language and lets it be).
    TimeKeyAt(state, post.pHost ? Middle(post.sText, L"$post->") + 6 : 0, "", '>');
}
BENCHMARK(BM_GreaterThanInPhp)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DocBlockAboveLastFunction(benchmark::State& state)
{
    const SOpenPost& post = Post();
    // At the start of the last function's line: "/**" then goes right above its "function".
    const std::size_t nLast = post.pHost ? post.sText.rfind(L"\nfunction ") + 1 : 0;
    TimeKeyAt(state, nLast, "/*", '*');
}
BENCHMARK(BM_DocBlockAboveLastFunction)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

void Report()
{
    std::printf("targets: p99 at most 1 ms for \")\" and \">\", at most 20 ms for the doc block\n");
    DocTest::StopHost();
}

} // namespace

int main(int argc, char** argv)
{
    return QM::Bench::RunOffscreen(argc, argv, &Report);
}
