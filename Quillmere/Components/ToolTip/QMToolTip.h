#pragma once
// The tool-tip set: one window per tip type (block, keyboard, mouse), only one of them shown
// at a time, and the drawer handed to the next tip.

#include "Interface/SDK/IToolTip.h"
#include "Quillmere/Components/ToolTip/ToolTip.h"

#include <vector>

class CQMToolTip : public QM::SDK::IToolTip
{
public:
    CQMToolTip();
    ~CQMToolTip() override;

    void Show(int x, int y, const std::wstring& sText, int nType) override;
    // Show for a tip placed below a row of text whose top is nLineTop (screen): with no room
    // below, it goes above that row, never over it.
    void ShowOffLine(int x, int y, int nLineTop, const std::wstring& sText, int nType);
    void Hide() override;
    bool IsVisible() override;
    bool RelayEvent(Win::MSG* pMsg) override;
    void Release() override { delete this; }
    Win::CWnd* GetWindow() override;
    int GetType() override { return m_nType; }
    void SetDrawer(QM::SDK::ICustomToolTipDrawer* pDrawer) override { m_pDrawer = pDrawer; }
    void Create(Win::CWnd* pParent) override;

    // The window of a type; null for others.
    CToolTip* GetToolTipWindow(int nType);
    CToolTip* GetCurrentWindow() const { return m_pCurrent; }

    int m_nValid = 10;

private:
    void SelectWindow(int nType);

    CToolTip* m_pCurrent = nullptr;
    CCollapseBlockToolTip m_block;
    CACKeyboardToolTip m_keyboard;
    CACMouseToolTip m_mouse;
    std::vector<CToolTip*> m_aWindows;
    QM::SDK::ICustomToolTipDrawer* m_pDrawer = nullptr;
    int m_nType = 0;
};
