#include "Quillmere/View/QuillmereView.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IViewScreen.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocument.h"
#include "Kit/MDIChildWnd.h"
#include "Kit/MDIFrameWnd.h"
#include "Logger/Logger.h"
#include "Quillmere/App/HandlerErrors.h"
#include "Win/CodePage.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/Keys.h"
#include "Win/Gui/MessageBox.h"

#include <boost/bind/bind.hpp>

#include <algorithm>

using namespace Win;

namespace
{

const char* const kSource = "App\\View\\QuillmereView";

} // namespace

CQuillmereView::CQuillmereView(QM::SDK::IApplication* pApp)
    : m_pApp(pApp), m_vertScrollBar(this), m_horzScrollBar(this), m_timerController(this),
      m_signals(*this, *this, m_vertScrollBar, m_horzScrollBar, [this](const QM::Base::CException& e) { RecoverFrom(e); })
{
    // A block folded or unfolded changes the ranges of both bars.
    m_codeColapsingManager.sigBlockChanged.connect(
        [this](QM::SDK::CccBlock&)
        {
            m_vertScrollBar.Update();
            m_horzScrollBar.Update();
        });
}

CQuillmereView::~CQuillmereView()
{
    sigViewDestroyed(this);
    if (QM::Base::IsAlive(m_pViewEdit))
        m_pViewEdit->Release();
    m_pViewEdit = nullptr;
    m_timerController.m_nValid = QM::Base::kValidDestroyed;
}

CRuntimeClass* CQuillmereView::RuntimeClass(QM::SDK::IApplication* pApp)
{
    // One record per application; the host has one.
    static CRuntimeClass s_class;
    s_class.m_sClassName = "CQuillmereView";
    s_class.m_fnCreateView = [pApp]() -> CView* { return new CQuillmereView(pApp); };
    return &s_class;
}

void CQuillmereView::Release()
{
    if (IsWindow())
        DestroyWindow();
    else
        delete this;
}

// IWnd ------------------------------------------------------------------------------------------

void CQuillmereView::GetClientRect(RECT* pRect)
{
    *pRect = RECT{};
    if (IsWindow())
        *pRect = CWnd::GetClientRect();
}

CDC* CQuillmereView::GetDC()
{
    return m_signals.GetDC();
}

void CQuillmereView::CreateCaret(int x, int y, int nWidth, int nHeight)
{
    m_signals.CreateCaret(x, y, nWidth, nHeight);
}

void CQuillmereView::HideCaret()
{
    CWnd::HideCaret();
}

void CQuillmereView::Invalidate()
{
    if (IsWindow())
        CWnd::Invalidate(true);
}

POINT CQuillmereView::ClientToScreen(POINT pt)
{
    return m_signals.ClientToScreen(pt);
}

POINT CQuillmereView::ScreenToClient(POINT pt)
{
    return m_signals.ScreenToClient(pt);
}

// IView -----------------------------------------------------------------------------------------

QM::SDK::IStandartDocument* CQuillmereView::GetDocument()
{
    return dynamic_cast<QM::SDK::IStandartDocument*>(GetDocumentObject());
}

void CQuillmereView::Activate(bool bForce)
{
    auto* pFrame = dynamic_cast<QM::SDK::IChildFrame*>(GetParentFrame());
    if (!pFrame)
        return;
    // The active document window of the whole main frame, whichever tab group holds it: the
    // front tab of the first group is not active while a window of the second group is.
    auto* pChild = dynamic_cast<Kit::CMDIChildWnd*>(GetParentFrame());
    Kit::CMDIFrameWnd* pMdi = pChild ? pChild->GetMDIFrame() : nullptr;
    if (pMdi && pMdi->ActiveChild() == pChild && !bForce)
        return;
    pFrame->ActivateFrame(SW_SHOW);
    SetFocus();
}

void CQuillmereView::Close()
{
    sigViewClosing(this);
    if (CWnd* pFrame = GetParentFrame(); pFrame && pFrame->IsWindow())
        pFrame->SendMessage(WM_CLOSE);
}

QM::SDK::IChildFrame* CQuillmereView::GetChildFrame()
{
    auto* pFrame = dynamic_cast<QM::SDK::IChildFrame*>(GetParentFrame());
    QM::Base::CheckAlive(QM::Base::IsAlive(pFrame), __LINE__, kSource);
    return pFrame;
}

