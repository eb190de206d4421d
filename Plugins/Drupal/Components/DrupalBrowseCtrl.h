#pragma once
// The "Drupal" bar's tree: the root "Modules", one node per module file (".module") of the
// site's module folders (<project>/modules and <project>/sites/all/modules), and under each the
// groups "Forms", "Hooks" and "Functions" holding the module's PHP functions as the code model
// learns them. The bar never reads the module files itself: it takes the functions from the
// code model's member signals. A double click on a function opens its file with its name
// selected. User-interface thread only (the code model changes its trees there).

#include "Interface/SDK/IBarWnd.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Win/Gui/TreeCtrl.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IBar;
class IContextMenu;
class IContextMenuManager;
} // namespace QM::SDK
namespace QM::Projectory
{
class IProjectory;
}
namespace QM::SyntaxParser
{
class CDefRegions;
class CPhpMember;
} // namespace QM::SyntaxParser

namespace Drupal
{

class CDrupalComponent;

struct SDrupalModuleNode
{
    Win::HTREEITEM hModule = nullptr;
    Win::HTREEITEM hForms = nullptr;
    Win::HTREEITEM hHooks = nullptr;
    Win::HTREEITEM hFunctions = nullptr;
    // The file name without its extension, as the file system gives it.
    std::wstring sName;
    std::wstring sPath;
    // Every function ever filed under the module, in arrival order.
    std::vector<std::wstring> aFunctionNames;
};

class CDrupalBrowseCtrl final : public Win::CTreeCtrl, public QM::SDK::IBarWnd
{
public:
    using TTree = QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>;
    using TNode = TTree::pre_order_iterator;

    explicit CDrupalBrowseCtrl(CDrupalComponent& component);
    ~CDrupalBrowseCtrl() override;

    using Win::CTreeCtrl::Create;
    void Release() override { delete this; }
    Win::BOOL Create(Win::CWnd* pParent) override;
    void Move(int nLeft, int nTop, int nRight, int nBottom) override;

    void OnProjectOpened(QM::Projectory::IProjectory* pProject);
    void OnProjectClosed(QM::Projectory::IProjectory* pProject);
    // A node the project manager added: a module file below a module folder gets its node.
    void OnProjectItemAdded(const std::wstring& sPath);
    static bool IsFormName(const std::wstring& sName);
    void OnMemberAdded(TNode member);
    void OnMemberRemoved(TNode member);

    // Listens to the bar's context-menu requests and the frame's filling of its context menus.
    void ConnectBar(QM::SDK::IBar* pBar);
    // The context menu with "Create Module", made as the frame fills its context menus.
    void FillContextMenu(QM::SDK::IContextMenuManager* pManager);
    void ShowContextMenu(Win::POINT pt);

    // As a double click at the point of the client area: a function's name opens its file with
    // the name selected; any other item only expands or collapses.
    void DoubleClickAt(Win::POINT pt);

    const std::vector<SDrupalModuleNode>& GetModules() const { return m_aModules; }
    Win::HTREEITEM GetRoot() const { return m_hRoot; }

protected:
    void OnLButtonDblClk(Win::UINT nFlags, Win::POINT point) override;

private:
    void Scan(const std::wstring& sFolder);
    void InsertModuleItems(SDrupalModuleNode& module);
    std::pair<std::wstring, std::wstring> ModuleFolders() const;
    // Selects the member's name in its file; false when it has no file to open.
    bool GoToMember(const std::wstring& sName);

    CDrupalComponent& m_component;
    QM::SDK::IApplication* m_pApp;
    TTree* m_pTree = nullptr;
    const QM::SyntaxParser::CDefRegions* m_pRegions = nullptr;
    QM::Projectory::IProjectory* m_pProject = nullptr;
    QM::SDK::IContextMenu* m_pContextMenu = nullptr;
    Win::HTREEITEM m_hRoot = nullptr;
    std::vector<SDrupalModuleNode> m_aModules;
    // Every function item the bar inserted, by the code-model node it shows.
    std::multimap<const void*, Win::HTREEITEM> m_members;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

} // namespace Drupal
