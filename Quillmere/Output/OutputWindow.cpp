#include "Quillmere/Output/OutputWindow.h"

#include "Win/Color.h"
#include "Win/Gui/App.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Gdi.h"

#include <algorithm>
#include <chrono>

using namespace Win;

COutputWindow::COutputWindow() : CRichEditCtrl(EModel::Lines), m_formatter(this) {}

COutputWindow::~COutputWindow()
{
    if (IsWindow())
        DestroyWindow();
}

void COutputWindow::Release()
{
    delete this;
}

BOOL COutputWindow::Create(CWnd* pParent)
{
    constexpr DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL;
    if (!CRichEditCtrl::Create(pParent, kControlId, RECT{}, dwStyle))
        return 0;
    // The system's GUI font, in half-points for the header's \fs.
    std::wstring sFace;
    int nPointSize = 0;
    GetGuiFontFace(sFace, nPointSize);
    m_sHeader = COutputFormatter::BuildHeader(sFace, std::max(1, nPointSize) * 2);
    SetFontFace(sFace, nPointSize);
    return 1;
}

void COutputWindow::Move(int nLeft, int nTop, int nRight, int nBottom)
{
    MoveWindow(nLeft, nTop, nRight - nLeft, nBottom - nTop, true);
}

void COutputWindow::AddLine(std::wstring sText, int nKind)
{
    const std::wstring sRtf = m_formatter.Format(sText, nKind);
    Append(sRtf);
    m_bEmpty = false;
}

void COutputWindow::AddStatus(QM::SDK::IOutputStatus* pStatus)
{
    AddLine(pStatus->GetText(), pStatus->GetKind());
}

void COutputWindow::AddStatuses(const std::vector<QM::SDK::IOutputStatus*>& aStatuses)
{
    auto it = aStatuses.begin();
    // The first line of an empty window stands alone in its RTF; the rest follow in one go.
    if (it != aStatuses.end() && m_bEmpty)
        AddStatus(*it++);
    if (it == aStatuses.end())
        return;
    std::vector<std::wstring> aTexts;
    std::vector<std::pair<int, std::size_t>> aKinds;
    aTexts.reserve(static_cast<std::size_t>(aStatuses.end() - it));
    for (; it != aStatuses.end(); ++it)
    {
        const int nKind = (*it)->GetKind();
        if (aKinds.empty() || aKinds.back().first != nKind)
            aKinds.emplace_back(nKind, 0);
        ++aKinds.back().second;
        aTexts.push_back((*it)->GetText());
    }
    AppendLines(aTexts, aKinds);
}

void COutputWindow::AppendLines(const std::vector<std::wstring>& aTexts,
                                const std::vector<std::pair<int, std::size_t>>& aKinds)
{
    // One decoration for each run of lines of a kind, not one for each line.
    std::vector<std::wstring> aDecorations;
    std::vector<SRtfLines> aGroups;
    aDecorations.reserve(aKinds.size());
    aGroups.reserve(aKinds.size());
    std::size_t nAt = 0;
    for (const auto& [nKind, nCount] : aKinds)
    {
        aDecorations.push_back(COutputFormatter::Decoration(nKind));
        aGroups.push_back(SRtfLines{aDecorations.back(), std::span(aTexts).subspan(nAt, nCount)});
        nAt += nCount;
    }
    // Each line as it shows when added alone.
    AppendWith([&] { StreamInRtfLines(m_sHeader, aGroups, true); });
    m_bEmpty = false;
}

bool COutputWindow::NoteQueued()
{
    m_bEmpty = false;
    // Lines that find a message on its way go with it: a message per line would keep the
    // user-interface thread handling messages that find nothing left to append.
    if (m_bAddPosted)
        return false;
    m_bAddPosted = true;
    return true;
}

bool COutputWindow::QueueLine(std::wstring sText, int nKind)
{
    // Formatting and queueing under one lock keeps the empty flag and the queue order in step
    // when several threads add at once.
    if (m_bEmpty)
        m_aQueue.push_back(SQueuedPiece{m_formatter.Format(sText, nKind), nKind, {}, 0});
    else if (!m_aQueue.empty() && m_aQueue.back().sRtf.empty() && m_aQueue.back().nKind == nKind)
        m_aQueue.back().aLines.push_back(std::move(sText));
    else
    {
        m_aQueue.push_back(SQueuedPiece{{}, nKind, {}, 0});
        m_aQueue.back().aLines.push_back(std::move(sText));
    }
    ++m_nQueued;
    return NoteQueued();
}

