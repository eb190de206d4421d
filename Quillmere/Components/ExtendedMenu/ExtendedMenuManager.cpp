#include "Quillmere/Components/ExtendedMenu/ExtendedMenuManager.h"

#include "Interface/Base/Check.h"
#include "Interface/Base/Exception.h"
#include "Interface/Controls/IControlService.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Kit/MDIFrameWnd.h"
#include "Quillmere/Components/ExtendedMenu/EXMHandlers.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Gdi.h"
#include "Win/Gui/Wnd.h"

#include <boost/bind/bind.hpp>

using boost::placeholders::_1;
using boost::placeholders::_2;
using boost::placeholders::_3;

CExtendedMenuManager::CExtendedMenuManager(QM::SDK::IApplication* pApp, QM::SDK::IMainFrame* pFrame)
    : m_pApp(pApp), m_pFrame(pFrame)
{
    m_pTimers = m_pFrame->GetTimerController();
    Controls::IControlService* pControls = m_pApp->GetControlService();
    QM_CHECK(pControls != nullptr);
    m_pMarker = pControls->CreatePopupWindow();
    m_pMarker->Create(m_pFrame->GetFrameWnd(), Win::RECT{0, 0, 20, 12}, false);
    m_pMarkerDrawing = pControls->CreatePaintBox();
    m_pMarkerDrawing->Create(m_pMarker->GetWnd(), Win::RECT{0, 0, 19, 11});
    m_pMarkerDrawing->sigPaint.connect(boost::bind(&CExtendedMenuManager::DrawMarker, this, _1, _2));
    m_pApp->sigViewCreated.connect(boost::bind(&CExtendedMenuManager::AttachView, this, _1));
    m_pMarker->sigAction.connect(boost::bind(&CExtendedMenuManager::OnMarkerClick, this));
    m_pMarker->Hide();
    AddHandler(new CColorIEXMHandler(m_pApp));
    AddHandler(new CSpecCharIEXMHandler(m_pApp));
    AddHandler(new CImageIEXMHandler(m_pApp));
}

CExtendedMenuManager::~CExtendedMenuManager()
{
    if (m_pTimers)
        m_pTimers->RemoveTimer(this);
    // The drawing is a child of the marker's window: it goes first.
    if (m_pMarkerDrawing)
        m_pMarkerDrawing->Release();
    if (m_pMarker)
        m_pMarker->Release();
    for (QM::SDK::IEXMHandler* pHandler : m_aHandlers)
        pHandler->Release();
}

void CExtendedMenuManager::AddHandler(QM::SDK::IEXMHandler* pHandler)
{
    m_aHandlers.push_back(pHandler);
}

void CExtendedMenuManager::DrawMarker(Win::CDC* pDC, Win::RECT)
{
    // A small arrow pointing down.
    Win::CBrush brush(Win::RGB(0, 0, 0));
    Win::CBrush* pOldBrush = pDC->SelectObject(&brush);
    const int nOldMode = pDC->SetPolyFillMode(Win::WINDING);
    const Win::POINT aCorners[] = {{4, 2}, {12, 2}, {8, 6}};
    pDC->Polygon(aCorners, 3);
    pDC->SetPolyFillMode(nOldMode);
    pDC->SelectObject(pOldBrush);
}

void CExtendedMenuManager::AttachView(QM::SDK::IView* pView)
{
    auto* pStandart = dynamic_cast<QM::SDK::IStandartView*>(pView);
    if (!pStandart || !pStandart->GetViewEdit())
        return;
    QM::Editor::IWnd* pWnd = pStandart->GetViewEdit()->GetWnd();
    pWnd->sigMouseMove.connect(boost::bind(&CExtendedMenuManager::OnMouseMove, this, _1, _2, _3));
    pWnd->sigKillFocus.connect(boost::bind(&CExtendedMenuManager::OnKillFocus, this, _1));
}

void CExtendedMenuManager::OnMouseMove(int x, int y, int)
{
    // Every move starts the wait again, a move back to the same point too.
    m_pTimers->AddTimer(this);
    m_nLastX = x;
    m_nLastY = y;
}

void CExtendedMenuManager::OnKillFocus(Win::CWnd*)
{
    m_pMarker->Hide();
}

void CExtendedMenuManager::OnTimer()
{
    m_pTimers->RemoveTimer(this);
    QM::Editor::IViewEdit* pEdit = nullptr;
    try
    {
        pEdit = m_pApp->GetActiveViewEdit();
        if (pEdit)
        {
            // Not while a Ctrl+click gesture shows its link.
            if (pEdit->GetTextProcessor()->GetLinkSelection()->m_nShown)
                return;
            Win::CWnd* pViewWnd = pEdit->GetWnd()->GetCWnd();
            if (Win::CWnd::GetFocus() != pViewWnd)
                return;
            const Win::POINT cursor = Win::GetCursorPos();
            const Win::RECT rect = pViewWnd->GetWindowRect();
            if (cursor.x < rect.left || cursor.x >= rect.right || cursor.y < rect.top || cursor.y >= rect.bottom)
            {
                m_pMarker->Hide();
                return;
            }
        }
    }
    catch (const QM::SDK::CNoSuchActiveViewEditException&)
    {
        return;
    }
    catch (const QM::Base::CWorkError&)
    {
        return;
    }
    m_pCurrent = FindHandler();
    if (!m_pCurrent)
    {
        m_pMarker->Hide();
        return;
    }
    if (pEdit)
    {
        const Win::POINT pt = ToFramePoint(m_pCurrent->GetPosition(), true);
        m_pMarker->ShowAt(pt.x, pt.y);
    }
}

QM::SDK::IEXMHandler* CExtendedMenuManager::FindHandler()
{
    for (QM::SDK::IEXMHandler* pHandler : m_aHandlers)
        if (pHandler->CheckPosition(m_nLastX, m_nLastY))
            return pHandler;
    return nullptr;
}

Win::POINT CExtendedMenuManager::ToFramePoint(Win::POINT pt, bool bHasView)
{
    if (bHasView)
        if (QM::Editor::IViewEdit* pEdit = m_pApp->FindActiveViewEdit())
            pt = pEdit->GetWnd()->ClientToScreen(pt);
    m_pFrame->GetFrameWnd()->ScreenToClient(&pt);
    return pt;
}

void CExtendedMenuManager::OnMarkerClick()
{
    if (!m_pCurrent)
        return;
    m_pMarker->Hide();
    const Win::POINT pt = ToFramePoint(m_pCurrent->GetPosition(), true);
    m_pCurrent->Execute(pt.x, pt.y);
}
