#pragma once
// Commands that forward one of the class library's standard window commands to the main
// window, whose own handlers do the work: close the active document, save, save as, the about
// box, exit.

#include "Interface/SDK/ICommand.h"

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

// The standard window commands the main window handles.
constexpr int kCmdFileClose = 57602;
constexpr int kCmdFileSave = 57603;
constexpr int kCmdFileSaveAs = 57604;
constexpr int kCmdAppAbout = 57664;
constexpr int kCmdAppExit = 57665;

class CSendMessageCommand : public QM::SDK::ICommand
{
public:
    CSendMessageCommand(const std::wstring& sCaption, int nCommand, int nKey = 0, int nModifiers = 0)
        : m_sCaption(sCaption), m_nCommand(nCommand), m_hotKey{nKey, nModifiers}
    {
    }

    void Release() override { delete this; }
    // Always one record, key 0 and modifiers 0 when the command has no hot key.
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return {m_hotKey}; }
    std::wstring GetCaption() override { return m_sCaption; }
    Win::HICON GetImageResourceId() override { return nullptr; }
    Win::CBitmap* GetIcon() override { return nullptr; }
    // Sends the command to the main window and returns once it has been handled; nothing when
    // there is no main window.
    void Execute(int) override;
    void UpdateUI(Win::CCmdUI*) override {}
    std::wstring GetCommandName() override { return L"CSendMessageCommand"; }
    std::wstring GetCategory() override { return L"-"; }
    std::intptr_t GetOwnerFrame() override { return 0; }
    int GetExtraData() override { return -1; }
    int SetId(int nId) override { return m_nId = nId; }
    int GetId() override { return m_nId; }

    int GetWindowCommand() const { return m_nCommand; }

protected:
    ~CSendMessageCommand() override = default;

private:
    std::wstring m_sCaption;
    int m_nCommand;
    QM::SDK::SHotKey m_hotKey;
    int m_nId = 0;
};

// "&About": shows the about box; its image is the icon it is built with (not owned).
class CAboutCmd : public CSendMessageCommand
{
public:
    explicit CAboutCmd(Win::HICON hIcon) : CSendMessageCommand(L"&About", kCmdAppAbout), m_hIcon(hIcon) {}
    Win::HICON GetImageResourceId() override { return m_hIcon; }
    std::wstring GetCommandName() override { return L"CAboutCmd"; }

private:
    Win::HICON m_hIcon;
};