void COutputWindow::AddLineAsync(std::wstring sText, int nKind)
{
    bool bPost = false;
    {
        CSingleLock lock(m_cs);
        bPost = QueueLine(std::move(sText), nKind);
    }
    if (bPost)
        PostQueuedLines();
}

void COutputWindow::AddLinesAsync(std::vector<std::wstring> aLines, int nKind)
{
    if (aLines.empty())
        return;
    bool bPost = false;
    {
        // The lines move in whole: the user-interface thread that empties the queue never waits
        // while tens of thousands of lines are copied.
        CSingleLock lock(m_cs);
        std::size_t nFirst = 0;
        // The first line of an empty window goes as its own RTF, as QueueLine puts it.
        if (m_bEmpty)
        {
            bPost = QueueLine(std::move(aLines.front()), nKind);
            nFirst = 1;
        }
        if (nFirst < aLines.size())
        {
            m_nQueued += aLines.size() - nFirst;
            m_aQueue.push_back(SQueuedPiece{{}, nKind, std::move(aLines), nFirst});
            bPost = NoteQueued() || bPost;
        }
    }
    if (bPost)
        PostQueuedLines();
}

void COutputWindow::PostQueuedLines()
{
    if (PostMessage(kMsgAddQueuedLine, 0, 0))
        return;
    // No window to post to (not made yet, or gone): the next line queued tries again.
    CSingleLock lock(m_cs);
    m_bAddPosted = false;
}

std::size_t COutputWindow::GetQueuedCount()
{
    CSingleLock lock(m_cs);
    return m_nQueued;
}

void COutputWindow::Clear()
{
    // Status messages still waiting are dropped; their owner (who posted them) releases them.
    RemovePendingMessages(GetSafeHwnd(), kMsgAddStatus, kMsgAddStatus);
    SetSel(0, -1);
    StreamInRtf(L"", true);
    ScrollToTop();
    m_bEmpty = true;
    m_nCurrentLine = -1;
    Invalidate();
}

void COutputWindow::SetCurrentLine(int nLine)
{
    m_nCurrentLine = nLine;
    Invalidate();
    UpdateWindow();
}

int COutputWindow::GetLineCount()
{
    return CRichEditCtrl::GetLineCount();
}

std::wstring COutputWindow::GetLine(int nLine)
{
    if (nLine < 0 || nLine >= CRichEditCtrl::GetLineCount())
        return {};
    if (nLine + 1 < CRichEditCtrl::GetLineCount())
        return CRichEditCtrl::GetLine(nLine, LineIndex(nLine + 1) - LineIndex(nLine));
    return CRichEditCtrl::GetLine(nLine, kLastLineRoom);
}

void COutputWindow::CopyLine()
{
    int nStart = 0, nEnd = 0;
    GetSel(nStart, nEnd);
    if (nStart != nEnd)
    {
        Copy();
        return;
    }
    const int nLine = LineFromChar(nStart);
    const int nFirst = LineIndex(nLine);
    SetSel(nFirst, nFirst + int(GetLine(nLine).size()));
    Copy();
    SetSel(nStart, nEnd);
}

int COutputWindow::GetCaretLine()
{
    return LineFromChar(-1);
}

void COutputWindow::RestoreCaret()
{
    SetSel(m_nRButtonChar, m_nRButtonChar);
}

void COutputWindow::Append(const std::wstring& sRtf)
{
    AppendWith([&] { StreamInRtf(sRtf, true); });
}

