#pragma once
// The find user interface the find component makes at start-up. Once the main frame exists it
// builds the "Find and Replace" window (hidden), the runner the commands open it through, and
// the "Search Result" output bar with its context menu of the five result commands; while the
// frame is built it puts the search commands on the "&Search" menus and the main toolbar.
// Then it hands itself to the finder, whose results go to its output window from then on.
//
// User-interface thread only.

#include "Quillmere/Components/FindReplComponent/Ui/FindReplUI.h"

#include <boost/signals2/connection.hpp>

#include <vector>

namespace Controls
{
class IIconList;
}
namespace QM::SDK
{
class IContextMenu;
class IContextMenuManager;
class IMainFrame;
class IMenu;
class IToolBar;
} // namespace QM::SDK

namespace QM::Find
{

class CFindReplaceTabCtrl;
class CFRDlgRunner;

class CFindReplUIImpl : public CFindReplUI
{
public:
    // The icons of the result commands: bitmap 218, 16 x 16, RGB(192, 192, 192) transparent.
    static constexpr unsigned kOutputIcons = 218;

    CFindReplUIImpl() = default;
    CFindReplUIImpl(const CFindReplUIImpl&) = delete;
    CFindReplUIImpl& operator=(const CFindReplUIImpl&) = delete;

    void Init(QM::SDK::IApplication* pApplication, CFinder* pFinder) override;
    // Releases the output window, the runner, the window and the icon list, then itself.
    void Release() override;
    QM::SDK::IBar* GetOutputBar() override;
    QM::SDK::IOutputWnd* GetOutputWnd() override;
    void CloseDialog() override;
    void EnableFindAll(bool bEnable) override;

    // Null until the main frame exists.
    CFindReplaceTabCtrl* GetDialog() const { return m_pDialog; }
    CFRDlgRunner* GetRunner() const { return m_pRunner; }
    QM::SDK::IContextMenu* GetOutputContextMenu() const { return m_pContextMenu; }

private:
    ~CFindReplUIImpl() override;

    void OnMainFrameCreated(QM::SDK::IMainFrame* pFrame);
    // The document-mode menu: "&Find", "&Replace", "Find &Next", "Find &Previous", "Go to line".
    void OnFillDSMenu(QM::SDK::IMenu* pMenu);
    // The menu of every state: "Find &in Files..." and "Repl&ace in Files...".
    void OnFillMenu(QM::SDK::IMenu* pMenu);
    void OnFillToolBar(QM::SDK::IToolBar* pToolBar);
    void OnFillCtxMenu(QM::SDK::IContextMenuManager* pManager);
    void ShowOutputMenu();

    QM::SDK::IApplication* m_pApplication = nullptr;
    CFindReplaceTabCtrl* m_pDialog = nullptr;
    CFRDlgRunner* m_pRunner = nullptr;
    CFinder* m_pFinder = nullptr;
    Controls::IIconList* m_pIcons = nullptr;
    QM::SDK::IBar* m_pBar = nullptr;
    QM::SDK::IOutputWnd* m_pOutputWnd = nullptr;
    QM::SDK::IContextMenu* m_pContextMenu = nullptr;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

} // namespace QM::Find
