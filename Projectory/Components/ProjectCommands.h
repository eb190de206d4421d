#pragma once
// The project commands the component places in the "&Project" and "&File" menus and the
// document-tab menu. Each is a new object handed to a menu, which owns it from then on.

#include "Interface/SDK/ICommand.h"

#include <functional>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Projectory
{

class IProjectory;

// A command of the "Project" category acting on the project model.
class CProjectCmd : public QM::SDK::CEmptyCmd
{
public:
    CProjectCmd(const std::wstring& sCaption, Win::HICON hIcon, IProjectory* pProjectory,
                QM::SDK::IApplication* pApp, bool bNeedsProject);
    std::wstring GetCategory() override { return L"Project"; }
    // Greyed without a project when the command needs one.
    void UpdateUI(Win::CCmdUI* pCmdUI) override;

protected:
    IProjectory* m_pProjectory;
    QM::SDK::IApplication* m_pApp;
    bool m_bNeedsProject;
};

class COpenProjectCmd : public CProjectCmd
{
public:
    COpenProjectCmd(IProjectory* pProjectory, QM::SDK::IApplication* pApp, Win::HICON hIcon);
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"COpenProjectCmd"; }
};

class CCloseProjectCmd : public CProjectCmd
{
public:
    CCloseProjectCmd(IProjectory* pProjectory, QM::SDK::IApplication* pApp);
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"CCloseProjectCmd"; }
};

class CReloadProjectCmd : public CProjectCmd
{
public:
    CReloadProjectCmd(IProjectory* pProjectory, QM::SDK::IApplication* pApp, Win::HICON hIcon);
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"CReloadProjectCmd"; }
};

// Shows the project's settings on the page "Project Manager" of the properties bar.
class CPropertiesCmd : public CProjectCmd
{
public:
    CPropertiesCmd(IProjectory* pProjectory, QM::SDK::IApplication* pApp, Win::HICON hIcon,
                   std::function<void()> fnShow);
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"CPropertiesCmd"; }

private:
    std::function<void()> m_fnShow;
};

// Runs the new-project dialog over the model's types and creates the project asked for; the
// caption is the creator's ("Create &Project..." or "&Project...").
class CCreateProjectCmd : public CProjectCmd
{
public:
    CCreateProjectCmd(IProjectory* pProjectory, QM::SDK::IApplication* pApp, const std::wstring& sCaption,
                      Win::HICON hIcon);
    std::wstring GetCategory() override { return L"-"; }
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"CCreateProjectCmd"; }
};

// Runs the project properties dialog without an owner window.
class CModifyProjectCmd : public CProjectCmd
{
public:
    CModifyProjectCmd(IProjectory* pProjectory, QM::SDK::IApplication* pApp);
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"CModifyProjectCmd"; }
};

class CManageExtCmd : public CProjectCmd
{
public:
    explicit CManageExtCmd(QM::SDK::IApplication* pApp);
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"CManageExtCmd"; }
};

// Shows the active document in the desktop's file manager, selected.
class COpenInExplorerFreeCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit COpenInExplorerFreeCmd(QM::SDK::IApplication* pApp);
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"COpenInExplorerFreeCmd"; }

private:
    QM::SDK::IApplication* m_pApp;
};

} // namespace QM::Projectory
