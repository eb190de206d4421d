// Narrowing a completion list of 50,000 items as the user types. Two runs:
// the filter alone (the key texts matched against the typed prefix, the first
// match found), and a keystroke in a real edit view of the running host with
// the list shown, from the typed character to the list refiltered, placed and
// painted again. Reported: the 50th and 99th percentile per keystroke; the
// target is under 5 ms. Run it from an optimised build:
//   cmake --build build --target bench_aclist && build/bin/bench_aclist

#include "Editor/Components/AcCtrl/ACFilter.h"
#include "Editor/Components/AcCtrl/AcListBox.h"
#include "Editor/Components/View/ViewEdit.h"
#include "Editor/Components/View/tests/ViewTestWnd.h"
#include "Editor/Components/tests/EditorTestFakes.h"

#include "Interface/Editor/IACItem.h"
#include "Win/CharType.h"
#include "Win/Gui/App.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace QM::Editor;
using namespace QM::Editor::Test;

namespace
{

constexpr int kItems = 50000;

class CNameItem : public IACItem
{
public:
    explicit CNameItem(std::wstring sText) : m_sText(std::move(sText)), m_sKey(Win::ToLowerCase(m_sText)) {}
    Win::HICON GetImage() override { return nullptr; }
    std::wstring GetText() override { return m_sText; }
    const std::wstring& GetKeyText() override { return m_sKey; }
    std::wstring GetTypeText() override { return L"PHP"; }
    std::wstring GetTypeText2() override { return {}; }
    void Apply() override {}
    std::wstring GetDescription() override { return {}; }
    QM::SDK::ICustomToolTipDrawer* GetToolTipPainter() override { return nullptr; }
    bool IsEqual(std::shared_ptr<IACItem> p) override { return p && p->GetText() == m_sText; }
    bool IsAlwaysShown() override { return false; }
    Win::HFONT GetItemFont() override { return nullptr; }
    int GetSortPriority() override { return 0; }

private:
    std::wstring m_sText;
    std::wstring m_sKey;
};

// Names shaped like a large PHP project's functions and methods, in the
// order the completion manager gives them (by key text).
std::vector<std::shared_ptr<IACItem>> Names()
{
    const wchar_t* aVerbs[] = {L"get",    L"set",    L"is",  L"has", L"create", L"find",  L"load",  L"save",
                               L"render", L"array_", L"str", L"mb_", L"date_",  L"json_", L"file_", L"preg_"};
    const wchar_t* aNouns[] = {L"Class",  L"Value",  L"Name",  L"Item",  L"List",
                               L"User",   L"Config", L"Path",  L"Cache", L"Query",
                               L"Result", L"Option", L"Field", L"Table", L"Row"};
    std::vector<std::wstring> aTexts;
    for (int i = 0; aTexts.size() < kItems; ++i)
        aTexts.push_back(std::wstring(aVerbs[i % 16]) + aNouns[(i / 16) % 15] + std::to_wstring(i / 240));
    std::sort(aTexts.begin(), aTexts.end(),
              [](const std::wstring& a, const std::wstring& b)
              { return Win::ToLowerCase(a) < Win::ToLowerCase(b); });
    std::vector<std::shared_ptr<IACItem>> a;
    for (const std::wstring& s : aTexts)
        a.push_back(std::make_shared<CNameItem>(s));
    return a;
}

using QM::Bench::Percentile;

void Report(benchmark::State& state, const std::vector<double>& aMs)
{
    state.counters["p50_ms"] = Percentile(aMs, 0.5);
    state.counters["p99_ms"] = Percentile(aMs, 0.99);
    state.counters["items"] = kItems;
}

void BM_FilterPerKeystroke(benchmark::State& state)
{
    CACFilter filter;
    filter.SetItems(Names());
    const std::wstring sWord = L"getclass";
    std::vector<double> aMs;
    size_t n = 0;
    for (auto _ : state)
    {
        // get, getc, ... getclass, then from the start again.
        const std::wstring sPrefix = sWord.substr(0, 1 + n++ % sWord.size());
        const auto t0 = std::chrono::steady_clock::now();
        filter.Filter(sPrefix);
        benchmark::DoNotOptimize(filter.FindFirstMatch(sPrefix));
        aMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    Report(state, aMs);
}
BENCHMARK(BM_FilterPerKeystroke)->Iterations(400)->Unit(benchmark::kMillisecond);

void BM_KeystrokeWithListShown(benchmark::State& state)
{
    SEditView view(L"$value = g", Win::RECT{0, 0, 900, 700});
    view.pView->GetSettings()->SetOverwriteMode(false);
    view.Select(10, 0, 10, 0);
    view.pView->ShowACList(Names());
    CACListBox* pList = static_cast<CViewEdit*>(view.pView)->GetACListBox();
    const std::wstring sRest = L"etclass";
    std::vector<double> aMs;
    size_t n = 0;
    for (auto _ : state)
    {
        // Type "etclass" after the "g", then take it back with Backspace.
        const size_t nStep = n++ % (2 * sRest.size());
        const auto t0 = std::chrono::steady_clock::now();
        if (nStep < sRest.size())
            view.Type(std::wstring(1, sRest[nStep]));
        else
            view.Key(Win::VK_BACK);
        aMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (!pList->IsListActive())
            state.SkipWithError("the list closed");
    }
    Report(state, aMs);
}
BENCHMARK(BM_KeystrokeWithListShown)->Iterations(280)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return QM::Bench::RunOffscreen(argc, argv, StopHost);
}
