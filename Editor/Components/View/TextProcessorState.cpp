#include "Editor/Components/View/TextProcessorState.h"

#include "Editor/Components/View/viewbuffer/ViewBufferNew.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IPairHighlight.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IViewScreen.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Win/Gui/Wnd.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <climits>

namespace QM::Editor
{

using namespace boost::placeholders;

CTextProcessorState::~CTextProcessorState()
{
    m_nValid = QM::Base::kValidDestroyed;
}

void CTextProcessorState::Init(IViewEdit* pView)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pView), __LINE__, "Components\\View\\TextProcessorState");
    m_pView = pView;
    ITextProcessor* pProcessor = pView->GetTextProcessor();
    ISettings* pSettings = pView->GetSettings();
    IWnd* pWnd = pView->GetWnd();
    const auto update = [this] { return boost::bind(&CTextProcessorState::UpdateCaret, this); };
    const auto repaint = [this] { return boost::bind(&CTextProcessorState::Repaint, this); };
    pProcessor->GetSelection()->sigSelectionChanged.connect(update());
    pProcessor->GetVisible()->sigOffsetChanged.connect(update());
    pSettings->sigOverwriteModeChanged.connect(update());
    pWnd->sigSetFocus.connect(boost::bind(&CTextProcessorState::OnSetFocus, this, _1));
    pWnd->sigKillFocus.connect(boost::bind(&CTextProcessorState::OnKillFocus, this, _1));
    pView->sigChanged.connect(update());
    // An edit that leaves the caret where it was (made elsewhere, or undone) shows too.
    pView->GetDocBuffer()->sigChangeComplete.connect(boost::bind(&CTextProcessorState::RepaintChanges, this));
    pSettings->sigLineBreaksChanged.connect(repaint());
    pSettings->sigTabsAndSpacesChanged.connect(repaint());
    pSettings->sigActiveLineChanged.connect(repaint());
    pSettings->sigTabSizeChanged.connect(repaint());
    pSettings->sigReservedChanged.connect(repaint());
    pSettings->sigWordWrapChanged.connect(boost::bind(&CTextProcessorState::RepaintPairs, this));
    pSettings->sigLineNumbersChanged.connect(update());
    Win::CWnd* pCWnd = pWnd->GetCWnd();
    m_bFocus = pCWnd && Win::CWnd::GetFocus() == pCWnd;
}

bool CTextProcessorState::HasFocus()
{
    return m_bFocus || m_nCaretWithoutFocus != 0;
}

void CTextProcessorState::OnSetFocus(Win::CWnd*)
{
    m_bFocus = true;
    UpdateCaret();
}

void CTextProcessorState::OnKillFocus(Win::CWnd*)
{
    m_bFocus = false;
    HideCaret();
}

void CTextProcessorState::UpdateCaret()
{
    // A caret that cannot be placed now is placed at the next change.
    try
    {
        IWnd* pWnd = m_pView->GetWnd();
        RepaintChanges();
        const Win::POINT pt = m_pView->GetTextProcessor()->GetVisible()->GetCaretClientPos();
        const Win::SIZE size = m_pView->GetCharSizeInfo()->GetDefaultCharSize();
        const int nWidth = m_pView->GetSettings()->GetOverwriteMode() ? size.cx : 2;
        const Win::RECT rc = m_pView->GetViewScreen()->GetTextScreen()->GetRect();
        if (rc.Contains(pt))
        {
            if (HasFocus())
                pWnd->CreateCaret(pt.x, pt.y, nWidth, size.cy);
        }
        else
            pWnd->HideCaret();
    }
    catch (...)
    {
    }
}

void CTextProcessorState::CaretRows(int* pnTop, int* pnBottom)
{
    IViewBuffer* pBuffer = m_pView->GetViewBuffer();
    const int nCount = pBuffer->GetLinesCount();
    const int nCaret = m_pView->GetTextProcessor()->GetSelection()->GetSel().end.GetPos().y;
    int nFirst = std::clamp(nCaret, 0, std::max(0, nCount - 1));
    int nLast = nFirst;
    // The active line is the whole document line: every view line it wraps into, asked of the
    // store (a long line wraps into thousands, which the walk would otherwise make objects of).
    const QM::Editor::CViewLines& lines = pBuffer->LineBegin().m_buffer;
    while (nFirst > 0 && nFirst < nCount && !lines.IsFirstViewLineAt(static_cast<std::size_t>(nFirst)))
        --nFirst;
    while (nLast + 1 < nCount && lines.IsWrappedAt(static_cast<std::size_t>(nLast)))
        ++nLast;
    IVisible* pVisible = m_pView->GetTextProcessor()->GetVisible();
    const int nHeight = m_pView->GetCharSizeInfo()->GetDefaultCharSize().cy;
    *pnTop = pVisible->TextToClient(0, nFirst * nHeight).y;
    *pnBottom = pVisible->TextToClient(0, (nLast + 1) * nHeight).y;
}

