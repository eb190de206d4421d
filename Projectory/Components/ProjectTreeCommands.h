#pragma once
// The commands of the project tree's context menus and of the bar's toolbar. Each acts on the
// tree bar's action item (the item the menu was opened on) and is a new object handed to a menu,
// which owns it from then on.

#include "Interface/SDK/ICommand.h"
#include "Projectory/Components/ProjectCommands.h"

namespace QM::Projectory
{

class CProjectBrowserCtrl;
class CProjectory;

// A command of the tree bar, in the base's category "-" unless it says otherwise.
class CTreeCmd : public QM::SDK::CEmptyCmd
{
public:
    CTreeCmd(const std::wstring& sCaption, Win::HICON hIcon, CProjectBrowserCtrl* pBar)
        : CEmptyCmd(sCaption, hIcon), m_pBar(pBar)
    {
    }

protected:
    CProjectBrowserCtrl* m_pBar;
};

// A command of the tree bar that asks the project model, in the category "Project".
class CTreeModelCmd : public CTreeCmd
{
public:
    CTreeModelCmd(const std::wstring& sCaption, Win::HICON hIcon, CProjectBrowserCtrl* pBar, CProjectory* pModel)
        : CTreeCmd(sCaption, hIcon, pBar), m_pModel(pModel)
    {
    }
    std::wstring GetCategory() override { return L"Project"; }

protected:
    CProjectory* m_pModel;
};

class CRenameCmd : public CTreeCmd
{
public:
    explicit CRenameCmd(CProjectBrowserCtrl* pBar) : CTreeCmd(L"Rename", nullptr, pBar) {}
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"CRenameCmd"; }
    std::wstring GetCategory() override { return L"Project"; }
};

class COpenCmd : public CTreeCmd
{
public:
    COpenCmd(CProjectBrowserCtrl* pBar, Win::HICON hIcon) : CTreeCmd(L"Open", hIcon, pBar) {}
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"COpenCmd"; }
};

class COpenInExplorerCmd : public CTreeCmd
{
public:
    explicit COpenInExplorerCmd(CProjectBrowserCtrl* pBar) : CTreeCmd(L"Show in File &Manager", nullptr, pBar) {}
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"COpenInExplorerCmd"; }
};

// A new file from one template; its caption is the template's name.
class CAddFileCmd : public CTreeCmd
{
public:
    CAddFileCmd(CProjectBrowserCtrl* pBar, const std::wstring& sTemplate, Win::HICON hIcon);
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"CAddFileCmd"; }

private:
    std::wstring m_sTemplate; // lower case, as the template manager looks names up
};

class CAddFolderCmd : public CTreeCmd
{
public:
    CAddFolderCmd(CProjectBrowserCtrl* pBar, Win::HICON hIcon) : CTreeCmd(L"New Folder", hIcon, pBar) {}
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"CAddFolderCmd"; }
};

class CCloseFileCmd : public CTreeCmd
{
public:
    explicit CCloseFileCmd(CProjectBrowserCtrl* pBar) : CTreeCmd(L"Close File", nullptr, pBar) {}
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"CCloseFileCmd"; }
};

class CSaveFileCmd : public CTreeCmd
{
public:
    CSaveFileCmd(CProjectBrowserCtrl* pBar, Win::HICON hIcon) : CTreeCmd(L"Save File", hIcon, pBar) {}
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"CSaveFileCmd"; }
};

// "Ignore": hides the item from the project, and with the box ticked deletes it from the disk.
class CRemoveFromPrjCmd : public CTreeModelCmd
{
public:
    CRemoveFromPrjCmd(CProjectBrowserCtrl* pBar, CProjectory* pModel, Win::HICON hIcon) : CTreeModelCmd(L"Ignore", hIcon, pBar, pModel) {}
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"CRemoveFromPrjCmd"; }
};

// "Add existing file": files chosen by the user join the folder the menu was opened on.
class CReturnItemCmd : public CTreeModelCmd
{
public:
    CReturnItemCmd(CProjectBrowserCtrl* pBar, CProjectory* pModel) : CTreeModelCmd(L"Add existing file", nullptr, pBar, pModel) {}
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"CReturnItemCmd"; }
};

class CAddExistindFolderCmd : public CTreeModelCmd
{
public:
    CAddExistindFolderCmd(CProjectBrowserCtrl* pBar, CProjectory* pModel) : CTreeModelCmd(L"Add existing folder", nullptr, pBar, pModel) {}
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"CAddExistindFolderCmd"; }
};

// Collapses every folder below the project item; greyed without a project.
class CCollapseAllFolders : public CProjectCmd
{
public:
    CCollapseAllFolders(QM::SDK::IApplication* pApp, IProjectory* pProjectory, CProjectBrowserCtrl* pBar,
                        Win::HICON hIcon)
        : CProjectCmd(L"Collapse All", hIcon, pProjectory, pApp, true), m_pBar(pBar)
    {
    }
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"CCollapseAllFolders"; }

private:
    CProjectBrowserCtrl* m_pBar;
};

// The deletion of "Ignore" with the box ticked: the path from the disk, a folder with what it
// holds, links as links; the paths that stayed are listed in one message.
void DeleteRemovedItem(const std::wstring& sPath);

} // namespace QM::Projectory
