#include "Editor/Components/Editor/Editor.h"

#include "Editor/Components/Editor/Bookmarks/BookmarkCommands.h"
#include "Editor/Components/Editor/Bookmarks/BookmarkManager.h"
#include "Editor/Components/Editor/Bookmarks/BookmarkNavigator.h"
#include "Editor/Components/Editor/Bookmarks/BookmarkTab.h"
#include "Editor/Components/Editor/Clipboard.h"
#include "Editor/Components/Editor/Commands/DublicateLineCmd.h"
#include "Editor/Components/Editor/Commands/MoveLineCmd.h"
#include "Editor/Components/Editor/Commands/NavigationCmd.h"
#include "Editor/Components/Editor/Compare/CompareCommands.h"
#include "Editor/Components/Editor/Compare/CompareFilesManager.h"
#include "Editor/Components/Editor/FileMap/FileMapBar.h"
#include "Editor/Components/Editor/IconStrip.h"
#include "Editor/Components/Editor/Settings.h"
#include "Editor/Components/Editor/SyncScroll/SynchronizeViewScrollsManager.h"
#include "Editor/Components/View/ViewEdit.h"
#include "Interface/Base/Check.h"
#include "Interface/Editor/IController.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/ICrashBackup.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IView.h"
#include "Polyglot/Polyglot.h"
#include "Win/Gui/MessageBox.h"

#include <algorithm>
#include <iterator>

namespace QM::Editor
{

namespace
{

constexpr const char* kEditorSource = "Components\\Editor\\Editor";
// The tools' strip is drawn with transparency of its own: no mask colour.
constexpr Win::UINT kToolBitmap = 3008;
constexpr Win::COLORREF kNoMask = 0xFFFFFFFF;

void ShowMessage(const std::wstring& sText)
{
    Win::MessageBox(nullptr, sText, {}, Win::MB_OK);
}

template <class T> void CheckAlive(T* p, int nLine)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(p), nLine, kEditorSource);
}

// After a crash the bookmark moves of unsaved edits are stored with the documents' backups.
class CBookmarkCrashKeeper : public QM::SDK::ICrashBackupSource
{
public:
    explicit CBookmarkCrashKeeper(CBookmarkManager& bookmarks) : m_bookmarks(bookmarks) {}
    void ForEachTextDocument(const std::function<void(QM::SDK::ICrashBackupDocument&)>&) override {}
    void KeepState() override { m_bookmarks.SaveEdits(); }

private:
    CBookmarkManager& m_bookmarks;
};

} // namespace

CEditor::CEditor()
    : m_pSettings(std::make_unique<CSettings>()), m_pClipboard(std::make_unique<CClipboard>()),
      m_pBookmarks(std::make_unique<CBookmarkManager>()),
      m_pScrolls(std::make_unique<CSynchronizeViewScrollsManager>()),
      m_pCompare(std::make_unique<CCompareFilesManager>()), m_pMoveLine(std::make_unique<CMoveLineContext>()),
      m_pCursorHistory(std::make_unique<CCursorHistory>()),
      m_pCursorPlace(std::make_unique<CAppCursorPlace>(*m_pCursorHistory)),
      m_pToolIcons(std::make_unique<CIconStrip>(kToolBitmap, kNoMask)), m_sName(L"IEditor")
{
    CViewEdit::RegisterWithControllers();
}

CEditor::~CEditor()
{
    // Controllers outlive the editor in their documents: they are told, so that
    // none of them calls back into an editor that is gone.
    for (CController* pController : m_aControllers)
        pController->OnEditorGone();
    m_aControllers.clear();
    m_placeOf.clear();
    if (m_pCrashKeeper && QM::Base::IsAlive(m_pApp))
        m_pApp->RemoveCrashBackupSource(m_pCrashKeeper.get());
    m_pCrashKeeper.reset();
    m_appExit.disconnect();
    m_viewCreated.disconnect();
    m_addBars.disconnect();
    m_fillCtxMenu.disconnect();
    m_fillToolBar.disconnect();
    m_pBookmarkTab.reset();
    m_pMapBar.reset();
    m_pCompare.reset();
    m_pScrolls.reset();
    m_pNavigator.reset();
    m_pBookmarks.reset();
    if (QM::Base::IsAlive(m_pSettings.get()))
        m_pSettings.reset();
    IEditor::m_nValid = QM::Base::kValidDestroyed;
    m_sName.clear();
}

