// The database grid over a generated table of 1,000,000 rows x 10 columns (no row is stored
// anywhere: the handler makes every value from its row and column). Measured: jumping to row
// 500,000 and painting the page (target: at most 20 ms), the handler's value calls per paint
// against the cells shown (target: no more), and what the process's memory grows by between
// the 1,000-row and the 1,000,000-row grid (target: less than 5 MB).
//   build/bin/bench_dbgrid

#include "Interface/SDK/IDBDataHandler.h"
#include "Quillmere/DBGrid/DBGridImpl.h"
#include "Quillmere/DBGrid/GridControl.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Wnd.h"

#include "bench/BenchSupport.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{

constexpr int kColumns = 10;

class CGeneratedTable : public QM::SDK::IDBDataHandler
{
public:
    long long nCalls = 0;
    bool GetFieldValue(int nRow, int nColumn, Win::VARIANT& value, Win::DWORD& dwData, bool) override
    {
        ++nCalls;
        if (nColumn % 2 == 0)
            value = Win::VARIANT::FromI4(nRow * kColumns + nColumn);
        else
            value = Win::VARIANT::FromString(L"row " + std::to_wstring(nRow) + L" col " + std::to_wstring(nColumn));
        dwData = Win::DWORD(nRow);
        return true;
    }
    bool DeleteRecord(int) override { return false; }
    bool Requery(QM::SDK::IGridControl*, int) override { return true; }
    bool UpdateField(int, int, const Win::VARIANT&, std::wstring&) override { return true; }
    void GetDefaultValue(int, Win::VARIANT&) override {}
    void GetFieldLength(int, int&) override {}
    bool InsertRecord(QM::SDK::IDBItem*, std::wstring&) override { return true; }
    bool UpdateRecord(QM::SDK::IDBItem*, std::wstring&) override { return true; }
    void PrepareNewRecord(int) override {}
    void DiscardNewRecords() override {}
    void SetSort(int, bool) override {}
    int GetSortColumn(bool&) override { return -1; }
};

struct SGrid
{
    Win::CWnd parent;
    CGridControl* pControl = nullptr;
    CDBGridImpl* pWnd = nullptr;
    CGeneratedTable table;

    explicit SGrid(int nRows)
    {
        parent.Create(nullptr, 0, Win::RECT{0, 0, 1200, 800}, Win::WS_OVERLAPPEDWINDOW | Win::WS_VISIBLE, L"grid");
        pControl = new CGridControl(&parent, nullptr);
        pWnd = pControl->GetGridWindow();
        pControl->Move(0, 0, 1180, 780);
        for (int c = 0; c < kColumns; ++c)
            pControl->AddColumn(c % 2 == 0 ? 2 : 1, L"col" + std::to_wstring(c));
        pControl->SetDataHandler(nRows, &table);
        QApplication::processEvents();
    }
    ~SGrid() { parent.DestroyWindow(); }
    // Selects the row and paints the page now; returns the value calls of the paint.
    long long JumpAndPaint(int nRow)
    {
        pWnd->SelectRow(nRow, 0);
        const long long nBefore = table.nCalls;
        static_cast<QAbstractScrollArea*>(pWnd->GetWidget())->viewport()->repaint();
        return table.nCalls - nBefore;
    }
    int ShownCells() const
    {
        int n = 0;
        const int nWidth = pWnd->GetWidget()->width();
        for (int r = pWnd->GetTopRow(); r < pWnd->GetTopRow() + pWnd->GetVisibleRowCount(); ++r)
            for (int c = 0; c < kColumns; ++c)
                if (const Win::RECT rc = pWnd->GetCellRect(r, c); rc.bottom > 0 && rc.right > 0 && rc.left < nWidth)
                    ++n;
        return n;
    }
};

long ResidentKb()
{
    std::ifstream statm("/proc/self/statm");
    long nPages = 0, nResident = 0;
    statm >> nPages >> nResident;
    return nResident * 4;
}

void BM_JumpToRow500000AndPaint(benchmark::State& state)
{
    SGrid grid(int(state.range(0)));
    const int nTarget = int(state.range(0)) / 2;
    long long nCalls = 0;
    std::vector<double> aMs;
    bool bFar = false;
    for (auto _ : state)
    {
        bFar = !bFar;
        const auto start = std::chrono::steady_clock::now();
        nCalls = grid.JumpAndPaint(bFar ? nTarget : 0);
        aMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    grid.JumpAndPaint(nTarget);
    state.counters["calls_per_paint"] = double(nCalls);
    state.counters["shown_cells"] = double(grid.ShownCells());
    state.counters["p95_ms"] = QM::Bench::Percentile(aMs, 0.95);
}
BENCHMARK(BM_JumpToRow500000AndPaint)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The memory the 1,000,000-row grid takes beyond the 1,000-row one.
void ReportMemory()
{
    long nSmall = 0, nLarge = 0;
    {
        SGrid grid(1000);
        grid.JumpAndPaint(500);
        grid.JumpAndPaint(0);
        nSmall = ResidentKb();
    }
    {
        SGrid grid(1000000);
        grid.JumpAndPaint(500000);
        grid.JumpAndPaint(999999);
        grid.JumpAndPaint(0);
        nLarge = ResidentKb();
    }
    std::printf("resident memory: %ld kB with 1,000 rows, %ld kB with 1,000,000 rows: %+ld kB (target < 5120 kB)\n",
                nSmall, nLarge, nLarge - nSmall);
}

} // namespace

int main(int argc, char** argv)
{
    // The memory first, before the benchmark's own grid has raised the heap's high-water mark.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Win::CApp app(argc, argv);
    ReportMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
