#pragma once
// Every user action of the system (menu entry, toolbar button, context-menu entry, hot key) is
// a command object. Components create commands and hand them to the host's menus, toolbars
// and context menus; the host's command storage keeps them for the whole run, gives each a
// command identifier, an image and its hot keys, and routes the identifier back to Execute
// and UpdateUI.
//
// CEmptyCmd is the base with a default for every operation; nearly every command derives
// from it. A plain CEmptyCmd also carries the caption of a sub-menu.
//
// How the storage reads the slots: GetImageResourceId (an icon) or else GetIcon (a bitmap)
// gives the image; GetOwnerFrame bounds the command's life (0 for the whole application);
// GetExtraData is the colour in which the image is drawn transparent (-1 for none); GetId is
// the withdrawn mark: 0 while the command acts, and a command whose owner frame went away is
// set to 1 with SetId and is neither executed nor updated from then on.

#include "Interface/Base/IBase.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Win
{
struct HICON__;
using HICON = HICON__*;
class CBitmap;
} // namespace Win

namespace QM::SDK
{

// Modifier bits of a hot key; other bits are ignored.
constexpr int kHotKeyShift = 1;
constexpr int kHotKeyCtrl = 2;
constexpr int kHotKeyAlt = 4;

// One hot key: a virtual-key code and its modifier bits.
struct SHotKey
{
    int m_nKey = 0;
    int m_nModifiers = 0;
    friend bool operator==(const SHotKey&, const SHotKey&) = default;
};

class ICommand : public QM::Base::IBase
{
public:
    // Slot 0 is IBase::Release: destroys the command.
    virtual std::vector<SHotKey> GetDefaultHotKeys() = 0;
    // Untranslated, with '&' before the mnemonic.
    virtual std::wstring GetCaption() = 0;
    // The command's image as an icon; null for none.
    virtual Win::HICON GetImageResourceId() = 0;
    // The command's image as a bitmap (not owned by the caller); null for none.
    virtual Win::CBitmap* GetIcon() = 0;
    // The host passes 0.
    virtual void Execute(int nArg) = 0;
    virtual void UpdateUI(Win::CCmdUI* pCmdUI) = 0;
    // The class name of the command; with the caption and the owner frame it tells commands
    // apart in the storage and in the hot-key settings.
    virtual std::wstring GetCommandName() = 0;
    // Shown on the hot-key page and part of the hot-key settings key.
    virtual std::wstring GetCategory() = 0;
    // The child frame whose life bounds the command; 0 for a command of the whole application.
    virtual std::intptr_t GetOwnerFrame() = 0;
    // The transparent colour of the command's image, -1 for none.
    virtual int GetExtraData() = 0;
    // Stores the value and returns it. Non-zero marks the command withdrawn.
    virtual int SetId(int nId) = 0;
    virtual int GetId() = 0;
};

class CEmptyCmd : public ICommand
{
public:
    // The icon is not owned; null for none. A disabled command reports itself disabled on
    // every update.
    explicit CEmptyCmd(const std::wstring& sCaption, Win::HICON hIcon = nullptr, int nDisabled = 0)
        : m_sCaption(sCaption), m_hIcon(hIcon), m_nDisabled(nDisabled)
    {
    }
    ~CEmptyCmd() override = default;

    void Release() override { delete this; }
    std::vector<SHotKey> GetDefaultHotKeys() override { return {}; }
    std::wstring GetCaption() override { return m_sCaption; }
    Win::HICON GetImageResourceId() override { return m_hIcon; }
    Win::CBitmap* GetIcon() override { return m_pBitmap; }
    void Execute(int) override {}
    void UpdateUI(Win::CCmdUI* pCmdUI) override
    {
        if (m_nDisabled && pCmdUI)
            pCmdUI->Enable(0);
    }
    std::wstring GetCommandName() override { return L"CEmptyCmd"; }
    std::wstring GetCategory() override { return L"-"; }
    std::intptr_t GetOwnerFrame() override { return 0; }
    int GetExtraData() override { return -1; }
    int SetId(int nId) override { return m_nId = nId; }
    int GetId() override { return m_nId; }

protected:
    std::wstring m_sCaption;
    Win::HICON m_hIcon = nullptr;
    Win::CBitmap* m_pBitmap = nullptr;
    int m_nDisabled = 0;
    int m_nId = 0;
};

} // namespace QM::SDK