void CEditor::InitComponent(QM::SDK::IApplication* pApp)
{
    CheckAlive(pApp, __LINE__);
    m_pApp = pApp;
    m_pSettings->CreatePreferences(pApp);
    // What the user does to the bookmarks is stored at once, what edits do to them with the
    // documents, at exit and after a crash; a host without a store keeps them for the session.
    try
    {
        m_pBookmarks->Load(pApp->GetRegistryManager());
    }
    catch (const QM::Base::CException&)
    {
    }
    m_pNavigator = std::make_unique<CBookmarkNavigator>(
        *m_pBookmarks, pApp,
        [](const std::wstring& sText) { Win::MessageBox(nullptr, sText, L"Error", Win::MB_OK); });
    m_pBookmarks->SetAsk([](const std::wstring& sQuestion)
                         { return Win::MessageBox(nullptr, sQuestion, {}, Win::MB_YESNO) == Win::IDYES; });
    m_pBookmarkTab = std::make_unique<CBookmarkTab>(*m_pBookmarks, *m_pNavigator);
    m_pScrolls->Init(pApp);
    m_pCompare->Init(pApp, m_pSettings.get(), ShowMessage);
    m_pMapBar = std::make_unique<CFileMapBar>(m_pCompare.get(), pApp);
    m_viewCreated = pApp->sigViewCreated.connect([this](QM::SDK::IView* pView) { OnViewCreated(pView); });
    m_appExit = pApp->sigAppExit.connect([this] { m_pBookmarks->SaveEdits(); });
    m_pCrashKeeper = std::make_unique<CBookmarkCrashKeeper>(*m_pBookmarks);
    if (!pApp->AddCrashBackupSource(m_pCrashKeeper.get()))
        m_pCrashKeeper.reset();
    // A host without a frame (a tool) has no menus to fill.
    try
    {
        m_fillDSMenu =
            pApp->GetMainFrame()->sigFillDSMenu.connect([this](QM::SDK::IMenu* pMenu) { FillDSMenu(pMenu); });
        m_addBars = pApp->GetMainFrame()->sigAddBars.connect([this](QM::SDK::IMainFrame* pFrame)
                                                             { AddBars(pFrame); });
        m_fillCtxMenu = pApp->GetMainFrame()->sigFillCtxMenu.connect(
            [this](QM::SDK::IContextMenuManager* pManager)
            {
                m_pBookmarkTab->FillContextMenus(pManager);
                FillCtxMenu(pManager);
            });
        m_fillToolBar = pApp->GetMainFrame()->sigFillToolBar.connect([this](QM::SDK::IToolBar* pBar)
                                                                     { FillToolBar(pBar); });
    }
    catch (const QM::Base::CAccessViolation&)
    {
    }
}

void CEditor::AddBars(QM::SDK::IMainFrame* pFrame)
{
    QM::SDK::IDocBarManager* pBars = pFrame->GetDocBarManager();
    if (m_pBookmarkTab)
        pBars->CreateBar(L"Bookmarks", m_pBookmarkTab.get(), 1, 14);
    if (m_pMapBar)
        pBars->CreateBar(L"Map", m_pMapBar.get(), 2, 0);
}

std::wstring CEditor::GetComponentName()
{
    return m_sName;
}

IController* CEditor::CreateController(const std::wstring& sText)
{
    return Adopt(new CController(sText, this));
}

IController* CEditor::CreateControllerOfLines(CDocLines&& lines)
{
    return Adopt(new CController(std::move(lines), this));
}

IController* CEditor::Adopt(CController* pController)
{
    CheckAlive(static_cast<IController*>(pController), __LINE__);
    m_aControllers.push_back(pController);
    m_placeOf[static_cast<IController*>(pController)] = std::prev(m_aControllers.end());
    return pController;
}

void CEditor::OnRemoveController(IController* pController)
{
    if (m_aControllers.empty())
        throw QM::Base::CCriticalError(std::string("Can't remove controller"), __LINE__, kEditorSource);
    // Each one's place is kept: thousands of documents closing at exit each leave the list
    // without a search, in whatever order they close.
    if (const auto place = m_placeOf.find(pController); place != m_placeOf.end())
    {
        m_aControllers.erase(place->second);
        m_placeOf.erase(place);
    }
}

IViewEdit* CEditor::GetActiveViewEdit()
{
    CheckAlive(m_pApp, __LINE__);
    return m_pApp->GetActiveViewEdit();
}

IBookmarkManager* CEditor::GetBookmarkManager()
{
    return m_pBookmarks.get();
}

void CEditor::OnViewCreated(QM::SDK::IView* pView)
{
    auto* pStandart = dynamic_cast<QM::SDK::IStandartView*>(pView);
    if (pStandart == nullptr)
        return;
    try
    {
        QM::SDK::IStandartDocument* pDoc = pStandart->GetStandartDocument();
        if (!QM::Base::IsAlive(pDoc) || pDoc->GetController() == nullptr)
            return;
        // Bound to the document itself, so that an edit made while another
        // document is active still moves this document's bookmarks.
        m_pBookmarks->FollowBuffer(
            pDoc->GetController()->GetDocBuffer(), [pDoc]
            { return QM::Base::IsAlive(pDoc) ? CBookmarkManager::DocumentKey(pDoc) : std::wstring(); });
        m_pBookmarks->FollowDocument(pDoc);
    }
    catch (const QM::Base::CException&)
    {
    }
}

IClipboard* CEditor::GetClipboard()
{
    QM::Base::CheckAlive(m_pClipboard && m_pClipboard->m_nValid == QM::Base::kValidAlive, __LINE__,
                         kEditorSource);
    return m_pClipboard.get();
}

ISettings* CEditor::GetSettings()
{
    CheckAlive(static_cast<ISettings*>(m_pSettings.get()), __LINE__);
    return m_pSettings.get();
}

ICompareFilesManager* CEditor::GetCompareFilesManager()
{
    return m_pCompare.get();
}

void CEditor::FillPreferences() {}

QM::SDK::IApplication* CEditor::GetApp()
{
    return m_pApp;
}

void CEditor::ShowContextMenu(Win::POINT pt)
{
    CheckAlive(m_pContextMenu, __LINE__);
    m_pContextMenu->Show(pt.x, pt.y, -1, static_cast<Win::COLORREF>(-1));
}

} // namespace QM::Editor
