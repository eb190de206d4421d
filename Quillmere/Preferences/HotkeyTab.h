#pragma once
// The hot-keys page ("IDE/HotKeys"): every registered command in a tree of its
// menu categories, the selected command's shortcut, a field that captures a
// new key combination, and Assign, Unassign and Reset. Every change goes at
// once to the hot-key manager, which stores it and rebuilds the accelerators;
// OK, Apply and Cancel of the dialog do not touch shortcuts. A combination
// another command holds is never taken silently: the user is asked first.

#include "Interface/SDK/IPreferenceTab.h"
#include "Lib/TreeCtrl/ScTreeCtrl.h"
#include "Quillmere/PrefControls/PageControls.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{

class ICommand;
class IHotKeyManager;
class CHotkeyTab;

// Captures the last key combination typed into it (Escape and other command keys included)
// and shows its name. Flags as an accelerator's: FSHIFT 0x04, FCONTROL 0x08, FALT 0x10.
class CKeyAssign : public Win::CEdit
{
public:
    static constexpr Win::UINT FSHIFT = 0x04;
    static constexpr Win::UINT FCONTROL = 0x08;
    static constexpr Win::UINT FALT = 0x10;

    bool PreTranslateMessage(Win::MSG* pMsg) override;
    // As a key pressed with these accelerator flags.
    void SetKey(Win::UINT nVk, Win::UINT nFlags);
    Win::UINT GetKey() const { return m_nVk; }
    Win::UINT GetFlags() const { return m_nFlags; }

private:
    Win::UINT m_nVk = 0;
    Win::UINT m_nFlags = 0;
};

// One entry of the command tree: a category (no command) or a command.
struct CHotkeyItem
{
    std::wstring m_sText;
    ICommand* m_pCommand = nullptr;
    CHotkeyTab* m_pOwner = nullptr;

    // Categories before commands; each by text, ignoring case.
    friend bool operator<(const CHotkeyItem& a, const CHotkeyItem& b);
};

class CHotkeyAdapter : public BaseAdapter<CHotkeyItem>
{
public:
    std::vector<std::wstring> GetColumnTexts(const CHotkeyItem& item) override { return {item.m_sText}; }
    CHotkeyItem MakeItem(std::vector<std::wstring>) override { return {}; }
    void OnItemClick(const CHotkeyItem& item, int) override;
    void OnSelChanged(const CHotkeyItem& item) override;
};

class CHotkeyTab : public IPreferenceTab
{
public:
    using CommandsFn = std::function<std::vector<ICommand*>()>;
    using HotKeysFn = std::function<IHotKeyManager*()>;
    using OwnerFn = std::function<Win::CWnd*()>;

    // The commands of the command storage and the hot-key manager of the running main frame,
    // fetched each time the page is shown; fnOwner: the window message boxes belong to.
    CHotkeyTab(CommandsFn fnCommands, HotKeysFn fnHotKeys, OwnerFn fnOwner = {});
    ~CHotkeyTab() override;

    std::wstring GetName() const override;
    void AddVariable(IPreferenceVariable*) override;
    void AddGroup(int, const std::wstring&) override;
    void AddCustomControl(IPFCustomControl*) override;
    void AddLabel(const Win::RECT&, const std::wstring&, int) override;
    void CreateControls(Win::CWnd* pParent, std::vector<Win::CWnd*>& aOut) override;
    void DestroyControls() override {}
    // Every command back to its defaults at once: Cancel does not bring them back.
    void SetDefaults() override;
    void CancelCustomControls() override {}
    void ApplyCustomControls() override {}
    void StoreEdits() override {}
    void Release() override { delete this; }
    void OrderByPosition() override {}

    // The key's name with its modifiers: "Ctrl+", "Shift+", "Alt+" in that order.
    static std::wstring KeyName(int nKey, int nModifiers);

    void ShowHotKey(ICommand* pCommand);
    void OnAssign();
    void OnUnassign();
    void OnReset();

    // For tests and the page's users.
    ICommand* GetCurrentCommand() const { return m_pCurCommand; }
    CscTreeCtrl<CHotkeyItem, CHotkeyAdapter>& GetTree() { return m_tree; }
    sigtree<CHotkeyItem>& GetItems() { return m_items; }
    Win::CEdit& GetCurrentEdit() { return m_editCurrent; }
    CKeyAssign& GetCaptureEdit() { return m_editCapture; }
    CClickButton& GetAssignButton() { return m_btnAssign; }
    CClickButton& GetUnassignButton() { return m_btnUnassign; }
    CClickButton& GetResetButton() { return m_btnReset; }

private:
    void AddCommand(ICommand* pCommand);
    void AddToTree(ICommand* pCommand, const std::wstring& sPath);
    // The conflict question; true when the user answered Yes.
    bool AskReassign(ICommand* pOwner);
    Win::CWnd* Owner() const;

    CommandsFn m_fnCommands;
    HotKeysFn m_fnHotKeys;
    OwnerFn m_fnOwner;
    IHotKeyManager* m_pHotKeyManager = nullptr;
    ICommand* m_pCurCommand = nullptr;
    std::vector<CPFControl*> m_vFrames;
    sigtree<CHotkeyItem> m_items;
    std::map<std::wstring, sigtree<CHotkeyItem>::iterator> m_mapFolders;
    CscTreeCtrl<CHotkeyItem, CHotkeyAdapter> m_tree;
    Win::CStatic m_staticCurrent;
    Win::CEdit m_editCurrent;
    Win::CStatic m_staticCapture;
    CKeyAssign m_editCapture;
    CClickButton m_btnAssign;
    CClickButton m_btnUnassign;
    CClickButton m_btnReset;
};

} // namespace QM::SDK
