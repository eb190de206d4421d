#include "Lib/controls/ImageGrid.h"

#include <algorithm>

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IToolTipManager.h"
#include "Lib/helpers/HtmlText.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Image.h"

#include <boost/bind/bind.hpp>

namespace Controls
{

using namespace Win;

namespace
{

const char* const kSource = "Controls\\ImageGrid";

} // namespace

CImageGrid::CImageGrid(QM::SDK::IApplication* pApp) : m_pApp(pApp), m_blueBrush(RGB(0, 0, 255)) {}

CImageGrid::~CImageGrid() = default;

void CImageGrid::Release()
{
    if (IsWindow())
        DestroyWindow();
    delete this;
}

bool CImageGrid::Create(CWnd* pParent, const RECT& rect, DWORD dwStyle)
{
    m_nHover = -1;
    return CWnd::Create(pParent, 0, rect, dwStyle);
}

void CImageGrid::SetDimensions(int nColumns, int nRows)
{
    m_nColumns = std::max(1, nColumns);
    m_nRows = nRows;
}

void CImageGrid::SetCellSize(int cx, int cy)
{
    m_nCellWidth = cx;
    m_nCellHeight = cy;
}

void CImageGrid::AddItem(IImageGridItem* pItem, int nPosition)
{
    QM::Base::CheckAlive(pItem && IsMarkedAlive(pItem) && pItem->m_nValid == QM::Base::kValidAlive, 66,
                         kSource);
    std::unique_ptr<IImageGridItem> pOwned(pItem);
    if (nPosition < 0 || nPosition >= int(m_aItems.size()))
        m_aItems.push_back(std::move(pOwned));
    else
        m_aItems.insert(m_aItems.begin() + nPosition, std::move(pOwned));
}

void CImageGrid::RemoveAll()
{
    m_aItems.clear();
    m_nHover = -1;
}

void CImageGrid::SetSelectionMode(int nMode)
{
    m_nMode = nMode;
}

void CImageGrid::SetFont(HFONT hFont)
{
    m_hFont = hFont;
    if (IsWindow())
        Invalidate(false);
}

void CImageGrid::AttachToPopup(IPopupWindow* pPopup)
{
    if (pPopup)
        pPopup->sigKeyDown.connect(boost::bind(&CImageGrid::OnPopupKeyDown, this, boost::placeholders::_1));
}

RECT CImageGrid::GetCellRect(int nIndex) const
{
    const int nColumn = nIndex % m_nColumns;
    const int nRow = nIndex / m_nColumns;
    const int x = kGap + nColumn * (m_nCellWidth + kGap);
    const int y = kGap + nRow * (m_nCellHeight + kGap);
    return RECT{x, y, x + m_nCellWidth, y + m_nCellHeight};
}

std::wstring CImageGrid::ToolTipHtml(const std::wstring& sItemText)
{
    const std::wstring sName =
        sItemText.size() >= 2 ? sItemText.substr(1, sItemText.size() - 2) : std::wstring();
    // The item's text is outside text inside markup: escaped, so that it shows as written.
    return L"<font>&amp;" + QM::Base::EscapeHtml(sName) + L"</font><font>;</font>";
}

void CImageGrid::OnPaint()
{
    CPaintDC dc(this);
    const RECT rcClient = GetClientRect();
    const int nWidth = std::max(1, int(rcClient.right - rcClient.left));
    const int nHeight = std::max(1, int(rcClient.bottom - rcClient.top));
    CBitmap bitmap;
    CDC memDC;
    if (!bitmap.CreateCompatibleBitmap(&dc, nWidth, nHeight) || !memDC.CreateCompatibleDC(&dc))
        return;
    CBitmap* pOldBitmap = memDC.SelectObject(&bitmap);
    memDC.FillSolidRect(rcClient, RGB(0, 0, 0));
    memDC.FillSolidRect(RECT{rcClient.left + 1, rcClient.top + 1, rcClient.right - 1, rcClient.bottom - 1},
                        RGB(255, 255, 255));
    CFont windowFont = CFont::FromHandle(m_hFont);
    CFont* pOldFont = windowFont.GetSafeHandle() ? memDC.SelectObject(&windowFont) : nullptr;
    const int nHoverColumn = m_nHover >= 0 ? m_nHover % m_nColumns : -1;
    const int nHoverRow = m_nHover >= 0 ? m_nHover / m_nColumns : -1;
    CPen blackPen(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush whiteBrush(RGB(255, 255, 255));
    for (int i = 0; i < int(m_aItems.size()); ++i)
    {
        const RECT rc = GetCellRect(i);
        if (m_nMode == 1 && i == m_nHover)
        {
            CPen* pOldPen = memDC.SelectObject(&blackPen);
            CBrush* pOldBrush = memDC.SelectObject(&whiteBrush);
            memDC.Rectangle(rc.left - 2, rc.top - 2, rc.right + 2, rc.bottom + 2);
            memDC.SelectObject(pOldBrush);
            memDC.SelectObject(pOldPen);
        }
        m_aItems[std::size_t(i)]->Draw(&memDC, rc);
        if (m_nMode == 2 && m_nHover >= 0 && i % m_nColumns <= nHoverColumn && i / m_nColumns <= nHoverRow)
            memDC.FillRect(&rc, &m_blueBrush);
    }
    if (pOldFont)
        memDC.SelectObject(pOldFont);
    dc.BitBlt(0, 0, nWidth, nHeight, &memDC, 0, 0, SRCCOPY);
    memDC.SelectObject(pOldBitmap);
}

void CImageGrid::SetHover(int nIndex)
{
    if (nIndex < 0 || nIndex >= int(m_aItems.size()))
        nIndex = -1;
    if (nIndex == m_nHover)
        return;
    m_nHover = nIndex;
    Invalidate(false);
}

void CImageGrid::OnMouseMove(UINT, POINT point)
{
    const int nColumn = point.x / (m_nCellWidth + kGap);
    const int nRow = point.y / (m_nCellHeight + kGap);
    // Right of the last column lies no cell (the column would wrap into the next row).
    int nIndex = nColumn < m_nColumns && point.x >= 0 && point.y >= 0 ? nColumn + nRow * m_nColumns : -1;
    if (nIndex >= int(m_aItems.size()))
        nIndex = -1;
    if (nIndex == m_nHover)
        return;
    SetHover(nIndex);
    if (nIndex >= 0)
        ShowToolTip(nIndex, point);
}

void CImageGrid::ShowToolTip(int nIndex, POINT ptClient)
{
    IImageGridItem* pItem = m_aItems[std::size_t(nIndex)].get();
    if (!pItem->HasToolTip() || !m_pApp)
        return;
    try
    {
        QM::SDK::IMainFrame* pFrame = m_pApp->GetMainFrame();
        QM::SDK::IToolTipManager* pTips = pFrame ? pFrame->GetToolTipManager() : nullptr;
        if (!pTips)
            return;
        // Beside the hovered cell, never under the mouse: a tip over the cell would take the
        // click meant for it.
        POINT pt{std::max(ptClient.x, GetCellRect(nIndex).right + 2), ptClient.y};
        ClientToScreen(&pt);
        pTips->ShowToolTip(ToolTipHtml(pItem->GetText()), pt.x, pt.y - 10, QM::SDK::kToolTipMouse);
    }
    catch (const std::exception&)
    {
        // No frame to show a tip in: the grid works without.
    }
}

void CImageGrid::OnLButtonDown(UINT, POINT)
{
    if (m_nHover >= 0 && m_nHover < int(m_aItems.size()))
        m_aItems[std::size_t(m_nHover)]->OnClick();
}

void CImageGrid::OnPopupKeyDown(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN)
        return;
    int nStep = 0;
    switch (UINT(msg.wParam))
    {
    case VK_LEFT:
        nStep = -1;
        break;
    case VK_RIGHT:
        nStep = 1;
        break;
    case VK_UP:
        nStep = -m_nColumns;
        break;
    case VK_DOWN:
        nStep = m_nColumns;
        break;
    default:
        return;
    }
    const int nIndex = m_nHover + nStep;
    m_nHover = nIndex >= 0 && nIndex < int(m_aItems.size()) ? nIndex : -1;
    Invalidate(false);
}

} // namespace Controls
