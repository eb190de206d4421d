// Typing into the edit view the program builds: the running host opens a coloured PHP file of
// 100,000 lines (WordPress's PHP files one after another) in its offscreen main window, with the
// parser document and the folding manager attached and the default settings (word wrap and
// line numbers on). Reported: what the open file costs in heap per character (document, view,
// colours, parser and folding together) once coloured and once the memory has settled, and the 50th and 99th percentile of the time from a
// key sent to the view to the end of its next paint, each against its target.
// With "enter" after the count of lines only line breaks and their removal are typed (the letters
// before them leave the parse's trees indexed for edits within a line, which a line break then
// undoes).
//   bench/editview.sh   (or: QM_WORDPRESS_FOLDER=<folder> build/bin/bench_hostview [lines [enter]])
// QM_BENCH_END_AT=before|settled ends it before the open or once the memory has settled (bench/EndAt.h).

#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IFontColorBuffer.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IDocManager.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/ColorPalette.h"
#include "Win/Gui/App.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QPaintEvent>
#include <QTest>
#include <QWidget>

#include "bench/BenchSupport.h"
#include "bench/EndAt.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using TClock = std::chrono::steady_clock;

double Ms(TClock::time_point a, TClock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Bytes held by malloc: small blocks in the heap and the large ones it maps on their own.
double HeapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// The PHP files of the folder in name order, one after another, cut at nLines lines.
std::string WordPressText(const std::filesystem::path& folder, int nLines)
{
    std::vector<std::filesystem::path> aFiles;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".php")
            aFiles.push_back(entry.path());
    std::sort(aFiles.begin(), aFiles.end());
    std::string sText;
    int nCount = 0;
    while (nCount < nLines && !aFiles.empty())
        for (const auto& file : aFiles)
        {
            std::ifstream in(file, std::ios::binary);
            std::string sLine;
            while (nCount < nLines && std::getline(in, sLine))
            {
                if (!sLine.empty() && sLine.back() == '\r')
                    sLine.pop_back();
                sText += sLine;
                sText += '\n';
                ++nCount;
            }
            if (nCount >= nLines)
                break;
        }
    return sText;
}

// Counts the paints of the view's own window and notes the area each covered. The filter sees
// a paint before the window handles it; the paint is over once the event loop returns.
class CPaintWatch : public QObject
{
public:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
        {
            m_tPaint = TClock::now();
            ++m_nPaints;
            const QRect rc = static_cast<QPaintEvent*>(pEvent)->region().boundingRect();
            m_dArea = static_cast<double>(rc.width()) * rc.height();
        }
        return QObject::eventFilter(pObject, pEvent);
    }
    // Runs the event loop until the view has painted; false when it did not within nMs.
    bool WaitForPaint(int nMs)
    {
        QElapsedTimer timer;
        timer.start();
        const int nBefore = m_nPaints;
        while (m_nPaints == nBefore && timer.elapsed() < nMs)
            Win::CApp::PumpMessages();
        return m_nPaints > nBefore;
    }

    double m_dArea = 0;
    int m_nPaints = 0;
    TClock::time_point m_tPaint;
};

