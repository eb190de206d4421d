#pragma once
// A window that routes commands and state requests to a command storage as the main frame
// does, commands that record their runs, and the interface language of the menu tests.

#include "Interface/SDK/ICommand.h"
#include "Quillmere/Commands/CommandsStorage.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Menu.h"
#include "Win/Gui/Wnd.h"

#include <string>
#include <vector>

namespace MenusTest
{

class CRouterWnd : public Win::CWnd
{
public:
    explicit CRouterWnd(CCommandsStorage* pStorage) : m_pStorage(pStorage)
    {
        Create(nullptr, 0, Win::RECT{0, 0, 300, 200}, Win::WS_OVERLAPPEDWINDOW, L"Router");
    }
    ~CRouterWnd() override
    {
        if (IsWindow())
            DestroyWindow();
    }

    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override
    {
        if (message == Win::WM_UPDATECOMMANDUI)
            return m_pStorage->UpdateCommandUI(reinterpret_cast<Win::CCmdUI*>(lParam)) ? 1 : 0;
        if (message == Win::WM_COMMAND)
        {
            m_aCommands.push_back(int(Win::LOWORD(wParam)));
            m_pStorage->ExecuteCommand(int(Win::LOWORD(wParam)));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    std::vector<int> m_aCommands;

private:
    CCommandsStorage* m_pStorage;
};

class CRunCmd : public QM::SDK::CEmptyCmd
{
public:
    CRunCmd(std::vector<std::wstring>* pRuns, const std::wstring& sCaption,
            std::vector<QM::SDK::SHotKey> vKeys = {}, int nDisabled = 0)
        : CEmptyCmd(sCaption, nullptr, nDisabled), m_pRuns(pRuns), m_vKeys(std::move(vKeys))
    {
    }
    void Execute(int) override { m_pRuns->push_back(m_sCaption); }
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return m_vKeys; }
    std::wstring GetCommandName() override { return L"CRunCmd"; }

private:
    std::vector<std::wstring>* m_pRuns;
    std::vector<QM::SDK::SHotKey> m_vKeys;
};

// The entries of a menu handle as texts; with bMarks a separator reads "-" and a popup ">" plus
// its text.
inline std::vector<std::wstring> Entries(Win::HMENU hMenu, bool bMarks = false)
{
    std::vector<std::wstring> aTexts;
    for (int i = 0; i < Win::GetMenuItemCount(hMenu); ++i)
    {
        const Win::UINT nState = Win::GetMenuState(hMenu, Win::UINT(i), Win::MF_BYPOSITION);
        const std::wstring sText = Win::GetMenuText(hMenu, Win::UINT(i), Win::MF_BYPOSITION);
        if (bMarks && (nState & Win::MF_SEPARATOR))
            aTexts.push_back(L"-");
        else if (bMarks && (nState & Win::MF_POPUP))
            aTexts.push_back(L">" + sText);
        else
            aTexts.push_back(sText);
    }
    return aTexts;
}

// Translations the menu tests' main loads (German): "&Edit" -> "&Bearbeiten", "Bookmarks" ->
// "Lesezeichen", "Toggle Bookmark" -> "Lesezeichen umschalten".
inline const wchar_t* kGermanEdit = L"&Bearbeiten";

} // namespace MenusTest
