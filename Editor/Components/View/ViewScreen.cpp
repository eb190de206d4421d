#include "Editor/Components/View/ViewScreen.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Logger/Logger.h"

#include <boost/bind/bind.hpp>

#include <iterator>

namespace QM::Editor
{

using namespace boost::placeholders;

namespace
{
constexpr const char* kScreenSource = "Components\\View\\ViewScreen";
} // namespace

// ---------------------------------------------------------------------------
// CViewScreen

CViewScreen::~CViewScreen()
{
    ReleaseItems();
    m_nValid = QM::Base::kValidDestroyed;
}

void CViewScreen::ReleaseItems()
{
    for (SNode& node : m_items)
        if (node.pItem && node.pItem->m_nValid == QM::Base::kValidAlive)
            node.pItem->Release();
    m_items.clear();
    m_pActive = nullptr;
}

int CViewScreen::AddItem(IViewScreenItem* pItem, int nPos)
{
    QM::Base::CheckAlive(pItem && pItem->m_nValid == QM::Base::kValidAlive, __LINE__, kScreenSource);
    pItem->SetScreen(this);
    auto it = m_items.end();
    if (nPos >= 0 && nPos < static_cast<int>(m_items.size()))
        it = std::next(m_items.begin(), nPos);
    m_items.insert(it, SNode{pItem, Win::RECT{0, 0, 0, 0}});
    return RecalcLayout();
}

Win::RECT CViewScreen::GetClientRect()
{
    Win::RECT rc;
    m_pView->GetWnd()->GetClientRect(&rc);
    return rc;
}

int CViewScreen::RecalcLayout()
{
    const Win::RECT rcClient = GetClientRect();
    int x = rcClient.left;
    for (SNode& node : m_items)
    {
        const int nWidth = node.pItem->GetWidth();
        const Win::RECT rc{x, 0, x + nWidth, rcClient.bottom};
        if (!(rc == node.rc))
        {
            node.rc = rc;
            node.pItem->SetRect(rc);
        }
        x += nWidth;
    }
    UpdateTextRect();
    m_pView->GetWnd()->Invalidate();
    return 1;
}

void CViewScreen::UpdateTextRect() {}

Win::RECT CViewScreen::GetTextAreaRect()
{
    Win::RECT rc = GetClientRect();
    for (SNode& node : m_items)
        rc.left += node.pItem->GetWidth();
    return rc;
}

bool CViewScreen::IsLayoutStale()
{
    const Win::RECT rcClient = GetClientRect();
    int x = rcClient.left;
    for (SNode& node : m_items)
    {
        const int nWidth = node.pItem->GetWidth();
        if (!(node.rc == Win::RECT{x, 0, x + nWidth, rcClient.bottom}))
            return true;
        x += nWidth;
    }
    return false;
}

IViewScreenItem* CViewScreen::ItemAt(int x)
{
    int nRight = GetClientRect().left;
    for (SNode& node : m_items)
    {
        nRight += node.pItem->GetWidth();
        if (nRight > x)
            return node.pItem;
    }
    return nullptr;
}

void CViewScreen::OnDraw(Win::CDC* pDC)
{
    QM::Log::CFuncStackWriter scope("QM::Editor::CViewScreenImpl::OnDraw");
    // A margin whose width changed since the last layout (or a window of
    // another height) is laid out before anything is painted, so that the
    // text area and the margins are painted where they now are.
    if (IsLayoutStale())
        RecalcLayout();
    const Win::RECT rcClient = GetClientRect();
    Win::RECT rcText = rcClient;
    if (!m_items.empty())
        rcText.left = m_items.back().rc.right;
    DrawText(pDC, rcText);
    QM::Log::CFuncStackWriter margins("QM::Editor::CViewScreen::OnDraw");
    int x = rcClient.left;
    for (SNode& node : m_items)
    {
        const int nWidth = node.pItem->GetWidth();
        if (nWidth > 0)
            node.pItem->Draw(pDC, Win::RECT{x, 0, x + nWidth, rcClient.bottom});
        x += nWidth;
    }
}

void CViewScreen::OnLButtonDown(int x, int y, int nMods)
{
    if (IViewScreenItem* pItem = ItemAt(x))
    {
        m_pActive = pItem;
        pItem->OnLButtonDown(x, y, nMods);
        return;
    }
    OnTextLButtonDown(x, y, nMods);
}

void CViewScreen::OnLButtonUp(int x, int y, int nMods)
{
    // The button goes up where it went down, wherever the pointer is now.
    IViewScreenItem* pActive = m_pActive;
    m_pActive = nullptr;
    Route(pActive, x, y, nMods, &IViewScreenItem::OnLButtonUp, &CViewScreen::OnTextLButtonUp);
}

void CViewScreen::OnMouseMove(int x, int y, int nMods)
{
    Route(m_pActive, x, y, nMods, &IViewScreenItem::OnMouseMove, &CViewScreen::OnTextMouseMove);
}

void CViewScreen::Route(IViewScreenItem* pActive, int x, int y, int nMods, TItemHandler fnItem,
                        TTextHandler fnText)
{
    if (!pActive)
        pActive = ItemAt(x);
    if (pActive)
        (pActive->*fnItem)(x, y, nMods);
    else
        (this->*fnText)(x, y, nMods);
}

void CViewScreen::OnLButtonDblClk(int x, int y, int nMods)
{
    if (IViewScreenItem* pItem = ItemAt(x))
        m_pActive = pItem;
    else
        OnTextLButtonDblClk(x, y, nMods);
}

void CViewScreen::OnContextMenu(int x, int y)
{
    const Win::POINT pt = m_pView->GetWnd()->ScreenToClient(Win::POINT{x, y});
    if (IViewScreenItem* pItem = ItemAt(pt.x))
    {
        m_pActive = pItem;
        pItem->OnContextMenu(x, y);
    }
    TextItem()->OnContextMenu(x, y);
}

// ---------------------------------------------------------------------------
// CViewScreenImpl

CViewScreenImpl::CViewScreenImpl(IViewEdit* pView) : CViewScreen(pView)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pView), __LINE__, kScreenSource);
    IWnd* pWnd = pView->GetWnd();
    pWnd->sigPaint.connect(boost::bind(&CViewScreenImpl::OnDraw, this, _1));
    pWnd->sigSize.connect(boost::bind(&CViewScreenImpl::OnSize, this));
    pWnd->sigLButtonDown.connect(boost::bind(&CViewScreenImpl::OnLButtonDown, this, _1, _2, _3));
    pWnd->sigLButtonDblClk.connect(boost::bind(&CViewScreenImpl::OnLButtonDblClk, this, _1, _2, _3));
    pWnd->sigContextMenu.connect(boost::bind(&CViewScreenImpl::OnContextMenu, this, _1, _2));
    pWnd->sigLButtonUp.connect(boost::bind(&CViewScreenImpl::OnLButtonUp, this, _1, _2, _3));
    pWnd->sigMouseMove.connect(boost::bind(&CViewScreenImpl::OnMouseMove, this, _1, _2, _3));
    m_lineNumbers.Init(pView);
    m_lineNumbers.SetScreen(this);
    m_textScreen.Init(pView);
    Win::RECT rc = GetClientRect();
    rc.left += m_lineNumbers.GetWidth();
    m_rcText = rc;
    m_textScreen.SetRect(rc);
    m_textScreen.SetScreen(this);
    m_items.push_back(SNode{&m_lineNumbers, Win::RECT{0, 0, 0, 0}});
}