int Run(const std::filesystem::path& folder, int nLines, bool bEnterOnly)
{
    const std::string sText = WordPressText(folder, nLines);
    const double dChars = static_cast<double>(Win::FromUtf8(sText).size());
    QM::Testing::CTempFolder files("qm_benchview");
    const std::wstring sPath = files.W() + L"/wordpress.php";
    {
        std::ofstream out(files.Path() + "/wordpress.php", std::ios::binary);
        out << sText;
    }

    DocTest::Host();
    DocTest::Pump(200);
    QM::Bench::EndIfAt("before");
    const double dHeapBefore = HeapInUse();
    const double dRssBefore = DocTest::ResidentBytes();

    const auto tOpen = TClock::now();
    CQuillmereDoc* pDoc = DocTest::Doc(DocTest::Manager().OpenDocument(sPath, nullptr, true));
    if (!pDoc)
    {
        std::fprintf(stderr, "the file did not open\n");
        return 1;
    }
    const auto tOpened = TClock::now();
    // Coloured: the parser's runs have ended and none came for a while.
    auto tLastColour = TClock::now();
    int nColourRuns = 0;
    DocTest::WaitUntilColoured(pDoc, 500, 60000, &nColourRuns, &tLastColour);
    const double dOpenMs = Ms(tOpen, tOpened);
    const double dColouredMs = Ms(tOpen, tLastColour);
    CQuillmereView* pView = DocTest::ViewOf(pDoc);
    pView->Activate(true);
    DocTest::Pump(200);
    const double dHeapAfter = HeapInUse();
    const double dRssAfter = DocTest::ResidentBytes();
    // The figure above may fall inside a background pass (its copy of the text, its trees being
    // built); once the memory has stood still for a second the passes are over, and the figure
    // compares one build with another.
    const DocTest::SMemory settled = DocTest::SettledMemory();
    QM::Bench::EndIfAt("settled");

    // The caret in the middle of the file, on a line with text, shown on the screen.
    QM::Editor::IViewEdit* pEdit = pView->GetViewEdit();
    const int nMiddle = pEdit->GetDocBuffer()->GetLinesCount() / 2;
    DocTest::PutCaret(pDoc, 0, nMiddle);
    pEdit->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(0);
    DocTest::Pump(200);

    QWidget* pWidget = pView->GetWidget();
    CPaintWatch watch;
    pWidget->installEventFilter(&watch);
    std::vector<double> aKeys;
    std::vector<double> aHandled;
    std::vector<double> aPaint;
    std::vector<double> aArea;
    constexpr int kRounds = 8;
    constexpr int kRun = 25;
    int nMissed = 0;
    // Types each key of the pair nRun times, a key at a time, kRounds times over; the key's time
    // to its paint goes to aTimes, its own handling and its paint to the other lists when given.
    auto typeKeys = [&](Qt::Key first, Qt::Key second, int nRun, std::vector<double>& aTimes,
                        std::vector<double>* pHandled, std::vector<double>* pPaint, std::vector<double>* pArea)
    {
        for (int nRound = 0; nRound < kRounds; ++nRound)
            for (Qt::Key key : {first, second})
                for (int i = 0; i < nRun; ++i)
                {
                    // Paints and timers of the key before are over.
                    DocTest::Pump(2);
                    const auto t0 = TClock::now();
                    QTest::keyClick(pWidget, key);
                    const auto tHandled = TClock::now();
                    if (!watch.WaitForPaint(1000))
                    {
                        ++nMissed;
                        continue;
                    }
                    aTimes.push_back(Ms(t0, TClock::now()));
                    if (pHandled)
                        pHandled->push_back(Ms(t0, tHandled));
                    if (pPaint)
                        pPaint->push_back(Ms(watch.m_tPaint, TClock::now()));
                    if (pArea)
                        pArea->push_back(watch.m_dArea);
                }
    };
    if (!bEnterOnly)
        typeKeys(Qt::Key_X, Qt::Key_Backspace, kRun, aKeys, &aHandled, &aPaint, &aArea);
    // A line break and its removal: every line after the caret moves by one.
    std::vector<double> aEnter;
    typeKeys(Qt::Key_Return, Qt::Key_Backspace, 5, aEnter, nullptr, nullptr, nullptr);
    pWidget->removeEventFilter(&watch);

    const double dBytesPerChar = (dHeapAfter - dHeapBefore) / dChars;
    const double dP50 = aKeys.empty() ? 0 : QM::Bench::Percentile(aKeys, 0.5);
    const double dP99 = aKeys.empty() ? 0 : QM::Bench::Percentile(aKeys, 0.99);
    std::printf("file: %d lines, %.0f characters (WordPress PHP files from %s)\n",
                pEdit->GetDocBuffer()->GetLinesCount(), dChars, folder.c_str());
    std::printf("open (read, view shown): %.0f ms; coloured after %.0f ms (%d colour runs)\n", dOpenMs,
                dColouredMs, nColourRuns);
    std::printf("heap for the open file: %.1f MB, %.1f bytes per character (target 48, ratio %.2f)\n",
                (dHeapAfter - dHeapBefore) / 1e6, dBytesPerChar, dBytesPerChar / 48.0);
    std::printf("RSS for the open file: %.1f MB, %.1f bytes per character\n", (dRssAfter - dRssBefore) / 1e6,
                (dRssAfter - dRssBefore) / dChars);
    std::printf("once settled: heap %.1f MB, %.1f bytes per character; RSS %.1f MB, %.1f bytes per character\n",
                (settled.dHeap - dHeapBefore) / 1e6, (settled.dHeap - dHeapBefore) / dChars,
                (settled.dResident - dRssBefore) / 1e6, (settled.dResident - dRssBefore) / dChars);
    std::printf("key to paint over %zu keys: p50 %.2f ms, p99 %.2f ms (target 8, ratio %.2f)%s\n", aKeys.size(),
                dP50, dP99, dP99 / 8.0, nMissed ? " (some keys were not painted)" : "");
    if (!aHandled.empty())
        std::printf("of which the key's own handling (edit, layout, colours): p50 %.2f ms, p99 %.2f ms\n",
                    QM::Bench::Percentile(aHandled, 0.5), QM::Bench::Percentile(aHandled, 0.99));
    if (!aPaint.empty())
        std::printf("and the paint itself: p50 %.2f ms, p99 %.2f ms\n", QM::Bench::Percentile(aPaint, 0.5),
                    QM::Bench::Percentile(aPaint, 0.99));
    std::printf("painted area per key: median %.0f px\n", aArea.empty() ? 0.0 : QM::Bench::Percentile(aArea, 0.5));
    if (!aEnter.empty())
        std::printf("Enter and Backspace over a line break, key to paint over %zu keys: p50 %.2f ms, p99 %.2f ms\n",
                    aEnter.size(), QM::Bench::Percentile(aEnter, 0.5), QM::Bench::Percentile(aEnter, 0.99));
    // The looks the cells took (colours, flags, style tags), against the table's room: past it a
    // new look is drawn as the nearest one held.
    std::printf("cell looks held: %zu of %zu\n", Win::ProcessLooks().GetCount(), Win::kCellLooks - 1);
    pDoc->SetModifiedFlag(false);
    pDoc->OnCloseDocument();
    return nMissed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const char* pszFolder = std::getenv("QM_WORDPRESS_FOLDER");
    if (!pszFolder || !std::filesystem::exists(pszFolder))
    {
        std::fprintf(stderr, "set QM_WORDPRESS_FOLDER to a folder of WordPress PHP files (bench/editview.sh does)\n");
        return 2;
    }
    const int nLines = argc > 1 ? std::atoi(argv[1]) : 100000;
    Win::CApp app(argc, argv);
    const bool bEnterOnly = argc > 2 && std::string(argv[2]) == "enter";
    const int nResult = Run(pszFolder, nLines, bEnterOnly);
    DocTest::StopHost();
    return nResult;
}
