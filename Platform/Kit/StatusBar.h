#pragma once
// The kit's status bar: a row of panes along the bottom of a frame. Each pane has a command
// identifier, a style and a width, and shows a text or, while it is a progress pane, a progress
// bar (optionally with its text). Windows may be placed over a pane (GetItemRect).
//
// Every operation changes a window and belongs to the user-interface thread; called from
// another thread it throws std::logic_error, so code that serves worker threads must post.

#include "Win/Gui/Wnd.h"

#include <memory>
#include <string>

namespace Kit
{

// Pane styles.
constexpr Win::UINT SBPS_NORMAL = 0x0000;
constexpr Win::UINT SBPS_NOBORDERS = 0x0100;
constexpr Win::UINT SBPS_STRETCH = 0x0800;
// The class library's identifier of a frame's status bar.
constexpr Win::UINT AFX_IDW_STATUS_BAR = 0xE801;

class CStatusBar : public Win::CWnd
{
public:
    CStatusBar();
    ~CStatusBar() override;

    // Inside a kit MDI frame the bar takes the frame's status-bar place; inside any other
    // window it is an ordinary child.
    bool CreateBar(Win::CWnd* pParent, Win::UINT nID = AFX_IDW_STATUS_BAR);

    // Makes nCount plain panes (identifier 0, no text); the old ones go.
    bool SetIndicators(int nCount);
    int GetCount() const;
    void SetPaneInfo(int nIndex, Win::UINT nID, Win::UINT nStyle, int cxWidth);
    Win::UINT GetItemID(int nIndex) const;
    int CommandToIndex(Win::UINT nID) const; // -1 when no pane has it
    Win::UINT GetPaneStyle(int nIndex) const;
    int GetPaneWidth(int nIndex) const;

    virtual void SetPaneText(int nIndex, const std::wstring& sText);
    std::wstring GetPaneText(int nIndex) const;

    // nTotal -1 turns the pane back into a text pane.
    void EnablePaneProgressBar(int nIndex, long nTotal = 100, bool bDisplayText = false);
    bool IsPaneProgressBar(int nIndex) const;
    long GetPaneProgressTotal(int nIndex) const;
    // Positions outside 0..total are ignored, and so are positions of a text pane.
    void SetPaneProgress(int nIndex, long nCurr);
    long GetPaneProgress(int nIndex) const; // 0 for a text pane

    // The pane's rectangle in the bar's client coordinates.
    Win::RECT GetItemRect(int nIndex) const;

protected:
    QWidget* CreateWidget(QWidget* pParent) override;

private:
    struct SPrivate;
    std::unique_ptr<SPrivate> m_p;
};

} // namespace Kit