CViewScreenImpl::~CViewScreenImpl()
{
    // The built-in margin goes with this object, before the base's list.
    ReleaseItems();
}

void CViewScreenImpl::UpdateTextRect()
{
    Win::RECT rc = GetClientRect();
    if (!m_items.empty())
        rc.left = m_items.back().rc.right;
    if (rc == m_rcText)
        return;
    m_rcText = rc;
    m_textScreen.SetRect(rc);
}

void CViewScreenImpl::OnTextLButtonDown(int x, int y, int nMods)
{
    m_pActive = &m_textScreen;
    m_textScreen.OnLButtonDown(x, y, nMods);
}

void CViewScreenImpl::OnTextLButtonDblClk(int, int, int)
{
    m_pActive = &m_textScreen;
}

void CViewScreenImpl::OnTextLButtonUp(int x, int y, int nMods)
{
    m_textScreen.OnLButtonUp(x, y, nMods);
}

void CViewScreenImpl::OnTextMouseMove(int x, int y, int nMods)
{
    m_textScreen.OnMouseMove(x, y, nMods);
}

void CViewScreenImpl::OnSize()
{
    try
    {
        RecalcLayout();
        ITextProcessor* pProcessor = m_pView->GetTextProcessor();
        IVisible* pVisible = pProcessor->GetVisible();
        // The last visible line is kept in sight; only the vertical offset may change for it.
        // Its position lies at the right edge, where the caret's margin rules would scroll the
        // view sideways a little further at every resize.
        const Win::POINT offset = pVisible->GetOffset();
        pVisible->EnsureVisible(pVisible->GetLastVisiblePos(), 0);
        pVisible->SetOffset(offset.x, pVisible->GetOffset().y);
        pVisible->EnsureSelectionVisible(0);
    }
    catch (...)
    {
    }
}

} // namespace QM::Editor