QM::Editor::IViewEdit* CQuillmereView::GetViewEdit()
{
    QM::Base::CheckAlive(QM::Base::IsAlive(m_pViewEdit), __LINE__, kSource);
    return m_pViewEdit;
}

// Creation ------------------------------------------------------------------------------------

int CQuillmereView::OnCreate()
{
    if (CView::OnCreate() == -1)
        return -1;
    // The character probe is the layer's own test of a key's text (see AcceptsChar): no hidden
    // edit control is needed for it.
    m_codeColapsingManager.Init(m_pApp, GetStandartDocument());
    ShowScrollBar(SB_VERT, true);
    ShowScrollBar(SB_HORZ, true);
    return 0;
}

void CQuillmereView::MakeEditView()
{
    QM::SDK::IStandartDocument* pDocument = GetStandartDocument();
    QM_CHECK_ALIVE(pDocument);
    m_pViewEdit = pDocument->GetController()->CreateViewEdit(this, &m_codeColapsingManager);
    if (m_pViewEdit)
    {
        m_pViewEdit->SetDocument(pDocument);
        m_pViewEdit->SetCodeColapsingManager(&m_codeColapsingManager);
        m_lineTracker.Attach(pDocument, m_pViewEdit);
        m_vertScrollBar.Attach(m_pViewEdit);
        m_horzScrollBar.Attach(m_pViewEdit);
    }
    if (m_pApp)
        m_pApp->sigViewCreated(this);
    if (m_pViewEdit)
        m_pViewEdit->Refresh();
}

void CQuillmereView::CreateEditView()
{
    MakeEditView();
}

void CQuillmereView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    MakeEditView();
    if (!m_pViewEdit || m_bConnected)
        return;
    m_bConnected = true;
    // Tracked by the view: the connections end with it.
    if (QM::SDK::IStandartDocument* pDocument = GetStandartDocument())
        pDocument->sigReloaded.connect(boost::bind(&CQuillmereView::UpdateScrollBars, this, 3));
    m_pViewEdit->GetViewBuffer()->sigAfterChange.connect(
        boost::bind(&CQuillmereView::UpdateScrollBars, this, 3));
    QM::Editor::ISettings* pSettings = m_pViewEdit->GetSettings();
    const auto layoutChanged = boost::bind(&CQuillmereView::OnLayoutSettingChanged, this);
    pSettings->sigFontChangedAfter.connect(layoutChanged);
    pSettings->sigWordWrapChanged.connect(layoutChanged);
    pSettings->sigTabSizeChanged.connect(layoutChanged);
    pSettings->sigLineNumbersChanged.connect(layoutChanged);
    pSettings->sigCodeFoldingChanged.connect(boost::bind(&CQuillmereView::OnLayoutSettingChanged, this));
    UpdateScrollBars(3);
}

void CQuillmereView::OnLayoutSettingChanged()
{
    UpdateScrollBars(3);
    if (QM::Base::IsAlive(m_pViewEdit))
        m_pViewEdit->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(0);
}

void CQuillmereView::OnDestroy()
{
    // The edit view stays until the view itself goes, so that those who hear sigViewDestroyed
    // can still read its state.
    CView::OnDestroy();
}

// Painting --------------------------------------------------------------------------------------

void CQuillmereView::OnPaint()
{
    CPaintDC dc(this);
    OnDraw(&dc);
}

void CQuillmereView::OnDraw(CDC* pDC)
{
    m_signals.Paint(pDC, BackgroundColor(), CWndSignals::SPaintSource{kSource, __LINE__, __LINE__});
    PlaceCaret();
}

COLORREF CQuillmereView::BackgroundColor()
{
    try
    {
        if (QM::Base::IsAlive(m_pViewEdit))
            return m_pViewEdit->GetSettings()->GetBackgroundColor();
    }
    catch (const QM::Base::CException&)
    {
    }
    return RGB(255, 255, 255);
}

