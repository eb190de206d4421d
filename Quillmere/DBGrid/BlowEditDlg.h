#pragma once
// The long-text editor: a modal dialog in which the user edits the text of a long-text
// (BLOB or TEXT) cell of the database grid. A plain-text rich edit with OK and Cancel, whose
// context menu holds five editing commands with their keys; the rich edit does their work.

#include "Interface/SDK/ICommand.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/RichEdit.h"

#include <string>
#include <vector>

namespace QM::SDK
{
class IHotKeyManager;
}

// Command numbers of the editor's context menu (menu 225).
constexpr int ID_BLOW_UNDO = 32873;
constexpr int ID_BLOW_REDO = 32874;
constexpr int ID_BLOW_CUT = 32875;
constexpr int ID_BLOW_COPY = 32876;
constexpr int ID_BLOW_PASTE = 32877;

// A command of the editor's context menu: only its default keys and its number. It has no
// name, category or image, and executing it does nothing: the rich edit carries it out.
class CBaseBlowCmd : public QM::SDK::CEmptyCmd
{
public:
    CBaseBlowCmd(int nNumber, std::vector<QM::SDK::SHotKey> aKeys)
        : QM::SDK::CEmptyCmd(L""), m_nNumber(nNumber), m_aKeys(std::move(aKeys))
    {
    }
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return m_aKeys; }
    std::wstring GetCommandName() override { return {}; }
    std::wstring GetCategory() override { return {}; }
    int GetNumber() const { return m_nNumber; }

private:
    int m_nNumber;
    std::vector<QM::SDK::SHotKey> m_aKeys;
};

class CUndoBlowCmd : public CBaseBlowCmd
{
public:
    CUndoBlowCmd();
};
class CRedoBlowCmd : public CBaseBlowCmd
{
public:
    CRedoBlowCmd();
};
class CCutBlowCmd : public CBaseBlowCmd
{
public:
    CCutBlowCmd();
};
class CCopyBlowCmd : public CBaseBlowCmd
{
public:
    CCopyBlowCmd();
};
class CPasteBlowCmd : public CBaseBlowCmd
{
public:
    CPasteBlowCmd();
};

// The rich edit of the editor (control 1043) with the context menu.
class CBlowRichEditCtrl : public Win::CRichEditCtrl
{
public:
    // pHotKeys (not owned, may be null) registers the menu's commands and builds the keys.
    explicit CBlowRichEditCtrl(QM::SDK::IHotKeyManager* pHotKeys) : m_pHotKeys(pHotKeys) {}

    // Whether a menu command is enabled now, and carrying it out; false for other numbers.
    bool IsCommandEnabled(int nId) const;
    bool RunCommand(int nId);
    // Builds menu 225 and shows it at the screen point (the owner receives the commands).
    void ShowContextMenu(Win::POINT ptScreen);

    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;

protected:
    void OnContextMenu(Win::CWnd* pWnd, Win::POINT pt) override;

private:
    QM::SDK::IHotKeyManager* m_pHotKeys;
};

class CBlowEditDlg : public Win::CDialog
{
public:
    static constexpr Win::UINT kEditId = 1043;

    explicit CBlowEditDlg(QM::SDK::IHotKeyManager* pHotKeys = nullptr, Win::CWnd* pParent = nullptr);

    void SetText(const std::wstring& sText) { m_sText = sText; }
    const std::wstring& GetText() const { return m_sText; }
    CBlowRichEditCtrl& GetEdit() { return m_edit; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::wstring m_sText;
    CBlowRichEditCtrl m_edit;
};
