#pragma once
// Answers for dialogs without a person. Every dialog of the layer (message
// boxes, file and folder pickers, modal dialogs) first asks the installed
// responder; only when there is none, or it declines, is the dialog shown.
// Tests install a CScriptedResponder so that no test ever waits on a dialog,
// and on a platform with no screen a dialog nobody answers is cancelled
// rather than left waiting for a click that cannot come.

#include "Win/Types.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Win
{

class CDialog;
class CFileDialogExtras;

enum class EDialogKind
{
    MessageBox,
    FileOpen,
    FileSave,
    Folder,
    Dialog,
    Color
};

// What a dialog is about to ask the user.
struct SDialogRequest
{
    EDialogKind eKind = EDialogKind::MessageBox;
    std::wstring sCaption;
    std::wstring sText;          // message boxes: the message
    UINT nType = 0;              // message boxes: the MB_* flags
    std::wstring sInitialFolder; // pickers
    std::wstring sInitialFile;   // pickers
    std::wstring sFilter;        // pickers: the filter in its Windows form ("Text (*.txt)|*.txt||")
    COLORREF crInitial = 0;      // colour pickers: the colour shown at first
    bool bMultiSelect = false;   // file-open pickers
    // Kind Dialog: the live dialog, created and initialised but hidden. A responder may fill
    // its controls and press its buttons (CDialog::ClickButton). Valid only during the call.
    CDialog* pDialog = nullptr;
    // File pickers with added controls: those controls, for a responder to play the user on
    // (SelectFile, PickChoice). Valid only during the call.
    CFileDialogExtras* pFileExtras = nullptr;
};

// The user's answer: the button (IDOK, IDCANCEL, IDYES, IDNO, ...) and, for pickers, the paths.
struct SDialogAnswer
{
    int nResult = IDCANCEL;
    std::vector<std::wstring> aPaths;
    // Colour pickers: the colour chosen (0x00BBGGRR).
    COLORREF crColor = 0;
    // File pickers with added controls: the item of the choice list and the radio button the
    // user picks once the first path is selected; -1 leaves what the dialog shows then.
    int nChoice = -1;
    int nRadioButton = -1;
};

// A responder answers a request, or returns std::nullopt to have the dialog shown for real.
using DialogResponder = std::function<std::optional<SDialogAnswer>(const SDialogRequest&)>;

// Installs the process-wide responder (an empty function removes it); returns the previous one.
DialogResponder SetDialogResponder(DialogResponder responder);
bool HasDialogResponder();

// For the layer's dialogs: the answer to use instead of showing the dialog, or std::nullopt to
// show it. Asks the installed responder. When none is installed and nothing can be shown (the
// offscreen or minimal platform, no application object, a thread other than the user-interface
// thread), the answer is IDCANCEL with no paths and a line naming the dialog goes to stderr.
std::optional<SDialogAnswer> ResolveDialogRequest(const SDialogRequest& request);

// A readable name of the kind ("message box", "file-open dialog", ...), for diagnostics.
const wchar_t* DialogKindName(EDialogKind eKind);

// A responder for tests: installs itself on construction and puts the previous responder back
// on destruction. Answers are taken from a queue in order; every request is recorded. When the
// queue is empty the answer is IDCANCEL, counted as unexpected, so a test that forgot a dialog
// fails its check of GetUnexpectedCount() instead of hanging.
class CScriptedResponder
{
public:
    CScriptedResponder();
    ~CScriptedResponder();
    CScriptedResponder(const CScriptedResponder&) = delete;
    CScriptedResponder& operator=(const CScriptedResponder&) = delete;

    // Queues a fixed answer.
    void Push(SDialogAnswer answer);
    void Push(int nResult) { Push(SDialogAnswer{nResult, {}}); }
    // Queues IDOK with the paths a picker returns.
    void PushPaths(std::vector<std::wstring> aPaths) { Push(SDialogAnswer{IDOK, std::move(aPaths)}); }
    // Queues a handler that sees the request, e.g. to fill a dialog's controls and click its
    // buttons. It may return std::nullopt to have that dialog shown for real; a test doing so
    // must make sure something ends the dialog.
    void PushHandler(DialogResponder handler);

    // Every request seen, in order (nested requests, such as a message box raised while a
    // handler clicks a dialog's button, come after the request that caused them).
    const std::vector<SDialogRequest>& GetRequests() const { return m_aRequests; }
    std::size_t GetPendingCount() const { return m_aQueue.size(); }
    // Requests that found the queue empty.
    int GetUnexpectedCount() const { return m_nUnexpected; }

private:
    std::optional<SDialogAnswer> Respond(const SDialogRequest& request);

    std::deque<DialogResponder> m_aQueue;
    std::vector<SDialogRequest> m_aRequests;
    int m_nUnexpected = 0;
    DialogResponder m_previous;
};

} // namespace Win
