#pragma once
// The image grid of the control service: a matrix of owner-drawn cells with hover highlighting,
// keyboard movement through an attached pop-up, click action and tool tips.

#include "Interface/Controls/IControlService.h"
#include "Win/Gui/Gdi.h"
#include "Win/Gui/Wnd.h"

#include <boost/signals2/trackable.hpp>

#include <memory>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace Controls
{

class CImageGrid : public IImageGrid, public Win::CWnd, public boost::signals2::trackable
{
public:
    // The gap between cells and before the first.
    static constexpr int kGap = 3;

    explicit CImageGrid(QM::SDK::IApplication* pApp = nullptr);
    using Win::CWnd::Create;
    void Release() override;
    bool Create(Win::CWnd* pParent, const Win::RECT& rect, Win::DWORD dwStyle) override;
    void SetDimensions(int nColumns, int nRows) override;
    void SetCellSize(int cx, int cy) override;
    void AddItem(IImageGridItem* pItem, int nPosition) override;
    void RemoveAll() override;
    void SetSelectionMode(int nMode) override;
    void SetFont(Win::HFONT hFont) override;
    void AttachToPopup(IPopupWindow* pPopup) override;

    // -1 when no cell is hovered.
    int GetHoverIndex() const { return m_nHover; }
    int GetItemCount() const { return int(m_aItems.size()); }
    Win::RECT GetCellRect(int nIndex) const;
    // The tool-tip text of an item's text: the text without its first and last character as
    // an entity name (an item "&copy;" shows "&copy;" itself, not the sign).
    static std::wstring ToolTipHtml(const std::wstring& sItemText);

protected:
    void OnPaint() override;
    bool OnEraseBkgnd(Win::CDC*) override { return true; }
    void OnMouseMove(Win::UINT nFlags, Win::POINT point) override;
    void OnLButtonDown(Win::UINT nFlags, Win::POINT point) override;

private:
    ~CImageGrid() override;
    void OnPopupKeyDown(const Win::MSG& msg);
    void SetHover(int nIndex);
    void ShowToolTip(int nIndex, Win::POINT ptClient);

    QM::SDK::IApplication* m_pApp;
    std::vector<std::unique_ptr<IImageGridItem>> m_aItems;
    int m_nColumns = 4;
    int m_nRows = 4;
    int m_nCellWidth = 4;
    int m_nCellHeight = 4;
    int m_nHover = -1;
    int m_nMode = 1;
    Win::CBrush m_blueBrush;
    Win::HFONT m_hFont = nullptr;
};

} // namespace Controls