void CQuillmereView::PlaceCaret()
{
    if (GetFocus() != this || !QM::Base::IsAlive(m_pViewEdit))
        return;
    try
    {
        const POINT pt = m_pViewEdit->GetTextProcessor()->GetVisible()->GetCaretClientPos();
        const POINT now = GetCaretPos();
        if (pt.x == now.x && pt.y == now.y)
            return;
        const RECT rc = m_pViewEdit->GetViewScreen()->GetClientRect();
        if (pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom)
            SetCaretPos(pt);
    }
    catch (const QM::Base::CException&)
    {
        // No caret to place while the view is being rebuilt.
    }
}

void CQuillmereView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    sigSize();
    UpdateScrollBars(3);
}

// Keys and characters ---------------------------------------------------------------------------

bool CQuillmereView::PreTranslateMessage(MSG* pMsg)
{
    if (m_signals.PreTranslate(pMsg))
        return true;
    return CView::PreTranslateMessage(pMsg);
}

void CQuillmereView::RecoverFrom(const QM::Base::CException& e)
{
    // An internal check of the view failed: its text means nothing to the user. The text itself
    // is whole (an edit that a listener broke off was taken back), so the view is laid out again
    // from it and the check goes to the log.
    if (!IsInternalCheck(e))
    {
        Win::MessageBox(this, e.GetMessage(), L"Quillmere", MB_OK | MB_ICONERROR);
        return;
    }
    QM::Log::CExceptionWriter(e.GetFile(), e.GetLine(), "The edit view recovers from: " + Win::ToUtf8(e.GetMessage()));
    RecoverViewEdit(m_pViewEdit);
    CWnd::Invalidate(true);
}

void CQuillmereView::OnChar(UINT nChar, UINT, UINT)
{
    if (!m_signals.Char(nChar))
        return;
    // The edit view asks for the rows a character changed to be painted again.
    Default();
}

// Mouse -----------------------------------------------------------------------------------------

void CQuillmereView::OnLButtonDown(UINT, POINT point)
{
    Default();
    m_signals.LButtonDown(point);
}

void CQuillmereView::OnLButtonDblClk(UINT, POINT point)
{
    Default();
    m_signals.LButtonDblClk(point);
}

void CQuillmereView::OnLButtonUp(UINT, POINT point)
{
    Default();
    m_signals.LButtonUp(point);
}

void CQuillmereView::OnMouseMove(UINT, POINT point)
{
    Default();
    m_signals.MouseMove(point);
}

bool CQuillmereView::OnSetCursor(CWnd*, UINT nHitTest, UINT)
{
    return m_signals.SetCursor(nHitTest);
}

void CQuillmereView::OnSetFocus(CWnd* pOldWnd)
{
    CView::OnSetFocus(pOldWnd);
    sigSetFocus(pOldWnd);
}

void CQuillmereView::OnKillFocus(CWnd* pNewWnd)
{
    Default();
    sigKillFocus(pNewWnd);
}

void CQuillmereView::OnContextMenu(CWnd*, POINT pt)
{
    if (pt.x == -1 && pt.y == -1)
    {
        // From the keyboard: at the lower right corner of the caret's cell.
        if (!QM::Base::IsAlive(m_pViewEdit))
            return;
        POINT caret = m_pViewEdit->GetTextProcessor()->GetVisible()->GetCaretClientPos();
        const SIZE cell = m_pViewEdit->GetCharSizeInfo()->GetDefaultCharSize();
        caret.x += cell.cx;
        caret.y += cell.cy;
        pt = ClientToScreen(caret);
    }
    else
        sigContextMenuAtMouse(pt.x, pt.y);
    sigContextMenu(pt.x, pt.y);
}

void CQuillmereView::OnTimer(UINT_PTR nIDEvent)
{
    m_timerController.OnTimer(nIDEvent);
    Default();
}

// Scrolling -------------------------------------------------------------------------------------

void CQuillmereView::Scroll(bool bVertical, UINT nCode)
{
    m_signals.Scroll(bVertical, nCode, m_pViewEdit);
}

void CQuillmereView::OnVScroll(UINT nSBCode, UINT, CWnd*)
{
    Scroll(true, nSBCode);
}

void CQuillmereView::OnHScroll(UINT nSBCode, UINT, CWnd*)
{
    Scroll(false, nSBCode);
}

bool CQuillmereView::OnMouseWheel(UINT nFlags, short zDelta, POINT)
{
    if (m_signals.Wheel(nFlags, zDelta, m_pViewEdit))
        return true;
    Default();
    return true;
}

