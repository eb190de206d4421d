#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IFontColorBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocTemplate.h"
#include "Interface/SDK/IView.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/App/tests/RunningHost.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Lib/testing/PumpUntil.h"
#include "Win/File.h"
#include "Win/Gui/App.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace DocTest
{

namespace
{

QM::Testing::CRunningHost& TheHost()
{
    static QM::Testing::CRunningHost s_host("qm_dochost");
    return s_host;
}

std::vector<std::string>& HostArguments()
{
    static std::vector<std::string> s_aArgs{"quillmere"};
    return s_aArgs;
}

} // namespace

CQuillmereApp& Host()
{
    return TheHost().Get(HostArguments());
}

bool SetHostArguments(const std::vector<std::string>& aArgs)
{
    if (TheHost().IsStarted())
        return false;
    HostArguments() = {"quillmere"};
    HostArguments().insert(HostArguments().end(), aArgs.begin(), aArgs.end());
    return true;
}

void CloseAllDocuments()
{
    for (Win::POSITION pos = Host().GetFirstDocTemplatePosition(); pos;)
        if (QM::SDK::IDocTemplate* pTemplate = Host().GetNextDocTemplate(pos))
            pTemplate->CloseAllDocuments(false);
}

void StopHost()
{
    TheHost().Stop();
}

QM::SDK::IDocManager& Manager()
{
    return *Host().GetDocManager();
}

CQuillmereDoc* Doc(QM::SDK::IDocument* pDocument)
{
    return dynamic_cast<CQuillmereDoc*>(pDocument);
}

CQuillmereView* ViewOf(CQuillmereDoc* pDocument)
{
    if (!pDocument)
        return nullptr;
    for (Win::CView* pView : pDocument->GetViews())
        if (auto* p = dynamic_cast<CQuillmereView*>(pView))
            return p;
    return nullptr;
}

QM::Editor::IViewEdit* ViewEditOf(CQuillmereDoc* pDocument)
{
    return ViewOf(pDocument)->GetViewEdit();
}

std::wstring TextOf(CQuillmereDoc* pDocument)
{
    return pDocument->GetController()->GetDocBuffer()->GetText(L"\n");
}

void Type(CQuillmereView* pView, const std::string& sKeys)
{
    QTest::keyClicks(pView->GetWidget(), QString::fromUtf8(sKeys.c_str()));
}

void PutCaret(QM::SDK::IDocument* pDocument, int x, int y)
{
    QM::Editor::IViewEdit* pEdit = pDocument->GetActiveView()->GetViewEdit();
    QM::Editor::CTextIterator pos = pEdit->GetDocBuffer()->Begin();
    pos.SetPos(x, y);
    pEdit->GetTextProcessor()->GetSelection()->SetSel(
        QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(pos, pos)), true);
}

QM::Base::CTextPoint CaretOf(QM::SDK::IDocument* pDocument)
{
    QM::Editor::IViewEdit* pEdit = pDocument->GetActiveView()->GetViewEdit();
    return pEdit->GetTextProcessor()->GetSelection()->GetSel().end.GetDocPos().GetPos();
}

QWidget* ShowMainWindow(CQuillmereDoc* pDocument, int nMs)
{
    QWidget* pMain = ViewOf(pDocument)->GetWidget()->window();
    pMain->resize(1000, 700);
    pMain->show();
    Pump(nMs);
    return pMain;
}

void WalkCaretTo(CQuillmereView* pView, int nColumn, int nLine)
{
    QWidget* pWidget = pView->GetWidget();
    QTest::keyClick(pWidget, Qt::Key_Home, Qt::ControlModifier);
    QM::SDK::IDocument* pDocument = pView->GetDocument();
    // Down walks the rows a wrapped line takes one by one; the walk ends where Down stops moving.
    for (QM::Base::CTextPoint last(-1, -1); CaretOf(pDocument).y < nLine && CaretOf(pDocument) != last;)
    {
        last = CaretOf(pDocument);
        QTest::keyClick(pWidget, Qt::Key_Down);
    }
    // From a wrapped row Down keeps a column; Home goes to the first non-blank, then to column 0.
    for (int i = 0; i < 2 && CaretOf(pDocument).x != 0; ++i)
        QTest::keyClick(pWidget, Qt::Key_Home);
    for (int i = 0; i < nColumn; ++i)
        QTest::keyClick(pWidget, Qt::Key_Right);
}

bool CaretInSight(QM::SDK::IDocument* pDocument)
{
    QM::Editor::IVisible* pVisible = pDocument->GetActiveView()->GetViewEdit()->GetTextProcessor()->GetVisible();
    const Win::RECT rc = pVisible->GetTextRect();
    const Win::POINT caret = pVisible->GetCaretClientPos();
    return caret.x >= rc.left && caret.x <= rc.right && caret.y >= rc.top && caret.y < rc.bottom;
}

