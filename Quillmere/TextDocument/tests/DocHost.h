#pragma once
// The running host the document, text-view and reopen tests work in: the real program's
// application, started once offscreen in a throw-away data folder with Editor.so loaded from
// the program folder, its main frame shown, its document template and reopen manager in place.
// Files the tests open go to a folder of their own per test.

#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IMainFrame.h"
#include "Lib/buffer/TextPoint.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Lib/testing/TempFolder.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CQuillmereApp;
class CQuillmereDoc;
class QWidget;
class CQuillmereView;
namespace QM::Editor
{
class IViewEdit;
}
namespace QM::SDK
{
class IDocManager;
class IDocument;
} // namespace QM::SDK

namespace DocTest
{

CQuillmereApp& Host();
// The command line of the host when it has not started yet (false when it has).
bool SetHostArguments(const std::vector<std::string>& aArgs);
void StopHost();
QM::SDK::IDocManager& Manager();
// Closes every open document without questions.
void CloseAllDocuments();

// The host's document of the interface (null when it is none).
CQuillmereDoc* Doc(QM::SDK::IDocument* pDocument);
CQuillmereView* ViewOf(CQuillmereDoc* pDocument);
// The edit view of the document's first view (the view must exist).
QM::Editor::IViewEdit* ViewEditOf(CQuillmereDoc* pDocument);
// The buffer's text with "\n" line breaks.
std::wstring TextOf(CQuillmereDoc* pDocument);
// Types into the view as the keyboard would: key events to its window.
void Type(CQuillmereView* pView, const std::string& sKeys);
// The caret of the document's active view: put there with nothing selected, and read back.
void PutCaret(QM::SDK::IDocument* pDocument, int x, int y);
QM::Base::CTextPoint CaretOf(QM::SDK::IDocument* pDocument);
// Shows the main window the document's view is in at 1000 x 700 and runs the loop for nMs: the
// view then has its real size. The window, for hiding it again.
QWidget* ShowMainWindow(CQuillmereDoc* pDocument, int nMs = 100);
// Walks the caret with the keyboard as a user would: Ctrl+Home, Down until line nLine (or the
// last line the view shows), Home to its start, then Right nColumn times.
void WalkCaretTo(CQuillmereView* pView, int nColumn, int nLine);
// True when the caret of the document's active view stands inside the view's text area.
bool CaretInSight(QM::SDK::IDocument* pDocument);
// A PHP 8 class file as people keep one: tab indents, doc comments and blank lines between
// nMethods methods of twelve lines each: method i starts at line 8 + 12 * i (from 0), its blank
// line is 6 lines further, and the file ends with "}" on line 8 + 12 * nMethods and a line break.
std::string PhpClassSource(int nMethods);
// A client point of the view two pixels inside the cell of the character (x, y): where a mouse
// resting on that character stands.
Win::POINT CellPoint(QM::Editor::IViewEdit* pEdit, int x, int y);
// The process's resident memory in bytes, as /proc/self/statm gives it.
double ResidentBytes();
// The bytes malloc hands out (small blocks and those mapped on their own), and the resident memory.
struct SMemory
{
    double dHeap = 0;
    double dResident = 0;
};
SMemory MemoryNow();
// Runs the loop until the heap and the resident memory have each stayed within 64 kB for
// nQuietMs (a close's reaper, the parser's last runs and the program's own trim are over), at
// most 20 s; the figures then. Objects retired with deleteLater are deleted on the way, as the
// program's own loop deletes them. The reaper trims at most every two seconds: a figure of the
// pages a close gives back to the system waits longer than that (kAfterTrimMs).
SMemory SettledMemory(int nQuietMs = 1000);
inline constexpr int kAfterTrimMs = 2500;
// Runs the loop until the document is coloured: the parser's runs have ended and none came for
// nQuietMs; false when that did not happen within nMaxMs. pnRuns and ptLast (when given) take
// the count of colour runs and when the last one came.
bool WaitUntilColoured(CQuillmereDoc* pDoc, int nQuietMs = 300, int nMaxMs = 30000, int* pnRuns = nullptr,
                       std::chrono::steady_clock::time_point* ptLast = nullptr);
// WaitUntilColoured counting the colour runs from the watch's making on: made before an edit, its
// wait also sees the runs the edit itself made while its keys were typed (a short edit of a
// large file may be coloured before the keys return, and no run come after them).
class CColourWatch
{
public:
    explicit CColourWatch(CQuillmereDoc* pDoc);
    ~CColourWatch();
    bool Wait(int nQuietMs = 300, int nMaxMs = 30000, int* pnRuns = nullptr,
              std::chrono::steady_clock::time_point* ptLast = nullptr);

private:
    struct SState;
    std::unique_ptr<SState> m_pState;
};
// Runs posted messages and timers for a moment.
void Pump(int nMs = 50);
// Runs posted messages and timers until fnDone answers true; false when nMs passed first.
bool PumpUntil(const std::function<bool()>& fnDone, int nMs = 10000);

// A test with its own folder and a responder that answers every dialog; every document still
// open at its end is closed without questions.
class CDocFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::wstring File(const std::wstring& sName) const { return m_folder.W() + L"/" + sName; }
    // Writes the bytes and opens the file visibly; the test fails when it does not open.
    CQuillmereDoc* Open(const std::wstring& sName, const std::string& bytes);
    std::string Read(const std::wstring& sName) const;

    QM::Testing::CTempFolder m_folder{"qm_doc"};
    Win::CScriptedResponder m_responder;
};

} // namespace DocTest
