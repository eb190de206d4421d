#pragma once
// The frame commands of the frame toolbars: each frame storage has its own objects, bound to
// the host's multi-command of their identifier, so a button acts on the active frame. The
// plug-ins' commands are wrapped as CCustomButton.
// User-interface thread only.

#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/ICommandsStorage.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::PagePeek
{

class CBrowserBase;
class CFrameStorage;
class CUIManager;

class CToolBarButton : public QM::SDK::IMultiCommandHandler
{
public:
    static constexpr const char* kSource = "components\\Ui\\ToolBarButton";
    // The checked state is refreshed on every this many updates even when it looks right.
    static constexpr int kRefreshEvery = 31;

    // CCriticalError "pUIManager != NULL" for a null UI manager.
    CToolBarButton(CUIManager* pUIManager, const std::wstring& sCaption, bool bRightAligned);
    ~CToolBarButton() override = default;

    // QM::SDK::IMultiCommandHandler
    void Execute(QM::SDK::IChildFrame* pFrame, int nArg) override;
    void UpdateUI(QM::SDK::IChildFrame* pFrame, Win::CCmdUI* pCmdUI) override;
    std::wstring GetCommandName() override { return GetName(); }
    // The frame is gone and the multi-command forgets this button: a button whose toolbar went
    // first (it waited for this) goes now.
    void Detach() override;

    // The class name; "CToolBarButton" for the base and the plug-ins' buttons.
    virtual std::wstring GetName() { return L"CToolBarButton"; }
    const std::wstring& GetCaption() const { return m_sCaption; }
    const std::vector<QM::SDK::SHotKey>& GetDefaultHotKeys() const { return m_vHotKeys; }
    bool IsRightAligned() const { return m_bRightAligned; }
    bool IsEnabledWord() const { return m_nEnabled != 0; }
    CUIManager* GetUIManager() const { return m_pUIManager; }
    // The browser of the current frame's preview; null when it has none.
    // CCriticalError "pFrameStorage != NULL" without a current frame storage.
    CBrowserBase* GetBrowser();

    // The toolbar binds the button to a multi-command, which may call it until it detaches it.
    void SetBound() { m_bBound = true; }
    // The toolbar goes: true when the button must outlive it (it is still bound); it then does
    // nothing and deletes itself once detached.
    bool Orphan();

protected:
    virtual void OnExecute() {}
    // Enabling and anything that is not the checked state.
    virtual void OnUpdate(Win::CCmdUI* /*pCmdUI*/) {}
    // The checked state the button should show; false when the button has none.
    virtual bool GetChecked(bool* /*pbChecked*/) { return false; }
    CFrameStorage* CurrentFrameStorage() const;

    int m_nUpdateCounter = 0;
    CUIManager* m_pUIManager;
    int m_nEnabled = 1;
    std::wstring m_sCaption;
    std::vector<QM::SDK::SHotKey> m_vHotKeys;
    bool m_bRightAligned;

private:
    bool m_bBound = false;
    bool m_bDetached = false;
    bool m_bOrphan = false;
};

// Switches to the mode named like its caption; checked while that mode is current.
class CModeSwithButton : public CToolBarButton
{
public:
    using CToolBarButton::CToolBarButton;
    CModeSwithButton(CUIManager* pUIManager, const std::wstring& sCaption) : CToolBarButton(pUIManager, sCaption, false) {}
    std::wstring GetName() override { return L"QM::PagePeek::CModeSwithButton"; }

protected:
    void OnExecute() override;
    void OnUpdate(Win::CCmdUI* pCmdUI) override;
    bool GetChecked(bool* pbChecked) override;
};

class CPreviewButton : public CModeSwithButton
{
public:
    explicit CPreviewButton(CUIManager* pUIManager);
    std::wstring GetName() override { return L"QM::PagePeek::CPreviewButton"; }
};

class CInspectorModeButton : public CModeSwithButton
{
public:
    explicit CInspectorModeButton(CUIManager* pUIManager);
    std::wstring GetName() override { return L"QM::PagePeek::CInspectorModeButton"; }
};

// What the inspector's navigator toggle flips.
class INavigatorFlagTarget
{
public:
    virtual int GetNavigatorFlag() = 0;
    virtual void SetNavigatorFlag(int nFlag) = 0;

protected:
    virtual ~INavigatorFlagTarget() = default;
};

class CToggleInspectorNavigatorButton : public CToolBarButton
{
public:
    explicit CToggleInspectorNavigatorButton(CUIManager* pUIManager);
    std::wstring GetName() override { return L"QM::PagePeek::CToggleInspectorNavigatorButton"; }
    // A target given here serves in place of the current frame's page navigator.
    void SetTarget(INavigatorFlagTarget* pTarget) { m_pTarget = pTarget; }

protected:
    void OnExecute() override;
    void OnUpdate(Win::CCmdUI* pCmdUI) override;
    bool GetChecked(bool* pbChecked) override;

private:
    // The flag of the given target, else the hover tracking of the navigator of the current
    // frame's page pane (found through the frame's inspector); -1 when there is neither.
    int GetFlag() const;
    void SetFlag(int nFlag);

    INavigatorFlagTarget* m_pTarget = nullptr;
};

// Asks the group named by its group name to show the view named like its caption.
class CViewSwitchButton : public CToolBarButton
{
public:
    CViewSwitchButton(CUIManager* pUIManager, const std::wstring& sCaption, bool bRightAligned,
                      const std::wstring& sGroupName);
    std::wstring GetName() override { return L"QM::PagePeek::CViewSwitchButton"; }

protected:
    void OnExecute() override;
    void OnUpdate(Win::CCmdUI* pCmdUI) override;
    bool GetChecked(bool* pbChecked) override;

private:
    std::wstring m_sGroupName;
};

class CSplitButton : public CViewSwitchButton
{
public:
    CSplitButton(CUIManager* pUIManager, const std::wstring& sCaption);
    std::wstring GetName() override { return L"QM::PagePeek::CSplitButton"; }
};

class CNavBackButton : public CToolBarButton
{
public:
    explicit CNavBackButton(CUIManager* pUIManager);
    std::wstring GetName() override { return L"QM::PagePeek::CNavBackButton"; }

protected:
    void OnExecute() override;
    void OnUpdate(Win::CCmdUI* pCmdUI) override;
};

class CNavForwardButton : public CToolBarButton
{
public:
    explicit CNavForwardButton(CUIManager* pUIManager);
    std::wstring GetName() override { return L"QM::PagePeek::CNavForwardButton"; }

protected:
    void OnExecute() override;
    void OnUpdate(Win::CCmdUI* pCmdUI) override;
};

class CNavStopButton : public CToolBarButton
{
public:
    explicit CNavStopButton(CUIManager* pUIManager);
    std::wstring GetName() override { return L"QM::PagePeek::CNavStopButton"; }

protected:
    void OnExecute() override;
};

class CNavRefreshButton : public CToolBarButton
{
public:
    explicit CNavRefreshButton(CUIManager* pUIManager);
    std::wstring GetName() override { return L"QM::PagePeek::CNavRefreshButton"; }

protected:
    void OnExecute() override;
};

class CNavHomeButton : public CToolBarButton
{
public:
    explicit CNavHomeButton(CUIManager* pUIManager);
    std::wstring GetName() override { return L"QM::PagePeek::CNavHomeButton"; }

protected:
    void OnExecute() override;
};

class CNavGoButton : public CToolBarButton
{
public:
    explicit CNavGoButton(CUIManager* pUIManager);
    std::wstring GetName() override { return L"QM::PagePeek::CNavGoButton"; }

protected:
    void OnExecute() override;
};

// "Go to virtual host URL": previews through the web server while checked.
class CNavGoHttpButton : public CToolBarButton
{
public:
    explicit CNavGoHttpButton(CUIManager* pUIManager);
    std::wstring GetName() override { return L"QM::PagePeek::CNavGoHttpButton"; }
    int GetFlag() const { return m_nFlag; }
    void SetFlag(int nFlag) { m_nFlag = nFlag; }

protected:
    void OnExecute() override;
    bool GetChecked(bool* pbChecked) override;

private:
    int m_nFlag = 0;
};

// A plug-in's command on a frame toolbar.
class CCustomButton : public CToolBarButton, public QM::SDK::CEmptyCmd
{
public:
    // pOwner keeps what the command needs alive while the button exists; pFrame is the frame
    // whose toolbar shows it.
    CCustomButton(CUIManager* pUIManager, QM::SDK::ICommand* pCmd, std::shared_ptr<void> pOwner, bool bRightAligned,
                  QM::SDK::IChildFrame* pFrame);

    // The wrapped command's face.
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    std::wstring GetCaption() override;
    Win::HICON GetImageResourceId() override;
    void Execute(int nArg) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    // The frame bounds the button's life. It also keeps the command storage from taking the
    // button of another frame with the same caption for this one: that one goes with its own
    // toolbar, and this frame's button would stop acting then.
    std::intptr_t GetOwnerFrame() override { return reinterpret_cast<std::intptr_t>(m_pFrame); }
    // (GetCommandName: "CToolBarButton" as a frame command, "CEmptyCmd" as a command.)
    using CToolBarButton::Execute;
    using CToolBarButton::UpdateUI;

    QM::SDK::ICommand* GetCommand() const { return m_pCmd; }

protected:
    void OnExecute() override;
    void OnUpdate(Win::CCmdUI* pCmdUI) override;

private:
    QM::SDK::ICommand* m_pCmd;
    std::shared_ptr<void> m_pOwner;
    QM::SDK::IChildFrame* m_pFrame;
};

} // namespace QM::PagePeek