void COutputWindow::AppendWith(const std::function<void()>& fnStream)
{
    if (!IsWindow())
        return;
    // Streaming moves the selection; the focus waits on the main window meanwhile so the
    // control does not scroll on its own.
    CWnd* pFocusOwner = nullptr;
    if (GetFocus() == this && CApp::Get() && CApp::Get()->GetMainWnd())
    {
        pFocusOwner = this;
        CApp::Get()->GetMainWnd()->SetFocus();
    }
    // Each step below asks for a paint of what it changed; collected over thousands of lines
    // those requests cost more than the lines themselves. Nothing paints before this returns,
    // so the window is painted once, whole, instead.
    const bool bRedraw = SetRedraw(false);
    const int nLinesBefore = CRichEditCtrl::GetLineCount();
    SetSel(std::max(0, LineIndex(nLinesBefore - 1) - 1), -1);
    fnStream();
    // The control keeps an empty last line after its text, as a rich-edit control's final
    // paragraph mark does; the next line replaces it. A line streamed without paragraph marks
    // (the first one, even when empty) adds no line by itself: its mark comes here.
    if (CRichEditCtrl::GetLineCount() <= nLinesBefore)
    {
        SetSel(-1, -1);
        SetSel(GetTextLength(), GetTextLength());
        StreamInRtf(L"{\\rtf1\\par}", true);
    }
    const int nFirstVisible = GetFirstVisibleLine();
    const int nVisible = GetVisibleLineCount();
    const int nNewLast = CRichEditCtrl::GetLineCount() - 1;
    SetSel(LineIndex(nNewLast), -1);
    if (pFocusOwner)
        SetFocus();
    SetRedraw(bRedraw);
    if (nNewLast >= nFirstVisible && nNewLast < nFirstVisible + nVisible)
        LineScroll(1);
    else
    {
        // Many lines in a row: one scroll to the bottom per timer period.
        ++m_nPendingScroll;
        if (m_nScrollTimer == 0)
            m_nScrollTimer = SetTimer(kScrollTimer, kScrollDelay);
    }
}

LRESULT COutputWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case kMsgAddStatus:
    {
        auto* pStatus = reinterpret_cast<QM::SDK::IOutputStatus*>(wParam);
        if (QM::Base::IsAlive(pStatus))
            AddStatus(pStatus);
        return 0;
    }
    case WM_CONTEXTMENU:
        // As a window does by default: the menu is its parent's (the bar's, which the find
        // results fill); the control's standard menu would offer nothing of it.
        if (CWnd* pParent = GetParent())
        {
            pParent->SendMessage(WM_CONTEXTMENU, wParam, lParam);
            return 0;
        }
        return CRichEditCtrl::WindowProc(message, wParam, lParam);
    case kMsgAddQueuedLine:
    {
        // The message appends the lines waiting a batch at a time, each batch in one change of
        // the control (whose cost of an append grows with the lines it holds), for as long as a
        // short budget lasts: no one message holds the thread long, and what is left gets a
        // message of its own rather than a message per batch, each of which would wait its turn
        // in the loop. While the message runs, lines queued meanwhile post nothing.
        constexpr std::size_t kBatch = 500;
        constexpr auto kBudget = std::chrono::milliseconds(8);
        const auto start = std::chrono::steady_clock::now();
        for (;;)
        {
            std::wstring sAlone;
            std::vector<std::wstring> aTexts;
            std::vector<std::pair<int, std::size_t>> aKinds;
            {
                CSingleLock lock(m_cs);
                if (m_aQueue.empty())
                {
                    m_bAddPosted = false;
                    break;
                }
                if (!m_aQueue.front().sRtf.empty())
                {
                    sAlone = std::move(m_aQueue.front().sRtf);
                    m_aQueue.pop_front();
                    --m_nQueued;
                }
                aTexts.reserve(std::min(kBatch, m_nQueued));
                while (!m_aQueue.empty() && m_aQueue.front().sRtf.empty() && aTexts.size() < kBatch)
                {
                    SQueuedPiece& piece = m_aQueue.front();
                    const std::size_t nTake = std::min(kBatch - aTexts.size(), piece.aLines.size() - piece.nTaken);
                    const auto itFrom = piece.aLines.begin() + std::ptrdiff_t(piece.nTaken);
                    aTexts.insert(aTexts.end(), std::make_move_iterator(itFrom),
                                  std::make_move_iterator(itFrom + std::ptrdiff_t(nTake)));
                    if (aKinds.empty() || aKinds.back().first != piece.nKind)
                        aKinds.emplace_back(piece.nKind, 0);
                    aKinds.back().second += nTake;
                    piece.nTaken += nTake;
                    m_nQueued -= nTake;
                    if (piece.nTaken == piece.aLines.size())
                        m_aQueue.pop_front();
                }
            }
            if (!sAlone.empty())
                Append(sAlone);
            if (!aTexts.empty())
                AppendLines(aTexts, aKinds);
            m_bEmpty = false;
            if (std::chrono::steady_clock::now() - start < kBudget)
                continue;
            bool bMore = false;
            {
                CSingleLock lock(m_cs);
                bMore = !m_aQueue.empty();
                m_bAddPosted = bMore;
            }
            if (bMore)
                PostQueuedLines();
            break;
        }
        return 0;
    }
    default:
        return CRichEditCtrl::WindowProc(message, wParam, lParam);
    }
}

