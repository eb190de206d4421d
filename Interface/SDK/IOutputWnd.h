#pragma once
// An output window: a growing list of read-only lines, each coloured and labelled by its kind
// ("Error:", "Command:" ...). Components get one from the main frame (CreateOutputWindow), put it
// into a docking bar and append lines on the user-interface thread, or from any thread through
// AddLineAsync. A double click on a line is reported to the owner, which may mark a current
// line that is drawn highlighted.

#include "Interface/SDK/IBarWnd.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

namespace QM::SDK
{

// Something whose text and kind an output window shows (the find results' status lines). The
// window never releases it: its owner does.
class IOutputStatus : public QM::Base::IBase
{
public:
    virtual std::wstring GetText() = 0;
    virtual int GetKind() = 0;

protected:
    ~IOutputStatus() override = default;
};

class IOutputWnd : public IBarWnd
{
public:
    // Kinds of line: -1 plain, 0 "Status:", 1 "Error:", 2 "Command:", 3 "Response:",
    // 4 "LogList:", 5 to 8 "TraceMsg:"; any other kind shows the text alone.
    enum EKind
    {
        kindPlain = -1,
        kindStatus = 0,
        kindError = 1,
        kindCommand = 2,
        kindResponse = 3,
        kindLogList = 4,
        kindTraceFirst = 5,
        kindTraceLast = 8
    };

    // Posted by other code with an IOutputStatus* in wParam: the status is shown as a line.
    static constexpr Win::UINT kMsgAddStatus = 26544;
    // Posted by AddLineAsync and AddLinesAsync while lines wait: the waiting lines are appended.
    static constexpr Win::UINT kMsgAddQueuedLine = 26545;

    // The line index of the double click (the line of the selection start).
    boost::signals2::signal<void(IOutputWnd*, int)> sigLineDoubleClicked;

    // Appends a line now; user-interface thread only.
    virtual void AddLine(std::wstring sText, int nKind) = 0;
    // Appends the status's text with its kind; the status is not released.
    virtual void AddStatus(IOutputStatus* pStatus) = 0;
    // Appends each status's text with its kind, one line each, as AddStatus would one after
    // the other, but in one change of the control: the control's cost of an append grows with
    // the lines it holds, so a long list is added in one go. The statuses are not released.
    virtual void AddStatuses(const std::vector<IOutputStatus*>& aStatuses) = 0;
    // Queues a line from any thread; lines arrive in the order queued.
    virtual void AddLineAsync(std::wstring sText, int nKind) = 0;
    // Queues the lines from any thread, as AddLineAsync would one after the other, in one go: a
    // tool's output read in large pieces reaches the window in large pieces (moved in, it is
    // not copied).
    virtual void AddLinesAsync(std::vector<std::wstring> aLines, int nKind) = 0;
    // Removes every line. Status messages still waiting for this window are dropped (neither
    // shown nor released); lines queued by AddLineAsync still arrive afterwards.
    virtual void Clear() = 0;
    // The highlighted line; -1 for none.
    virtual void SetCurrentLine(int nLine) = 0;
    // An empty window has one line; after every append the window ends with an empty line.
    virtual int GetLineCount() = 0;
    // The text of a line; every line but the last ends with its paragraph mark ("\r"); the
    // last is read with room for 1,024 characters.
    virtual std::wstring GetLine(int nLine) = 0;
    // Copies the selection, or the caret's whole line when nothing is selected.
    virtual void CopyLine() = 0;
    // The line of the selection start.
    virtual int GetCaretLine() = 0;
    // Puts the caret where the right mouse button was last pressed.
    virtual void RestoreCaret() = 0;

protected:
    ~IOutputWnd() override = default;
};

} // namespace QM::SDK
