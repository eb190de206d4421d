#pragma once
// The commands that close several documents at once and the one that closes the active view.
// Closing goes through the document manager's close session, which asks about modified
// documents; a cancelled question leaves the documents not yet closed open.

#include "Interface/SDK/ICommand.h"

namespace QM::SDK
{
class IApplication;
}

// "C&lose All": every open document.
class CCloseAllCommand : public QM::SDK::CEmptyCmd
{
public:
    // QM::Base::CAccessViolation when the application is not alive.
    explicit CCloseAllCommand(QM::SDK::IApplication* pApp, const std::wstring& sCaption = L"C&lose All");
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"CCloseAllCommand"; }
    std::wstring GetCategory() override { return L"File"; }

protected:
    QM::SDK::IApplication* m_pApp;
};

// "Close All But This": every open document but the active one (and the copies shown in second
// views, which their own documents close). Shares its name with "C&lose All"; the caption tells
// them apart in the command storage and the hot-key settings.
class CCloseAllButThisCommand : public CCloseAllCommand
{
public:
    explicit CCloseAllButThisCommand(QM::SDK::IApplication* pApp)
        : CCloseAllCommand(pApp, L"Close All But This")
    {
    }
    void Execute(int) override;
};

// "Close Window" of the "&Windows" menu: the active view; enabled with an open document.
class CCloseWindow : public QM::SDK::CEmptyCmd
{
public:
    explicit CCloseWindow(QM::SDK::IApplication* pApp) : CEmptyCmd(L"Close Window"), m_pApp(pApp) {}
    void Execute(int) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    std::wstring GetCommandName() override { return L"CCloseWindow"; }
    std::wstring GetCategory() override { return L"Windows"; }

private:
    QM::SDK::IApplication* m_pApp;
};

// "Close All Windows" of the "&Windows" menu: as "C&lose All", enabled with an open document.
class CCloseAllWnd : public CCloseAllCommand
{
public:
    explicit CCloseAllWnd(QM::SDK::IApplication* pApp) : CCloseAllCommand(pApp, L"Close All Windows") {}
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    std::wstring GetCategory() override { return L"Windows"; }
};
