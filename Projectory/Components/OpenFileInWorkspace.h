#pragma once
// "Open File In Workspace": every file of the open project in the quick list; typing the start
// of a file name (or any part of a path, with a separator in it) narrows the list, and Enter
// opens the selected file.

#include "Interface/SDK/ICommand.h"
#include "Projectory/Components/WorkSpaceCommandCtrl.h"

#include <map>
#include <string>

namespace QM::Projectory
{

class CProjectTree;

class COpenFileInWorkspace : public QM::SDK::CEmptyCmd
{
public:
    explicit COpenFileInWorkspace(QM::SDK::IApplication* pApp);
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    std::wstring GetCommandName() override { return L"COpenFileInWorkspace"; }
    std::wstring GetCategory() override { return L"Project"; }
    // Enabled exactly while a project is open.
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    void Execute(int) override;

private:
    QM::SDK::IApplication* m_pApp;
};

// One item per file node of the tree, sorted by name.
class COpenFileVector : public CVectorImpl
{
public:
    void Fill(const CProjectTree& tree);
};

// The file list: a row draws its icon and name, then its path shortened from the left so the
// file name stays in view; the path is the row's tooltip.
class CFileWorkSpaceSpeedList : public CWorkSpaceSpeedList
{
public:
    // Without a separator in the filter: the name begins with it. With one: the path contains it.
    bool IsMatch(const std::wstring& sFilter, int nIndex) override;
    void SetItems(const std::vector<Item>& aItems) override;
    // The text the path column shows in the given width: the path when it fits, otherwise
    // "..." and the path's tail; "..." alone when not even three characters fit.
    static std::wstring ShortenPath(const std::wstring& sPath, int nTextWidth, int nWidth);

protected:
    std::wstring GetRowTip(int nItem) const override;
    void DrawItem(Win::DRAWITEMSTRUCT* pDrawItem) override;

private:
    // The paths in lower case, made once for the filters with a separator.
    std::vector<std::wstring> m_aLoweredPaths;
};

class COpenFileInWorkSpaceCtrl : public CWorkSpaceCommandCtrl
{
public:
    using CWorkSpaceCommandCtrl::CWorkSpaceCommandCtrl;
    ~COpenFileInWorkSpaceCtrl() override;

protected:
    void SetTitle() override;
    void InsertColumns() override;
    Win::HICON GetItemIcon(Item item) override;
    std::wstring GetCtrlName() override { return L"FWSCTRL"; }
    std::unique_ptr<CWorkSpaceSpeedList> CreateSpeedList() override;
    void OnOK() override;

private:
    // Extension to icon, and the desktop's icon name of a file type to icon (owned).
    std::map<std::wstring, Win::HICON> m_extensionIcons;
    std::map<std::wstring, Win::HICON> m_typeIcons;
};

} // namespace QM::Projectory
