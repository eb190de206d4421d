#pragma once
// The program's toolbars: kit toolbars with the IToolBar face through which components add
// buttons and controls. Four kinds, told apart by how they are created and named:
//   CMainToolbar              the main frame's standard toolbar, "Main Toolbar", identifier 1101
//   CMainFrameDynamicToolBar  a toolbar a component asked the main frame for, by name; 1150 + n
//   CSimpleToolbar            the toolbar of a docking bar, no name; n (+ 130 on screens of more
//                             than 8 bits per pixel)
//   CResourceToolBar          a child frame's toolbar loaded from a toolbar resource, by name;
//                             1666 + n
// n is one process-wide counter shared by the last three kinds: each creation takes its value
// and increments it.
//
// A toolbar keeps the commands of its buttons and withdraws them from the command storage
// when it is destroyed. The main toolbar and the main frame's toolbars take new buttons only
// after Create and only while the frame lets them (the change guard the frame sets).

#include "Interface/Base/IBase.h"
#include "Interface/SDK/IToolBar.h"
#include "Kit/ToolBar.h"

#include <functional>
#include <string>
#include <vector>

namespace QM::SDK
{
class ICommand;
class ICommandsStorage;
} // namespace QM::SDK

class CToolbar : public Kit::CToolBar, public QM::SDK::IToolBar, public QM::Base::IBase
{
public:
    static constexpr Win::UINT kMainToolbarId = 1101;
    static constexpr Win::UINT kFirstDynamicId = 1150;
    static constexpr Win::UINT kFirstResourceId = 1666;
    // Simple toolbars on screens of more than 8 bits per pixel.
    static constexpr Win::UINT kDeepColourOffset = 130;
    static constexpr int kDefaultEditWidth = 150;

    // The shared counter: its value before the increment.
    static int TakeToolbarNumber();
    // Starts the counter at 0 again (a test that needs the first identifiers of a run).
    static void ResetToolbarNumbers();

    ~CToolbar() override;

    // The owner (frame, docking bar, child frame) deletes the toolbar.
    void Release() override {}

    // Asked before every change of the buttons; the main frame raises CErrorChangeGUI there
    // outside its fill signals.
    void SetChangeGuard(std::function<void()> fnGuard) { m_fnGuard = std::move(fnGuard); }
    QM::SDK::ICommandsStorage* GetCommandsStorage() const { return m_pStorage; }
    // The commands of the buttons added with AddButton, in the order they were added.
    const std::vector<QM::SDK::ICommand*>& GetCommands() const { return m_aCommands; }

    // IToolBar
    void AddButton(QM::SDK::ICommand* pCmd, int nPosition, Win::RECT rect, Win::BOOL bShowText) override;
    void SetButtonStyle(int nIndex, Win::UINT nStyle) override;
    QM::IBCG::IBCGComboBoxHL* AddComboBox(Win::UINT nID, Win::RECT rect, int nPosition, int nImage,
                                          Win::DWORD dwStyle, int nDropDownHeight) override;
    QM::IBCG::IBCGEditBoxHL* AddEditBox(Win::UINT nID, Win::RECT rect, int nPosition, int nImage,
                                        Win::DWORD dwStyle) override;
    QM::IBCG::IBCGStaticHL* AddStatic(Win::UINT nID, Win::RECT rect, std::wstring sText, int nPosition,
                                      bool bWantHandler) override;
    QM::SDK::IMenuItem* AddMenuButton(QM::SDK::ICommand* pCmd, int nPosition) override;
    void LoadButtons(Win::UINT nResourceId, const std::vector<std::pair<Win::UINT, std::wstring>>& buttons,
                     const wchar_t* pszModule) override;
    void ReservedOperation() override;
    int InsertSeparator(int nPosition) override;
    QM::SDK::IMenuItem* FindMenuButton(std::wstring sCaption) override;
    void SetButtonRect(Win::RECT rect, int nIndex) override;
    void GetButtonRect(Win::RECT* pRect, int nIndex) override;
    void AdjustLayout() override;
    void Show(Win::BOOL bShow) override;
    void Redraw() override;
    void FitToWidth(Win::RECT* pRect) override;
    int GetButtonCount() override { return GetCount(); }
    std::wstring GetButtonText(int nIndex) override;
    int FindControlButton(QM::IBCG::IBCGControlHandler* pHandler) override;
    void SetButtonImage(int nIndex, Win::HICON hIcon) override;

protected:
    CToolbar() = default;

