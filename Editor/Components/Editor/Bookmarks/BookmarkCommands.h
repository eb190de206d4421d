#pragma once
// The bookmark commands of the menus and hot keys: toggle, next, previous,
// clear the active file, and the ten named bookmarks with their toggles
// (Ctrl+digit) and jumps (Alt+digit). Command names are the keys of the
// users' own hot keys in the settings: they stay as they are.

#include "Interface/SDK/ICommand.h"

namespace QM::Editor
{

class CBookmarkManager;
class CBookmarkNavigator;

class CBookmarkCmd : public QM::SDK::CEmptyCmd
{
public:
    CBookmarkCmd(const std::wstring& sCaption, CBookmarkManager& manager, CBookmarkNavigator& navigator,
                 Win::HICON hIcon = nullptr);
    std::wstring GetCategory() override { return L"Bookmarks"; }

protected:
    CBookmarkManager& m_manager;
    CBookmarkNavigator& m_navigator;
};

// "Toggle bookmark", Ctrl+B.
class CToggleBkmkCmd : public CBookmarkCmd
{
public:
    using CBookmarkCmd::CBookmarkCmd;
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    std::wstring GetCommandName() override { return L"CToggleBkmkCmd"; }
    void Execute(int nArg) override;
};

// "Next bookmark" (Ctrl+Shift+N) and "Previous bookmark" (Ctrl+Shift+P):
// enabled while any bookmark exists.
class CNextBkmkCmd : public CBookmarkCmd
{
public:
    using CBookmarkCmd::CBookmarkCmd;
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    std::wstring GetCommandName() override { return L"CNextBkmkCmd"; }
    void Execute(int nArg) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
};

class CPrevBkmkCmd : public CNextBkmkCmd
{
public:
    using CNextBkmkCmd::CNextBkmkCmd;
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    std::wstring GetCommandName() override { return L"CPrevBkmkCmd"; }
    void Execute(int nArg) override;
};

// "Clear all bookmarks" (Ctrl+Alt+C): those of the active file only.
class CClearBkmkCmd : public CNextBkmkCmd
{
public:
    using CNextBkmkCmd::CNextBkmkCmd;
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    std::wstring GetCommandName() override { return L"CClearBkmkCmd"; }
    void Execute(int nArg) override;
};

// "Toggle bookmark n" (Ctrl+n): checked while named bookmark n exists.
class CToggleNamedBkmkCmd : public CBookmarkCmd
{
public:
    CToggleNamedBkmkCmd(CBookmarkManager& manager, CBookmarkNavigator& navigator, int nNumber);
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    std::wstring GetCommandName() override { return L"CToggleNamedBkmkCmd"; }
    void Execute(int nArg) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;

private:
    int m_nNumber;
};

// "Go to bookmark n" (Alt+n): enabled while named bookmark n exists.
class CGoToNamedBkmkCmd : public CBookmarkCmd
{
public:
    CGoToNamedBkmkCmd(CBookmarkManager& manager, CBookmarkNavigator& navigator, int nNumber);
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    std::wstring GetCommandName() override { return L"CGoToNamedBkmkCmd"; }
    void Execute(int nArg) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;

private:
    int m_nNumber;
};

} // namespace QM::Editor
