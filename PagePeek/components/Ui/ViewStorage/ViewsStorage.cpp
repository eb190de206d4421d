#include "PagePeek/components/Ui/ViewStorage/ViewsStorage.h"

#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IToolBar.h"
#include "Interface/SDK/IView.h"
#include "PagePeek/components/Checks.h"
#include "PagePeek/components/Ui/FrameStorage.h"
#include "PagePeek/components/Ui/FrameToolBar.h"
#include "Win/Gui/Splitter.h"
#include "Win/Gui/Wnd.h"

namespace QM::PagePeek
{

CViewStorageBase::CViewStorageBase(CUIManager* pUIManager, CFrameStorage* pFrameStorage)
    : m_pFrameStorage(pFrameStorage),
      m_vRefusedEndings{L".js", L".css", L".txt", L".xsl", L".js*", L".css*", L".txt*", L".xsl*", L".sql"},
      m_pUIManager(pUIManager)
{
}

CViewStorageBase::~CViewStorageBase() = default;

Win::CWnd* CViewStorageBase::GetFrameWindow() const
{
    auto* pTextView = m_pFrameStorage ? dynamic_cast<Win::CWnd*>(m_pFrameStorage->GetTextView()) : nullptr;
    if (!pTextView || !QM::Base::IsAlive(m_pFrameStorage->GetTextView()))
        return nullptr;
    // While the inspector shows it, the text view sits in a splitter's cell; the frame window
    // is the one around the splitters.
    Win::CWnd* pParent = pTextView->GetParent();
    while (dynamic_cast<Win::CSplitterWnd*>(pParent))
        pParent = pParent->GetParent();
    return pParent;
}

void CViewStorageBase::CreateView()
{
    Win::CWnd* pFrameWnd = GetFrameWindow();
    if (!m_pMainWnd || !pFrameWnd || m_pMainWnd->IsWindow())
        return;
    if (m_pMainWnd->Create(pFrameWnd, kHiddenPaneId, pFrameWnd->GetClientRect(),
                           Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_BORDER))
        m_hMainWnd = m_pMainWnd->GetSafeHwnd();
}

bool CViewStorageBase::IsWindowAlive() const
{
    const auto hWnd = static_cast<Win::HWND>(m_hMainWnd);
    return hWnd && Win::IsWindow(hWnd) && Win::CWnd::FromHandle(hWnd) == m_pMainWnd;
}

bool CViewStorageBase::Activate(IViewStorage* pPrevious, bool bSetActiveView)
{
    m_pPrevious = pPrevious;
    if (!m_nCreated)
    {
        CreateView();
        Check(m_pMainWnd != nullptr, "m_pMainWnd != NULL", 138, kSource);
        m_nCreated = 1;
    }
    if (!m_hMainWnd && m_pMainWnd->IsWindow())
        m_hMainWnd = m_pMainWnd->GetSafeHwnd();
    if (IsWindowAlive())
    {
        m_pMainWnd->ShowWindow(Win::SW_SHOW);
        m_pMainWnd->SetDlgCtrlID(kPaneFirstId);
    }
    if (bSetActiveView)
        if (auto* pView = dynamic_cast<QM::SDK::IView*>(m_pMainWnd))
            if (QM::SDK::IChildFrame* pFrame = m_pFrameStorage ? m_pFrameStorage->GetFrame() : nullptr;
                QM::Base::IsAlive(pFrame))
                pFrame->SetActiveView(pView);
    // Drawn with the loop's next turn: a switch activates a dozen storages, and each repaint at
    // once painted the window's whole dirty area while the page waited for the window's thread.
    if (m_pFrameStorage)
        if (CModeSelectToolBar* pBar = m_pFrameStorage->GetModeSelectToolBar(); pBar && pBar->GetToolBar())
        {
            if (auto* pWnd = dynamic_cast<Win::CWnd*>(pBar->GetToolBar()))
                pWnd->Invalidate();
            else
                pBar->GetToolBar()->Redraw();
        }
    return true;
}

bool CViewStorageBase::Deactivate(IViewStorage* pNext)
{
    m_pNext = pNext;
    if (m_nCreated && IsWindowAlive())
    {
        m_pMainWnd->ShowWindow(Win::SW_HIDE);
        m_pMainWnd->SetDlgCtrlID(kHiddenPaneId);
    }
    return true;
}

bool CViewStorageBase::IsAvailable()
{
    return IsDocumentAccepted(m_pFrameStorage ? m_pFrameStorage->GetDocument() : nullptr);
}

bool CViewStorageBase::IsDocumentAccepted(QM::SDK::IDocument* pDocument) const
{
    if (!pDocument)
        return false;
    if (pDocument->IsSpecialDocument())
        return false;
    std::wstring sName = pDocument->GetPathName();
    if (sName.empty())
        sName = pDocument->GetTitle();
    return IsNameAccepted(sName);
}

bool CViewStorageBase::IsNameAccepted(const std::wstring& sName) const
{
    if (sName.empty())
        return false;
    for (const std::wstring& sEnding : m_vRefusedEndings)
        if (sName.size() > sEnding.size() && sName.compare(sName.size() - sEnding.size(), sEnding.size(), sEnding) == 0)
            return false;
    return true;
}

} // namespace QM::PagePeek
