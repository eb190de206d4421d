#pragma once
// The page of the "Find and Replace" window that both of its tabs show: the find text, the
// replace text (Replace tab), the option check boxes, the five scope radios, the look-in
// folders and file types, and the buttons that hand the search to the finder. It reads and
// writes the finder's search request and its four histories, and keeps "Find:MarkerText" and
// "Find:Flags" up to date for the editor's marking of the search text.
//
// User-interface thread only, but OnSearchStarted and OnSearchFinished, which the finder fires
// on its worker thread: they hand their button changes to the user-interface thread.

#include "Quillmere/Components/FindReplComponent/Finder/FindFlags.h"
#include "Quillmere/Components/FindReplComponent/Ui/FRDlgInteractionHandlers.h"
#include "Quillmere/Components/FindReplComponent/Ui/FindComboBox.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/Gdi.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Find
{

class CFinder;
class CFindReplaceTabCtrl;

// The page's controls by identifier.
namespace FindDlgIds
{
constexpr Win::UINT kFindText = 1508;
constexpr Win::UINT kRegexMenuButton = 1540;
constexpr Win::UINT kReplaceText = 1509;
constexpr Win::UINT kMatchCase = 1510;
constexpr Win::UINT kWholeWords = 1511;
constexpr Win::UINT kRegularExpressions = 1513;
constexpr Win::UINT kOpenReplaced = 1535;
constexpr Win::UINT kSubfolders = 1523;
constexpr Win::UINT kWhereGroup = 1520;
constexpr Win::UINT kCurrentDocument = 1527;
constexpr Win::UINT kOpenDocuments = 1528;
constexpr Win::UINT kSelectedText = 1530;
constexpr Win::UINT kCustom = 1531;
constexpr Win::UINT kCurrentProject = 1538;
constexpr Win::UINT kWhereLabel = 1521;
constexpr Win::UINT kLookIn = 1522;
constexpr Win::UINT kBrowseFolder = 1526;
constexpr Win::UINT kFileTypesLabel = 1525;
constexpr Win::UINT kFileTypes = 1524;
constexpr Win::UINT kFindNext = 1515;
constexpr Win::UINT kFindPrevious = 1539;
constexpr Win::UINT kFindAll = 1532;
constexpr Win::UINT kReplace = 1514;
constexpr Win::UINT kReplaceAll = 1516;
constexpr Win::UINT kStop = 1533;
constexpr Win::UINT kClose = 2;
constexpr Win::UINT kFindLabel = 1517;
constexpr Win::UINT kReplaceLabel = 1518;
// The placeholder of the outer window that places the tab window.
constexpr Win::UINT kTabPlace = 1536;
// The tab window inside the outer window.
constexpr Win::UINT kTabWnd = 1;
// The regular-expression menu's help item.
constexpr Win::UINT kRegexHelp = 32856;
} // namespace FindDlgIds

// One item of the regular-expression menu: what it inserts into the find text and where the
// caret goes, counted from the start of the replaced selection.
struct SRegexItem
{
    Win::UINT nCommand;
    std::wstring sCaption;
    std::wstring sText;
    int nOffset;
    bool bSeparatorAfter;
};

class CFindReplaceDlg : public Win::CDialog
{
public:
    // The address of the help item of the regular-expression menu: the pattern syntax of the
    // library that runs regular-expression searches here (PCRE2).
    static const wchar_t* const kRegexHelpUrl;

    // CAccessViolation for a finder that is not alive.
    CFindReplaceDlg(CFinder* pFinder, CFindReplaceTabCtrl* pOuter);
    ~CFindReplaceDlg() override;

    // Starts the handlers that follow documents, the project and the selection, once: with the
    // main frame, before the window is made, so that the documents and views opened meanwhile
    // are followed too. CAccessViolation for a dead application.
    void Connect(QM::SDK::IApplication* pApplication);
    // Connects (when not yet done) and makes the page a visible child of pParent (the tab
    // window). CAccessViolation for a dead application.
    using Win::CDialog::Create;
    bool Create(Win::CWnd* pParent, QM::SDK::IApplication* pApplication);

    // save: controls into the request (and, unless closing, the four texts into their
    // histories; closing clears the marker text instead); otherwise the request into the
    // controls.
    void ExchangeSettings(bool bSave, bool bClosing);
    // The window is about to be shown: flags, scope and histories from the request.
    void Refresh();
    // A text that is not empty goes into the find box; the marker text becomes the text; the
    // find box gets the focus.
    void SetFindText(const std::wstring& sText);
    // Checks the radio of the scope (0 to 4) and enables what belongs to it; the request is
    // not changed until the next exchange.
    void SetScope(int nScope);
    // The page's Close: flags and scope stored, no history entries, the marker text cleared,
    // the window hidden.
    void Close();
    void EnableFindAll(bool bEnable);

    // The finder's signals, on its worker thread.
    void OnSearchStarted();
    void OnSearchFinished();

    void SetLastFocusedCombo(CFindComboBox* pCombo) { m_pLastFocusedCombo = pCombo; }
    CFindComboBox* GetLastFocusedCombo() const { return m_pLastFocusedCombo; }
    // 1527, 1528, 1530, 1531 or 1538; CWorkError "Error while set where options" otherwise.
    static Win::UINT ScopeToRadio(int nScope);

    // State the handlers and the outer window share.
    bool IsReplaceMode() const { return m_bReplaceMode; }
    void SetReplaceModeFlag(bool bReplace) { m_bReplaceMode = bReplace; }
    int GetFlags() const { return m_nFlags; }
    int GetScopeIndex() const { return m_nScope; }
    const std::wstring& GetLookInText() const { return m_sLookIn; }
    CFRDlgReplaceModeHandler& GetReplaceModeHandler() { return m_replaceMode; }
    CFRDlgScopeHandler& GetScopeHandler() { return m_scope; }
    CFRDlgOpenCloseDocHandler& GetDocHandler() { return m_docs; }
    CFRDlgOpenCloseProjectHandler& GetProjectHandler() { return m_project; }
    CFRDlgSelectionChangeHandler& GetSelectionHandler() { return m_selection; }
    CFindComboBox& GetFindCombo() { return m_findCombo; }
    CFindComboBox& GetReplaceCombo() { return m_replaceCombo; }
    CFindComboBox& GetLookInCombo() { return m_lookInCombo; }
    CFindComboBox& GetFileTypesCombo() { return m_fileTypesCombo; }
    CFindReplaceTabCtrl* GetOuter() const { return m_pOuter; }
    CFinder* GetFinder() const { return m_pFinder; }
    QM::SDK::IApplication* GetApplication() const { return m_pApplication; }
    static const std::vector<SRegexItem>& GetRegexItems();

    // The regular-expression menu's item nCommand, as if chosen from the menu.
    void OnRegexItem(Win::UINT nCommand);
    // The folder button, with the folder the browser answered ("" when none was chosen).
    void TakeBrowsedFolder(const std::wstring& sFolder);

    bool PreTranslateMessage(Win::MSG* pMsg) override;

    int m_nValid = 10;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(Win::WPARAM wParam, Win::LPARAM lParam) override;
    void OnShowWindow(bool bShow, Win::UINT nStatus) override;
    void OnSetFocus(Win::CWnd* pOldWnd) override;

private:
    void CreateControls();
    void OnFindNext();
    void OnFindPrevious();
    void OnFindAll();
    void OnReplace();
    void OnReplaceAll();
    void OnBrowseFolder();
    void OnRegexMenu();
    void OnFlagCheck(Win::UINT nId, int nVarBit);
    void OnScopeRadio(Win::UINT nId);
    void SetMarkerText(const std::wstring& sText, bool bRedrawAll);
    void InvalidateActiveView();
    void SetButtonsForSearch(bool bRunning);
    void PostButtonsForSearch(bool bRunning);

    CFinder* m_pFinder;
    CFindReplaceTabCtrl* m_pOuter;
    QM::SDK::IApplication* m_pApplication = nullptr;
    int m_nFlags = 0;
    int m_nScope = 0;
    std::wstring m_sLookIn;
    bool m_bReplaceMode = false;
    CFindComboBox m_findCombo;
    CFindComboBox m_replaceCombo;
    CFindComboBox m_lookInCombo;
    CFindComboBox m_fileTypesCombo;
    CFindComboBox* m_pLastFocusedCombo;
    CFlagControls m_flagControls;
    CFRDlgReplaceModeHandler m_replaceMode;
    CFRDlgScopeHandler m_scope;
    CFRDlgOpenCloseDocHandler m_docs;
    CFRDlgOpenCloseProjectHandler m_project;
    CFRDlgSelectionChangeHandler m_selection;
    boost::signals2::scoped_connection m_started;
    boost::signals2::scoped_connection m_finished;
    // "MS Shell Dlg" 8, the font the page's dialog units are measured in, so that every
    // caption fits its control.
    Win::CFont m_font;
    // Lets the worker thread's button changes find out that the page has gone.
    std::shared_ptr<CFindReplaceDlg*> m_pAlive;
};

} // namespace QM::Find
