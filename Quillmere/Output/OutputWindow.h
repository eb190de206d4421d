#pragma once
// The output window: a read-only rich text control of coloured, labelled lines (IOutputWnd).
// Every line becomes one small RTF document (COutputFormatter) streamed in at the end of the
// control; lines added in one go are streamed as their text and decorations, without their RTF
// being made and read again. The control keeps them as a list of lines that lays out only the lines in view
// (CRichEditCtrl::EModel::Lines): find all's tens of thousands of results cost each new line what
// the line costs. Worker threads queue lines with AddLineAsync or AddLinesAsync; the queue is
// emptied on the user-interface thread in arrival order, a batch per posted message 26545, and
// one message is posted at a time while lines wait.

#include "Interface/SDK/IOutputWnd.h"
#include "Quillmere/Output/OutputFormatter.h"
#include "Win/Gui/RichEdit.h"
#include "Win/Sync.h"

#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class COutputWindow : public Win::CRichEditCtrl, public QM::SDK::IOutputWnd
{
public:
    static constexpr Win::UINT kControlId = 1000000;
    static constexpr Win::UINT_PTR kScrollTimer = 654;
    static constexpr Win::UINT kScrollDelay = 25;
    static constexpr int kLastLineRoom = 1024;
    // Colours of the current line's highlight.
    static constexpr Win::COLORREF kHighlightBack = Win::RGB(0, 0, 160);
    static constexpr Win::COLORREF kHighlightText = Win::RGB(255, 255, 0);
    static constexpr Win::COLORREF kHighlightSelected = Win::RGB(255, 255, 255);

    COutputWindow();
    ~COutputWindow() override;

    using Win::CRichEditCtrl::Create;

    // IOutputWnd
    void Release() override;
    Win::BOOL Create(Win::CWnd* pParent) override;
    void Move(int nLeft, int nTop, int nRight, int nBottom) override;
    void AddLine(std::wstring sText, int nKind) override;
    void AddStatus(QM::SDK::IOutputStatus* pStatus) override;
    void AddStatuses(const std::vector<QM::SDK::IOutputStatus*>& aStatuses) override;
    void AddLineAsync(std::wstring sText, int nKind) override;
    void AddLinesAsync(std::vector<std::wstring> aLines, int nKind) override;
    void Clear() override;
    void SetCurrentLine(int nLine) override;
    int GetLineCount() override;
    std::wstring GetLine(int nLine) override;
    void CopyLine() override;
    int GetCaretLine() override;
    void RestoreCaret() override;

    // For the formatter: the header and the empty flag.
    const std::wstring& GetHeader() const { return m_sHeader; }
    bool IsEmpty() const { return m_bEmpty.load(); }
    int GetCurrentLine() const { return m_nCurrentLine; }
    // Lines queued and not yet appended.
    std::size_t GetQueuedCount();

    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;

protected:
    void OnLButtonDblClk(Win::UINT nFlags, Win::POINT point) override;
    void OnRButtonDown(Win::UINT nFlags, Win::POINT point) override;
    void OnKeyDown(Win::UINT nChar, Win::UINT nRepCnt, Win::UINT nFlags) override;
    void OnTimer(Win::UINT_PTR nIDEvent) override;
    void OnSize(Win::UINT nType, int cx, int cy) override;
    void OnPaintOverlay(Win::CDC* pDC) override;

private:
    // Streams the RTF of one or more lines in place of the last paragraph mark and scrolls
    // (coalesced).
    void Append(const std::wstring& sRtf);
    // The same for what fnStream streams.
    void AppendWith(const std::function<void()>& fnStream);

    // Appends the lines in one change of the control, each as AddLine would show it: aKinds
    // gives, in order, a kind and how many of the lines that follow have it.
    void AppendLines(const std::vector<std::wstring>& aTexts, const std::vector<std::pair<int, std::size_t>>& aKinds);

    COutputFormatter m_formatter;
    Win::CCriticalSection m_cs;
    // Lines queued from any thread, each call's lines kept together as they were handed over (a
    // console task's tens of thousands at a time move in and out of the queue without a copy).
    // The first line of an empty window is streamed alone, as its RTF (sRtf, and no lines).
    struct SQueuedPiece
    {
        std::wstring sRtf;
        int nKind = QM::SDK::IOutputWnd::kindPlain;
        std::vector<std::wstring> aLines;
        std::size_t nTaken = 0; // lines of aLines already appended
    };
    std::deque<SQueuedPiece> m_aQueue; // in arrival order, under m_cs
    std::size_t m_nQueued = 0;         // lines waiting, under m_cs
    // A message 26545 is on its way for the lines waiting, under m_cs.
    bool m_bAddPosted = false;
    // Queues one line, under m_cs; true when a message must be posted for it.
    bool QueueLine(std::wstring sText, int nKind);
    // Notes that lines were queued, under m_cs; true when a message must be posted for them.
    bool NoteQueued();
    // Posts the message for the waiting lines.
    void PostQueuedLines();
    std::wstring m_sHeader;
    std::atomic<bool> m_bEmpty{true};
    int m_nCurrentLine = -1;
    int m_nRButtonChar = 0;
    Win::RECT m_rcClient{};
    int m_nPendingScroll = 0;
    Win::UINT_PTR m_nScrollTimer = 0;
};
