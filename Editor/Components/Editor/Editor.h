#pragma once
// The editor component "IEditor": the root of the editor library. It makes
// one controller per document, owns what every edit view shares (the
// settings with the overwrite flag, the clipboard, bookmarks, file
// comparison) and answers the host's and the other components' questions
// for them.

#include "Editor/Undo/Controller.h"
#include "Interface/Editor/IEditor.h"

#include <boost/signals2/connection.hpp>

#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace Win
{
struct HICON__;
using HICON = HICON__*;
} // namespace Win

namespace QM::SDK
{
class IContextMenu;
class IContextMenuManager;
class IMenuItem;
class IToolBar;
class IMainFrame;
class IMenu;
class IView;
class ICrashBackupSource;
} // namespace QM::SDK

namespace QM::Editor
{

class CBookmarkManager;
class CBookmarkNavigator;
class CBookmarkTab;
class CClipboard;
class CCompareFilesManager;
class CFileMapBar;
class CIconStrip;
class CMoveLineContext;
class CCursorHistory;
class CAppCursorPlace;
class CSynchronizeViewScrollsManager;
class CSettings;

class CEditor : public IEditor, public IControllerOwner
{
public:
    // Builds the settings; touches no host object.
    CEditor();
    ~CEditor() override;
    CEditor(const CEditor&) = delete;
    CEditor& operator=(const CEditor&) = delete;

    // IComponent1
    // Stores the application, registers the editor's preferences and follows
    // the main frame's fill signals.
    void InitComponent(QM::SDK::IApplication* pApp) override;
    // "IEditor".
    std::wstring GetComponentName() override;

    // IEditor
    IController* CreateController(const std::wstring& sText) override;
    IController* CreateControllerOfLines(CDocLines&& lines) override;
    // The application's active edit view; CNoSuchActiveViewEditException when there is none.
    IViewEdit* GetActiveViewEdit() override;
    IBookmarkManager* GetBookmarkManager() override;
    IClipboard* GetClipboard() override;
    ISettings* GetSettings() override;
    ICompareFilesManager* GetCompareFilesManager() override;

    // Does nothing: the editor's preferences are registered by InitComponent.
    virtual void FillPreferences();

    // IControllerOwner
    // CCriticalError "Can't remove controller" when the list is empty.
    void OnRemoveController(IController* pController) override;
    // Null before InitComponent.
    QM::SDK::IApplication* GetApp() override;

    bool Valid() const { return IEditor::m_nValid == QM::Base::kValidAlive; }
    // Shows the editor context menu at a screen point; CAccessViolation while
    // the frame has not had it built.
    void ShowContextMenu(Win::POINT pt) override;

    // The main frame fills its menu bar: the editor's entries go to the Edit,
    // View, Tools and File menus (without a menu, its commands are only
    // registered, so that their hot keys work).
    void FillDSMenu(QM::SDK::IMenu* pMenu);
    // The "&Tools" menu's sort, conversions, file comparison and synchronised
    // scrolling, on the menu bar's root item.
    void FillToolsMenu(QM::SDK::IMenuItem* pBar);
    // The Edit menu's own entries (the frame's menu passes it).
    void FillEditMenu(QM::SDK::IMenuItem* pItem);
    // The View menu's entries.
    void FillDocSharedViewMenu(QM::SDK::IMenuItem* pItem);
    // Makes the editor context menu that a right click in a view shows, and
    // lets other components add to it.
    void FillCtxMenu(QM::SDK::IContextMenuManager* pManager);
    void FillToolBar(QM::SDK::IToolBar* pBar);
    // The editor context menu; null until the frame had it made.
    QM::SDK::IContextMenu* GetContextMenu() { return m_pContextMenu; }
    // An icon of the host's main icons (or with bTextEdit its text-edit icons); null where
    // the host has none of that index.
    Win::HICON HostIcon(int nIcon, bool bTextEdit);
    // A view was made: the bookmarks follow the edits of its document.
    void OnViewCreated(QM::SDK::IView* pView);

    // The bookmarks, owned by the editor.
    CBookmarkManager& Bookmarks() { return *m_pBookmarks; }
    // Null before InitComponent.
    CBookmarkNavigator* BookmarkNavigator() { return m_pNavigator.get(); }
    CCompareFilesManager& Compare() { return *m_pCompare; }
    CSynchronizeViewScrollsManager& Scrolls() { return *m_pScrolls; }
    // Null before InitComponent.
    CFileMapBar* MapBar() { return m_pMapBar.get(); }
    CBookmarkTab* BookmarkTab() { return m_pBookmarkTab.get(); }
    // The main frame adds its docking bars: "Bookmarks" at the bottom, "Map" at the right.
    void AddBars(QM::SDK::IMainFrame* pFrame);

    // How many controllers are alive.
    std::size_t GetControllerCount() const { return m_aControllers.size(); }

private:
    // Puts a new controller in the list of live ones.
    IController* Adopt(CController* pController);

    QM::SDK::IApplication* m_pApp = nullptr;
    // Owned by their documents, in creation order.
    std::list<CController*> m_aControllers;
    std::unordered_map<IController*, std::list<CController*>::iterator> m_placeOf;
    std::unique_ptr<CSettings> m_pSettings;
    std::unique_ptr<CClipboard> m_pClipboard;
    std::unique_ptr<CBookmarkManager> m_pBookmarks;
    // Made with the application; the bookmark commands jump through it.
    std::unique_ptr<CBookmarkNavigator> m_pNavigator;
    // The "Bookmarks" tab; its docking bar only shows it.
    std::unique_ptr<CBookmarkTab> m_pBookmarkTab;
    std::unique_ptr<CSynchronizeViewScrollsManager> m_pScrolls;
    std::unique_ptr<CCompareFilesManager> m_pCompare;
    // The "Map" bar; its docking bar only shows it.
    std::unique_ptr<CFileMapBar> m_pMapBar;
    // What "Move Line Up" and "Move Line Down" act through; bound with the menus.
    std::unique_ptr<CMoveLineContext> m_pMoveLine;
    // One caret history for the whole program, fed by every standard view.
    std::unique_ptr<CCursorHistory> m_pCursorHistory;
    std::unique_ptr<CAppCursorPlace> m_pCursorPlace;
    // The tool icons (bitmap 3008): synchronised scrolling, file comparison.
    std::unique_ptr<CIconStrip> m_pToolIcons;
    QM::SDK::IContextMenu* m_pContextMenu = nullptr;
    std::wstring m_sName;
    boost::signals2::scoped_connection m_fillDSMenu;
    boost::signals2::scoped_connection m_addBars;
    boost::signals2::scoped_connection m_fillCtxMenu;
    boost::signals2::scoped_connection m_fillToolBar;
    boost::signals2::scoped_connection m_viewCreated;
    boost::signals2::scoped_connection m_appExit;
    // Stores the bookmark moves of edits after a crash; registered with the host while the
    // editor lives.
    std::unique_ptr<QM::SDK::ICrashBackupSource> m_pCrashKeeper;
};

} // namespace QM::Editor