std::string PhpClassSource(int nMethods)
{
    std::string s = "<?php\n\ndeclare(strict_types=1);\n\nnamespace Shop;\n\nfinal class Catalogue\n{\n";
    for (int i = 0; i < nMethods; ++i)
    {
        const std::string n = std::to_string(i);
        s += "\t/**\n\t * Price of item " + n + " with its tax.\n\t */\n";
        s += "\tpublic function price" + n + "(int $count, float $rate = 0.2): float\n\t{\n";
        s += "\t\t$net = $count * " + n + ".5;\n\n";
        s += "\t\treturn match (true) {\n\t\t\t$net > 100 => $net * (1 + $rate),\n\t\t\tdefault => $net,\n\t\t};\n";
        s += "\t}\n";
    }
    return s + "}\n";
}

Win::POINT CellPoint(QM::Editor::IViewEdit* pEdit, int x, int y)
{
    QM::Editor::CTextIterator pos = pEdit->GetDocBuffer()->Begin();
    pos.SetPos(x, y);
    QM::Editor::CViewTextIterator it = pEdit->GetViewBuffer()->Begin();
    it.SetDocPos(pos);
    const QM::Editor::SViewCharData& cell = *it;
    return pEdit->GetTextProcessor()->GetVisible()->TextToClient(cell.rc.left + 2, cell.rc.top + 2);
}

void Pump(int nMs)
{
    QM::Testing::Pump(nMs);
}

bool PumpUntil(const std::function<bool()>& fnDone, int nMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!fnDone())
    {
        if (timer.elapsed() > nMs)
            return false;
        Pump(5);
    }
    return true;
}

double ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long nPages = 0;
    long nResident = 0;
    statm >> nPages >> nResident;
    return static_cast<double>(nResident) * 4096.0;
}

SMemory MemoryNow()
{
    const struct mallinfo2 info = mallinfo2();
    return SMemory{static_cast<double>(info.uordblks + info.hblkhd), ResidentBytes()};
}

SMemory SettledMemory(int nQuietMs)
{
    SMemory last = MemoryNow();
    auto tSince = std::chrono::steady_clock::now();
    const auto tEnd = tSince + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < tEnd)
    {
        Pump(50);
        // What the program's own loop would have deleted by now (menus and widgets a close
        // retired with deleteLater): a pass outside any loop never deletes them, and they read as
        // memory each open and close left behind.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const SMemory now = MemoryNow();
        if (std::abs(now.dHeap - last.dHeap) > 65536 || std::abs(now.dResident - last.dResident) > 65536)
        {
            last = now;
            tSince = std::chrono::steady_clock::now();
        }
        else if (std::chrono::steady_clock::now() - tSince > std::chrono::milliseconds(nQuietMs))
            break;
    }
    return last;
}

struct CColourWatch::SState
{
    std::chrono::steady_clock::time_point tLastColour = std::chrono::steady_clock::now();
    int nColourRuns = 0;
    boost::signals2::scoped_connection colours;
};

CColourWatch::CColourWatch(CQuillmereDoc* pDoc) : m_pState(std::make_unique<SState>())
{
    SState* pState = m_pState.get();
    pState->colours = pDoc->GetController()->GetTextBuffer()->sigColorsChanged.connect(
        [pState](int, int)
        {
            ++pState->nColourRuns;
            pState->tLastColour = std::chrono::steady_clock::now();
        });
}

CColourWatch::~CColourWatch() = default;

bool CColourWatch::Wait(int nQuietMs, int nMaxMs, int* pnRuns, std::chrono::steady_clock::time_point* ptLast)
{
    SState& state = *m_pState;
    const bool bColoured = PumpUntil(
        [&]
        {
            return state.nColourRuns > 0 &&
                   std::chrono::steady_clock::now() - state.tLastColour > std::chrono::milliseconds(nQuietMs);
        },
        nMaxMs);
    if (pnRuns)
        *pnRuns = state.nColourRuns;
    if (ptLast)
        *ptLast = state.tLastColour;
    return bColoured;
}

bool WaitUntilColoured(CQuillmereDoc* pDoc, int nQuietMs, int nMaxMs, int* pnRuns,
                       std::chrono::steady_clock::time_point* ptLast)
{
    CColourWatch watch(pDoc);
    return watch.Wait(nQuietMs, nMaxMs, pnRuns, ptLast);
}

void CDocFixture::SetUp()
{
    Host();
}

void CDocFixture::TearDown()
{
    // A test that stopped the host has nothing open any more.
    if (!TheHost().IsStarted())
        return;
    // Whatever a test left open goes without questions.
    CloseAllDocuments();
    Pump(10);
}

CQuillmereDoc* CDocFixture::Open(const std::wstring& sName, const std::string& bytes)
{
    Win::WriteFileAtomic(File(sName), bytes);
    CQuillmereDoc* pDocument = Doc(Manager().OpenDocument(File(sName), nullptr, true));
    EXPECT_NE(pDocument, nullptr) << Win::ToUtf8(sName);
    return pDocument;
}

std::string CDocFixture::Read(const std::wstring& sName) const
{
    return Win::ReadWholeFile(File(sName));
}

} // namespace DocTest