void COutputWindow::OnLButtonDblClk(UINT, POINT)
{
    // The control's word selection does not run: a double click picks a line.
    const int nLine = LineFromChar(-1);
    if (nLine >= 0)
        sigLineDoubleClicked(this, nLine);
    Invalidate();
}

void COutputWindow::OnRButtonDown(UINT, POINT point)
{
    m_nRButtonChar = CharFromPos(point);
    Default();
}

void COutputWindow::OnKeyDown(UINT nChar, UINT, UINT)
{
    if ((GetKeyState(VK_CONTROL) & 0x8000) && (nChar == 'C' || nChar == VK_INSERT))
        CopyLine();
    Default();
}

void COutputWindow::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kScrollTimer)
    {
        Default();
        return;
    }
    if (m_nPendingScroll > 0)
        ScrollToBottom();
    m_nPendingScroll = 0;
    KillTimer(kScrollTimer);
    m_nScrollTimer = 0;
}

void COutputWindow::OnSize(UINT, int, int)
{
    Default();
    m_rcClient = GetClientRect();
}

void COutputWindow::OnPaintOverlay(CDC* pDC)
{
    if (m_nCurrentLine < 0 || !pDC->CanDraw())
        return;
    const int nFirst = GetFirstVisibleLine();
    if (m_nCurrentLine < nFirst || m_nCurrentLine > nFirst + GetVisibleLineCount())
        return;
    const int nStart = LineIndex(m_nCurrentLine);
    if (nStart < 0)
        return;
    const int nSaved = pDC->SaveDC();
    CFont font = GetControlFont();
    pDC->SelectObject(&font);
    TEXTMETRICW tm;
    pDC->GetTextMetrics(&tm);
    // The band is a little taller than the font, as the line's own glyphs need.
    const POINT ptTop = PosFromChar(nStart);
    const int nBandHeight = tm.tmHeight + 2;
    const int nWidth = GetTextAreaWidth();
    const RECT band{1, ptTop.y, 1 + std::max(0, nWidth - 3), ptTop.y + nBandHeight};
    pDC->FillSolidRect(&band, kHighlightBack);
    pDC->SetBkMode(TRANSPARENT);
    int nSelStart = 0, nSelEnd = 0;
    GetSel(nSelStart, nSelEnd);
    const int nLength = LineLength(m_nCurrentLine);
    const std::wstring sLine = CRichEditCtrl::GetLine(m_nCurrentLine, nLength);
    for (int i = 0; i < nLength && i < int(sLine.size()); ++i)
    {
        const wchar_t c = sLine[std::size_t(i)];
        if (c == L'\t' || c == L'\n')
            continue;
        const POINT pt = PosFromChar(nStart + i);
        if (pt.y >= band.bottom)
            break; // the rest of the line lies below the band
        const std::wstring sChar(1, c);
        const int nAdvance = pDC->GetTextExtent(sChar).cx;
        if (pt.x + nAdvance > band.right)
            break;
        const bool bSelected = nStart + i >= nSelStart && nStart + i < nSelEnd;
        pDC->SetTextColor(bSelected ? kHighlightSelected : kHighlightText);
        RECT rcChar{pt.x, pt.y, pt.x + nAdvance + 1, pt.y + nBandHeight};
        pDC->DrawText(sChar, &rcChar, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    pDC->RestoreDC(nSaved);
}