void CQuillmereView::UpdateScrollBars(int nWhich)
{
    m_signals.UpdateScrollBars(nWhich);
}

// Activation ------------------------------------------------------------------------------------

void CQuillmereView::OnActivateView(bool bActivate, CQuillmereView* pActivated, CQuillmereView* pDeactivated)
{
    if (!bActivate && pDeactivated)
        pDeactivated->sigKillFocus(pDeactivated);
    if (pActivated == pDeactivated)
        return;
    if (bActivate && pActivated == this)
        sigActivated(this);
    else if (!bActivate && pDeactivated == this)
    {
        sigKillFocus(this);
        sigDeactivated(this);
    }
}

LRESULT CQuillmereView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SHOWWINDOW)
        return 0;
    if (message == WM_UPDATECOMMANDUI)
    {
        auto* pCmdUI = reinterpret_cast<CCmdUI*>(lParam);
        if (pCmdUI && pCmdUI->m_nID >= kPaneEncoding && pCmdUI->m_nID <= kPaneOverwrite)
            return UpdateStatusPane(pCmdUI) ? 1 : 0;
    }
    return CView::WindowProc(message, wParam, lParam);
}

// Status texts ----------------------------------------------------------------------------------

bool CQuillmereView::UpdateStatusPane(CCmdUI* pCmdUI)
{
    QM::SDK::IStandartDocument* pDocument = GetStandartDocument();
    const UINT nID = pCmdUI->m_nID;
    if (nID == kPaneEncoding || nID == kPaneLineBreak)
    {
        try
        {
            if (!pDocument)
                throw QM::Base::CWorkError(std::wstring(L"No document"), __LINE__, kSource);
            std::wstring sText;
            if (nID == kPaneEncoding)
                sText = pDocument->GetEncoding()->GetName();
            else
            {
                sText = pDocument->GetLineBreak();
                if (pDocument->HasMixedLineBreaks())
                    sText = L"Mixed";
                else if (sText == L"\r\n")
                    sText = L"Windows";
                else if (sText == L"\n")
                    sText = L"Unix";
                else if (sText == L"\r")
                    sText = L"Mac";
            }
            pCmdUI->Enable(1);
            pCmdUI->SetText(sText);
        }
        catch (const QM::Base::CException&)
        {
            pCmdUI->Enable(0);
        }
        return true;
    }
    if (nID == kPaneOverwrite)
    {
        if (!QM::Base::IsAlive(m_pViewEdit))
            return false;
        pCmdUI->Enable(1);
        pCmdUI->SetText(m_pViewEdit->GetSettings()->GetOverwriteMode() ? L"OVR" : L"INS");
        return true;
    }
    try
    {
        QM::Editor::IViewEdit* pView = GetViewEdit();
        const QM::Editor::SViewRange sel = pView->GetTextProcessor()->GetSelection()->GetSel();
        const QM::Editor::CTextIterator caret = sel.end.GetDocPos();
        const int nLine = caret.GetPos().y;
        const int nChar = caret.GetPos().x;
        std::wstring sText;
        if (nID == kPaneLine)
            sText = L" Ln: " + std::to_wstring(nLine + 1);
        else if (nID == kPaneChar)
            sText = L" Ch: " + std::to_wstring(nChar + 1);
        else
        {
            // The visual column: tabs advance to the next tab stop.
            QM::Editor::IDocBuffer* pBuffer = pView->GetDocBuffer();
            QM::Editor::CTextIterator lineStart = pBuffer->Begin();
            lineStart.SetPos(0, nLine);
            const std::wstring sLine = pBuffer->GetText(lineStart, caret, L"\n");
            const int nTab = std::max(1, pView->GetSettings()->GetTabSize());
            int nColumn = 0;
            for (wchar_t c : sLine)
                nColumn = c == L'\t' ? (nColumn / nTab + 1) * nTab : nColumn + 1;
            sText = L" Col: " + std::to_wstring(nColumn + 1);
        }
        pCmdUI->Enable(1);
        pCmdUI->SetText(sText);
        return true;
    }
    catch (const QM::Base::CException&)
    {
        return false; // the pane keeps its text
    }
}