void CTextProcessorState::InvalidateClientRows(IViewEdit* pView, int nTop, int nBottom)
{
    IWnd* pWnd = pView->GetWnd();
    Win::CWnd* pCWnd = pWnd->GetCWnd();
    if (!pCWnd)
    {
        pWnd->Invalidate();
        return;
    }
    Win::RECT rc{};
    pWnd->GetClientRect(&rc);
    rc.top = std::max(rc.top, nTop);
    rc.bottom = std::min(rc.bottom, nBottom);
    if (rc.bottom > rc.top)
        pCWnd->InvalidateRect(&rc, false);
}

void CTextProcessorState::InvalidateRows(IViewEdit* pView, int nFirst, int nLast)
{
    IVisible* pVisible = pView->GetTextProcessor()->GetVisible();
    const int nHeight = pView->GetCharSizeInfo()->GetDefaultCharSize().cy;
    const int nTop = pVisible->TextToClient(0, nFirst * nHeight).y;
    const int nBottom =
        nLast == INT_MAX ? INT_MAX : pVisible->TextToClient(0, (std::max(nFirst, nLast) + 1) * nHeight).y;
    InvalidateClientRows(pView, nTop, nBottom);
}

void CTextProcessorState::RepaintChanges()
{
    try
    {
        RepaintChangedRows();
    }
    catch (const QM::Base::CException&)
    {
        // A view in the middle of recovering: all of it, to be sure.
        m_bShownKnown = false;
        m_pView->GetWnd()->Invalidate();
    }
}

void CTextProcessorState::RepaintChangedRows()
{
    IWnd* pWnd = m_pView->GetWnd();
    ITextProcessor* pProcessor = m_pView->GetTextProcessor();
    const SViewRange sel = pProcessor->GetSelection()->GetSel();
    const bool bSelection = sel.begin != sel.end;
    const Win::POINT offset = pProcessor->GetVisible()->GetOffset();
    auto* pBuffer = dynamic_cast<CViewBufferNew*>(m_pView->GetViewBuffer());
    int nFirst = 0;
    int nLast = 0;
    const bool bLinesChanged = pBuffer && pBuffer->TakeChangedLines(&nFirst, &nLast);
    int nTop = 0;
    int nBottom = 0;
    CaretRows(&nTop, &nBottom);
    // A selection's look reaches past its own rows (the other places its text stands are
    // marked), and after a scroll every row shows other text.
    if (!pBuffer || !pWnd->GetCWnd() || !m_bShownKnown || bSelection || m_bSelectionShown ||
        offset.x != m_nOffsetX || offset.y != m_nOffsetY)
        pWnd->Invalidate();
    else
    {
        InvalidateClientRows(m_pView, m_nCaretTop, m_nCaretBottom);
        InvalidateClientRows(m_pView, nTop, nBottom);
        if (bLinesChanged)
            InvalidateRows(m_pView, nFirst, nLast);
    }
    m_bShownKnown = true;
    m_bSelectionShown = bSelection;
    m_nOffsetX = offset.x;
    m_nOffsetY = offset.y;
    m_nCaretTop = nTop;
    m_nCaretBottom = nBottom;
}

void CTextProcessorState::HideCaret()
{
    if (m_nCaretWithoutFocus != 0)
        return;
    m_pView->GetWnd()->HideCaret();
}

void CTextProcessorState::Repaint()
{
    m_pView->GetWnd()->Invalidate();
}

void CTextProcessorState::RepaintPairs()
{
    if (IPairHighlight* pPairs = m_pView->GetPairHighlight())
        pPairs->ClearPairs();
    Repaint();
}

} // namespace QM::Editor