    // Creates the kit bar: flat buttons, 1-pixel borders. pStorage must be alive
    // (CAccessViolation); false when the kit cannot make the window.
    bool CreateBar(Win::CWnd* pParent, QM::SDK::ICommandsStorage* pStorage, Win::DWORD dwStyle,
                   Win::UINT nID);
    // CNotInitializeError for the kinds that must be created before use.
    virtual void CheckCreated() {}
    // The frame's change guard, when there is one.
    void CheckChange();
    // Inserts a copy of the button; CMenuException when the kit refuses it.
    int InsertOrThrow(const Kit::CToolBarButton& button, int nPosition);
    // Links the control button and its handler (may be null), inserts the button and places it;
    // the handler goes again when the kit refuses the button.
    template <class THandler>
    THandler* InsertControl(Kit::CToolBarButton& button, THandler* pHandler, int nPosition,
                            const Win::RECT& rect);
    // The frame window must be a live main frame (CAccessViolation).
    static void CheckFrameAlive(Win::CWnd* pParent);

    void OnSize(Win::UINT nType, int cx, int cy) override;

private:
    QM::SDK::ICommandsStorage* m_pStorage = nullptr;
    Win::CWnd* m_pParentWnd = nullptr;
    std::vector<QM::SDK::ICommand*> m_aCommands;
    std::function<void()> m_fnGuard;
};

class CMainToolbar : public CToolbar
{
public:
    // The host's toolbar resource (one About button) and its hot images.
    static constexpr Win::UINT kResourceId = 128;
    static constexpr Win::UINT kHotBitmapId = 130;

    using Win::CWnd::Create;
    // CAccessViolation when the frame or the storage is not alive; false when the kit fails.
    bool Create(Win::CWnd* pParent, QM::SDK::ICommandsStorage* pStorage);
    std::wstring GetName() override { return L"Main Toolbar"; }

protected:
    void CheckCreated() override;

private:
    bool m_bCreated = false;
};

class CMainFrameDynamicToolBar : public CToolbar
{
public:
    using Win::CWnd::Create;
    bool Create(Win::CWnd* pParent, QM::SDK::ICommandsStorage* pStorage, std::wstring sName);
    std::wstring GetName() override { return m_sName; }

protected:
    void CheckCreated() override;

private:
    bool m_bCreated = false;
    std::wstring m_sName;
};

class CSimpleToolbar : public CToolbar
{
public:
    // dwExtraStyle is OR-ed into the creation style.
    explicit CSimpleToolbar(Win::DWORD dwExtraStyle = 0) : m_dwExtraStyle(dwExtraStyle) {}

    using Win::CWnd::Create;
    bool Create(Win::CWnd* pParent, QM::SDK::ICommandsStorage* pStorage);
    std::wstring GetName() override { return m_sName; }

protected:
    Win::DWORD m_dwExtraStyle;
    std::wstring m_sName;
};

class CResourceToolBar : public CSimpleToolbar
{
public:
    explicit CResourceToolBar(Win::DWORD dwExtraStyle = 0) : CSimpleToolbar(dwExtraStyle) {}

    using CSimpleToolbar::Create;
    bool Create(Win::CWnd* pParent, QM::SDK::ICommandsStorage* pStorage, std::wstring sName);
    void LoadButtons(Win::UINT nResourceId, const std::vector<std::pair<Win::UINT, std::wstring>>& buttons,
                     const wchar_t* pszModule) override;
    const std::wstring& GetModule() const { return m_sModule; }

private:
    std::wstring m_sModule;
};
