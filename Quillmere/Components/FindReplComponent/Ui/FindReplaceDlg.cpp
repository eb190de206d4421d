#include "Quillmere/Components/FindReplComponent/Ui/FindReplaceDlg.h"

#include "Interface/Base/Check.h"
#include "Interface/Base/Exception.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IStatusBar.h"
#include "Kit/MenuBar.h"
#include "Polyglot/Polyglot.h"
#include "Quillmere/Browse/FIO.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindSettings.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Finder.h"
#include "Quillmere/Components/FindReplComponent/Ui/FindReplaceTabCtrl.h"
#include "Win/Gui/DialogUnits.h"
#include "Win/Gui/Menu.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Path.h"
#include "Win/Shell.h"
#include "Lib/navigator/DesktopOpener.h"

#include <boost/bind/bind.hpp>

#include <cstdint>

namespace QM::Find
{

namespace Id = FindDlgIds;
using QM::Polyglot::CPolyglot;

namespace
{

const char* const kPageSource = "Components\\FindReplComponent\\Ui\\FindReplaceDlg";

// The page's size in dialog units.
constexpr int kPageWidth = 300;
constexpr int kPageHeight = 151;

// Bits of "Find:Flags" as the editor reads them: the reverse of the search flags.
constexpr int kVarMatchCase = 1;
constexpr int kVarWholeWord = 2;

constexpr Win::DWORD kComboStyle = Win::CBS_DROPDOWN | Win::WS_VSCROLL | Win::WS_TABSTOP;
constexpr Win::DWORD kCheckStyle = Win::BS_AUTOCHECKBOX;
constexpr Win::DWORD kRadioStyle = Win::BS_AUTORADIOBUTTON;

CFDStringArray* History(CFinder* pFinder, int nWhich)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pFinder), __LINE__, kPageSource);
    // The boxes are made with the frame; the histories are read when the window is.
    CFindData* pRequest = pFinder->GetUnreadFindData();
    switch (nWhich)
    {
    case 0:
        return &pRequest->m_findOptions.GetFindHistory();
    case 1:
        return &pRequest->m_findOptions.GetReplaceHistory();
    case 2:
        return &pRequest->m_scopeData.GetLookInHistory();
    default:
        return &pRequest->m_scopeData.GetFileTypeHistory();
    }
}

// Pops the status-bar text when the replacement is over, whatever way it ends.
class CStatusLayer
{
public:
    CStatusLayer(QM::SDK::IApplication* pApplication, int nKind, const std::wstring& sText)
    {
        QM::SDK::IMainFrame* pFrame = pApplication != nullptr ? pApplication->GetMainFrame() : nullptr;
        QM::SDK::IStatusBarHandler* pHandler = pFrame != nullptr ? pFrame->GetStatusBarHandler() : nullptr;
        if (pHandler != nullptr)
            m_pLayer = pHandler->AddLayer(nKind, sText);
    }
    ~CStatusLayer()
    {
        if (m_pLayer != nullptr)
            m_pLayer->Release();
    }
    CStatusLayer(const CStatusLayer&) = delete;
    CStatusLayer& operator=(const CStatusLayer&) = delete;

private:
    QM::SDK::IStatusBarLayer* m_pLayer = nullptr;
};

} // namespace

const wchar_t* const CFindReplaceDlg::kRegexHelpUrl = L"https://www.pcre.org/current/doc/html/pcre2pattern.html";

CFindReplaceDlg::CFindReplaceDlg(CFinder* pFinder, CFindReplaceTabCtrl* pOuter)
    : Win::CDialog(L"", Win::DluToPixelsX(kPageWidth), Win::DluToPixelsY(kPageHeight)),
      m_pFinder(pFinder),
      m_pOuter(pOuter),
      m_findCombo(History(pFinder, 0), this, L"what"),
      m_replaceCombo(History(pFinder, 1), this, L"replace"),
      m_lookInCombo(History(pFinder, 2), this, L"where"),
      m_fileTypesCombo(History(pFinder, 3), this, L"filetypes"),
      m_pLastFocusedCombo(&m_findCombo),
      m_replaceMode(this),
      m_scope(this),
      m_docs(this),
      m_project(this),
      m_selection(pOuter),
      m_pAlive(std::make_shared<CFindReplaceDlg*>(this))
{
    AddFlagControl(m_flagControls, Id::kMatchCase, QM::Find::kMatchCase);
    AddFlagControl(m_flagControls, Id::kWholeWords, QM::Find::kWholeWords);
    AddFlagControl(m_flagControls, Id::kOpenReplaced, QM::Find::kOpenReplaced);
    AddFlagControl(m_flagControls, Id::kSubfolders, QM::Find::kSubfolders);
    AddFlagControl(m_flagControls, Id::kRegularExpressions, QM::Find::kRegularExpressions);
    m_started = pFinder->sigSearchStarted.connect([this] { OnSearchStarted(); });
    m_finished = pFinder->sigSearchFinished.connect([this] { OnSearchFinished(); });
}

CFindReplaceDlg::~CFindReplaceDlg()
{
    m_started.disconnect();
    m_finished.disconnect();
    *m_pAlive = nullptr;
    m_nValid = 100;
}

const std::vector<SRegexItem>& CFindReplaceDlg::GetRegexItems()
{
    static const std::vector<SRegexItem> aItems = {
        {32835, L".  Any character", L".", 1, false},
        {32836, L"*  0 or more matches", L"*", 1, false},
        {32837, L"+  1 or more matches", L"+", 1, true},
        {32838, L"^  Beginning of line", L"^", 1, false},
        {32839, L"$  End of line", L"$", 1, false},
        {32840, L"\\<  Beginning of word", L"\\<", 2, false},
        {32841, L"\\>  End of word", L"\\>", 2, false},
        {32869, L"\\b Word boundry", L"\\b", 2, false},
        {32871, L"\\B Not a word boundry", L"\\B", 2, false},
        {32842, L"\\n  Line break", L"\\n", 2, true},
        {32843, L"[]  Character in range", L"[]", 1, false},
        {32844, L"[^ ]  Character not in range", L"[^]", 2, false},
        {32845, L"|  Or", L"|", 1, false},
        {32846, L"()  Group", L"()", 1, true},
        {32849, L"\\w  Any word character", L"\\w", 2, false},
        {32848, L"\\W  Any non-word character", L"\\W", 2, false},
        {32850, L"\\d  Any decimal digit", L"\\d", 2, false},
        {32851, L"\\D  Any character that is not a decimal digit", L"\\D", 2, false},
        {32852, L"\\s  Any whitespace character", L"\\s", 2, false},
        {32853, L"\\S  Any character that is not a whitespace character", L"\\S", 2, false},
        {32854, L"\".*\"  Double quoted string", L"\".*\"", 4, false},
        {32855, L"'.*'  Single quoted string", L"'.*'", 4, true},
    };
    return aItems;
}

void CFindReplaceDlg::Connect(QM::SDK::IApplication* pApplication)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pApplication), __LINE__, kPageSource);
    if (m_pApplication != nullptr)
        return;
    m_pApplication = pApplication;
    m_docs.Init(pApplication, &m_scope);
    m_project.Init(pApplication, &m_scope);
    m_selection.Init(pApplication);
}

bool CFindReplaceDlg::Create(Win::CWnd* pParent, QM::SDK::IApplication* pApplication)
{
    Connect(pApplication);
    return CreateModeless(pParent, Win::WS_CHILD | Win::WS_VISIBLE);
}

void CFindReplaceDlg::CreateControls()
{
    // The labels of the boxes keep to one line and reach up to their boxes, which all start at
    // one column: the captions are wider in the fonts here than in the dialog units' own font
    // ("Replace with:" was cut at the box of the template's place).
    using Win::DluToPixelsRect;
    auto combo = [this](CFindComboBox& box, Win::UINT nId, const Win::RECT& rc)
    { box.Create(kComboStyle | Win::WS_CHILD | Win::WS_VISIBLE, rc, this, nId); };

    combo(m_findCombo, Id::kFindText, DluToPixelsRect(58, 7, 162, 200));
    AddButton(Id::kRegexMenuButton, L"...", DluToPixelsRect(223, 7, 13, 13));
    combo(m_replaceCombo, Id::kReplaceText, DluToPixelsRect(58, 23, 162, 200));
    AddButton(Id::kMatchCase, L"&Match case", DluToPixelsRect(7, 42, 110, 10), kCheckStyle);
    AddButton(Id::kWholeWords, L"Match whole &words", DluToPixelsRect(7, 54, 110, 10), kCheckStyle);
    AddButton(Id::kRegularExpressions, L"Use regular expressions", DluToPixelsRect(7, 66, 110, 10), kCheckStyle);
    AddButton(Id::kOpenReplaced, L"Open &replaced document", DluToPixelsRect(7, 78, 110, 10), kCheckStyle);
    AddButton(Id::kSubfolders, L"&Search in subfolders", DluToPixelsRect(7, 90, 110, 10), kCheckStyle);
    AddButton(Id::kWhereGroup, L"Where", DluToPixelsRect(121, 37, 117, 74), Win::BS_GROUPBOX);
    AddButton(Id::kCurrentDocument, L"Current &document", DluToPixelsRect(127, 49, 110, 10), kRadioStyle | Win::WS_GROUP);
    AddButton(Id::kOpenDocuments, L"All &open documents", DluToPixelsRect(127, 61, 110, 10), kRadioStyle);
    AddButton(Id::kSelectedText, L"Selected te&xt", DluToPixelsRect(127, 73, 110, 10), kRadioStyle);
    AddButton(Id::kCustom, L"Cus&tom", DluToPixelsRect(127, 85, 110, 10), kRadioStyle);
    AddButton(Id::kCurrentProject, L"Current pro&ject", DluToPixelsRect(127, 97, 110, 10), kRadioStyle);
    AddStatic(L"Where:", DluToPixelsRect(7, 116, 25, 8), Win::SS_LEFTNOWORDWRAP | Win::WS_GROUP, Id::kWhereLabel);
    combo(m_lookInCombo, Id::kLookIn, DluToPixelsRect(58, 113, 162, 97));
    AddButton(Id::kBrowseFolder, L"...", DluToPixelsRect(224, 113, 14, 13));
    AddStatic(L"File types:", DluToPixelsRect(7, 132, 50, 8), Win::SS_LEFTNOWORDWRAP, Id::kFileTypesLabel);
    combo(m_fileTypesCombo, Id::kFileTypes, DluToPixelsRect(58, 130, 162, 122));
    AddButton(Id::kFindNext, L"&Find next", DluToPixelsRect(242, 7, 50, 14), Win::BS_DEFPUSHBUTTON);
    AddButton(Id::kFindPrevious, L"Find &Previous", DluToPixelsRect(242, 22, 50, 14));
    AddButton(Id::kFindAll, L"Find &All", DluToPixelsRect(242, 37, 50, 14));
    AddButton(Id::kReplace, L"R&eplace", DluToPixelsRect(242, 52, 50, 14));
    AddButton(Id::kReplaceAll, L"Replace A&ll", DluToPixelsRect(242, 67, 50, 14));
    AddButton(Id::kStop, L"Sto&p", DluToPixelsRect(242, 112, 50, 14));
    AddButton(Id::kClose, L"&Close", DluToPixelsRect(242, 128, 50, 14));
    AddStatic(L"Find what:", DluToPixelsRect(7, 10, 50, 8), Win::SS_LEFTNOWORDWRAP, Id::kFindLabel);
    AddStatic(L"Replace with:", DluToPixelsRect(7, 26, 50, 8), Win::SS_LEFTNOWORDWRAP, Id::kReplaceLabel);
}

bool CFindReplaceDlg::OnInitDialog()
{
    // The boxes fill from the histories as they are made.
    m_pFinder->GetFindData();
    CreateControls();
    if (m_font.GetSafeHandle() == nullptr)
        m_font.CreatePointFont(80, L"MS Shell Dlg");
    for (Win::CWnd* pChild : GetChildren())
    {
        if (m_font.GetSafeHandle() != nullptr)
            pChild->SendMessage(Win::WM_SETFONT, Win::WPARAM(reinterpret_cast<std::uintptr_t>(m_font.GetSafeHandle())), 0);
        if (dynamic_cast<CFindComboBox*>(pChild) != nullptr)
            continue;
        if (auto* pCtrl = dynamic_cast<Win::CDialogControl*>(pChild))
            pCtrl->SetWindowText(CPolyglot::LoadStr(pCtrl->GetWindowText()));
    }
    CheckRadioButton(Id::kCurrentDocument, Id::kCurrentProject, Id::kCurrentDocument);
    m_scope.ApplyScopeRadio(Id::kCurrentDocument);
    if (Win::CWnd* pStop = GetDlgItem(Id::kStop))
        pStop->EnableWindow(false);
    // The page starts in find mode: the replace-only controls exist in replace mode alone.
    for (const Win::UINT nId : {Id::kReplaceLabel, Id::kReplaceText, Id::kReplace, Id::kReplaceAll})
        if (Win::CWnd* pItem = GetDlgItem(nId))
            pItem->ShowWindow(Win::SW_HIDE);
    if (Win::CWnd* pOpen = GetDlgItem(Id::kOpenReplaced))
        pOpen->EnableWindow(false);
    if (Win::CWnd* pRegex = GetDlgItem(Id::kRegexMenuButton))
        pRegex->EnableWindow(IsDlgButtonChecked(Id::kRegularExpressions) == Win::BST_CHECKED);
    return true;
}

Win::UINT CFindReplaceDlg::ScopeToRadio(int nScope)
{
    switch (nScope)
    {
    case QM::Find::kCurrentDocument:
        return Id::kCurrentDocument;
    case QM::Find::kOpenDocuments:
        return Id::kOpenDocuments;
    case QM::Find::kSelectedText:
        return Id::kSelectedText;
    case QM::Find::kCustomFolders:
        return Id::kCustom;
    case QM::Find::kCurrentProject:
        return Id::kCurrentProject;
    default:
        throw QM::Base::CWorkError(L"Error while set where options", __LINE__, kPageSource);
    }
}

void CFindReplaceDlg::ExchangeSettings(bool bSave, bool bClosing)
{
    CFindData* pRequest = m_pFinder->GetFindData();
    if (bSave)
    {
        ExchangeFlags(m_flagControls, *this, true, m_nFlags);
        const Win::UINT aRadios[] = {Id::kCurrentDocument, Id::kOpenDocuments, Id::kSelectedText, Id::kCustom, Id::kCurrentProject};
        for (int i = 0; i < 5; ++i)
            if (IsDlgButtonChecked(aRadios[i]) == Win::BST_CHECKED)
                m_nScope = i;
        m_sLookIn = m_lookInCombo.GetText();
        pRequest->m_findOptions.SetFlags(m_nFlags);
        pRequest->m_scopeData.SetScope(m_nScope);
        if (!bClosing)
        {
            // Read all four first: each Add refills its box, and so may change what the next shows.
            const std::wstring sFind = m_findCombo.GetText();
            const std::wstring sReplace = m_replaceCombo.GetText();
            const std::wstring sFileTypes = m_fileTypesCombo.GetText();
            pRequest->m_findOptions.GetFindHistory().Add(sFind);
            if (m_bReplaceMode)
                pRequest->m_findOptions.GetReplaceHistory().Add(sReplace);
            pRequest->m_scopeData.GetLookInHistory().Add(m_sLookIn);
            pRequest->m_scopeData.GetFileTypeHistory().Add(sFileTypes);
        }
        else
            SetMarkerText(L"", true);
        return;
    }
    m_nFlags = pRequest->m_findOptions.m_nFlags;
    m_nScope = pRequest->m_scopeData.m_nScope;
    const Win::UINT nRadio = ScopeToRadio(m_nScope);
    m_scope.ApplyScopeRadio(nRadio);
    m_docs.CheckDocuments();
    m_project.CheckProject();
    ExchangeFlags(m_flagControls, *this, false, m_nFlags);
    CheckRadioButton(Id::kCurrentDocument, Id::kCurrentProject, nRadio);
    m_lookInCombo.SetWindowText(m_sLookIn);
}

void CFindReplaceDlg::Refresh()
{
    ExchangeSettings(false, false);
    for (CFindComboBox* pCombo : {&m_findCombo, &m_replaceCombo, &m_lookInCombo, &m_fileTypesCombo})
        pCombo->Refresh();
    if (Win::CWnd* pRegex = GetDlgItem(Id::kRegexMenuButton))
        pRegex->EnableWindow(IsDlgButtonChecked(Id::kRegularExpressions) == Win::BST_CHECKED);
}

void CFindReplaceDlg::SetFindText(const std::wstring& sText)
{
    m_findCombo.SetText(sText);
    SetMarkerText(sText, true);
    m_findCombo.FocusAndSelectAll();
}

void CFindReplaceDlg::SetScope(int nScope)
{
    const Win::UINT nRadio = ScopeToRadio(nScope);
    m_nScope = nScope;
    if (!IsWindow())
        return;
    CheckRadioButton(Id::kCurrentDocument, Id::kCurrentProject, nRadio);
    m_scope.ApplyScopeRadio(nRadio);
}

void CFindReplaceDlg::Close()
{
    ExchangeSettings(true, true);
    if (m_pOuter != nullptr && m_pOuter->IsWindow())
        m_pOuter->EndDialog(Win::IDCANCEL);
}

void CFindReplaceDlg::EnableFindAll(bool bEnable)
{
    if (Win::CWnd* pFindAll = GetDlgItem(Id::kFindAll))
        pFindAll->EnableWindow(bEnable);
}

void CFindReplaceDlg::SetButtonsForSearch(bool bRunning)
{
    EnableFindAll(!bRunning);
    if (Win::CWnd* pStop = GetDlgItem(Id::kStop))
        pStop->EnableWindow(bRunning);
}

void CFindReplaceDlg::OnSearchStarted()
{
    PostButtonsForSearch(true);
}

void CFindReplaceDlg::OnSearchFinished()
{
    PostButtonsForSearch(false);
}

void CFindReplaceDlg::PostButtonsForSearch(bool bRunning)
{
    // The finder's worker fires the signals; windows belong to the user-interface thread, and
    // the page may be gone by the time the call runs there.
    std::weak_ptr<CFindReplaceDlg*> alive = m_pAlive;
    Win::RunOnUIThread(
        [alive, bRunning]
        {
            if (auto p = alive.lock(); p && *p != nullptr && (*p)->IsWindow())
                (*p)->SetButtonsForSearch(bRunning);
        });
}

void CFindReplaceDlg::SetMarkerText(const std::wstring& sText, bool bRedrawAll)
{
    try
    {
        if (QM::SDK::IPreferenceVariable* pMarker = m_pFinder->GetSettings()->GetMarkerTextVariable())
            pMarker->SetString(sText);
        if (bRedrawAll)
        {
            if (m_pApplication != nullptr)
                m_pApplication->RedrawAllChildren();
        }
        else
            InvalidateActiveView();
    }
    catch (...)
    {
        // The marking follows at the next paint; no document open is no fault here.
    }
}

void CFindReplaceDlg::InvalidateActiveView()
{
    try
    {
        if (m_pApplication == nullptr)
            return;
        if (QM::Editor::IViewEdit* pEdit = m_pApplication->GetActiveViewEdit())
            if (QM::Editor::IWnd* pWnd = pEdit->GetWnd())
                pWnd->Invalidate();
    }
    catch (...)
    {
    }
}

void CFindReplaceDlg::OnFlagCheck(Win::UINT nId, int nVarBit)
{
    try
    {
        QM::SDK::IPreferenceVariable* pFlags = m_pFinder->GetSettings()->GetFlagsVariable();
        if (pFlags == nullptr)
            return;
        int nValue = pFlags->GetInt();
        if (IsDlgButtonChecked(nId) == Win::BST_CHECKED)
            nValue |= nVarBit;
        else
            nValue &= ~nVarBit;
        pFlags->SetInt(nValue);
        InvalidateActiveView();
    }
    catch (...)
    {
    }
}

void CFindReplaceDlg::OnScopeRadio(Win::UINT nId)
{
    m_scope.ApplyScopeRadio(nId);
    if (nId != Id::kCustom)
        m_fileTypesCombo.SetEditSel(0, 0);
}

void CFindReplaceDlg::OnFindNext()
{
    m_nFlags = 0;
    ExchangeSettings(true, false);
    m_pFinder->FindAgain();
    m_findCombo.SetFocus();
    if (m_pApplication != nullptr)
        m_pApplication->RedrawAllChildren();
}

void CFindReplaceDlg::OnFindPrevious()
{
    m_nFlags |= QM::Find::kSearchUp;
    ExchangeSettings(true, false);
    m_pFinder->FindAgain();
    m_findCombo.SetFocus();
}

void CFindReplaceDlg::OnFindAll()
{
    ExchangeSettings(true, false);
    if (m_pFinder->GetFindData()->m_findOptions.GetFindHistory().GetFirst().empty())
        return;
    if (m_pOuter != nullptr)
        m_pOuter->Hide();
    m_pFinder->FindAll();
}

void CFindReplaceDlg::OnReplace()
{
    const CStatusLayer layer(m_pApplication, 0, L"Replacing...");
    ExchangeSettings(true, false);
    m_pFinder->Replace();
}

void CFindReplaceDlg::OnReplaceAll()
{
    ExchangeSettings(true, false);
    const int nScope = m_pFinder->GetFindData()->m_scopeData.m_nScope;
    if (nScope == QM::Find::kCurrentProject || nScope == QM::Find::kCustomFolders)
    {
        const std::wstring sText =
            CPolyglot::LoadStr(L"Some un-opened files can be changed, and you won't have an ability to undo this changes") +
            L"\r\n" + CPolyglot::LoadStr(L"Do you want to continue?");
        if (Win::MessageBox(this, sText, {}, Win::MB_YESNO | Win::MB_ICONQUESTION) != Win::IDYES)
            return;
    }
    const CStatusLayer layer(m_pApplication, 1, L"Replacing...");
    m_pFinder->ReplaceAll();
    SetFocus();
}

void CFindReplaceDlg::OnBrowseFolder()
{
    ExchangeSettings(true, false);
    // The whole look-in text goes to the browser, however long; it starts from it when it
    // names one folder.
    const std::wstring sFolder = CFIO().BrowseFolder(m_sLookIn, nullptr);
    TakeBrowsedFolder(sFolder);
}

void CFindReplaceDlg::TakeBrowsedFolder(const std::wstring& sFolder)
{
    if (!sFolder.empty() && !Win::PathsEqual(sFolder, m_sLookIn))
        m_sLookIn = m_sLookIn.empty() ? sFolder : m_sLookIn + L";" + sFolder;
    ExchangeSettings(false, false);
}

void CFindReplaceDlg::OnRegexMenu()
{
    Win::HMENU hMenu = Win::CreatePopupMenu();
    for (const SRegexItem& item : GetRegexItems())
    {
        Win::AppendMenu(hMenu, Win::MF_STRING, item.nCommand, CPolyglot::LoadStr(item.sCaption));
        if (item.bSeparatorAfter)
            Win::AppendMenu(hMenu, Win::MF_SEPARATOR, 0);
    }
    Win::AppendMenu(hMenu, Win::MF_STRING, Id::kRegexHelp, CPolyglot::LoadStr(L"Help on Pattern Matching"));
    Kit::TrackPopupMenu(hMenu, Win::GetCursorPos(), this);
    Win::DestroyMenu(hMenu);
}

void CFindReplaceDlg::OnRegexItem(Win::UINT nCommand)
{
    if (nCommand == Id::kRegexHelp)
    {
        // The desktop's browser opens the address; no program path is put together here.
        QM::SDK::OpenWithDesktop(kRegexHelpUrl, this);
        return;
    }
    const auto& aItems = GetRegexItems();
    const auto it = std::find_if(aItems.begin(), aItems.end(),
                                 [nCommand](const SRegexItem& item) { return item.nCommand == nCommand; });
    if (it == aItems.end())
        return;
    m_findCombo.SetFocus();
    int nStart = 0;
    int nEnd = 0;
    m_findCombo.GetEditSel(nStart, nEnd);
    m_findCombo.ReplaceEditSel(it->sText);
    m_findCombo.SetEditSel(nStart + it->nOffset, nEnd + it->nOffset);
    SetMarkerText(m_findCombo.GetText(), false);
}

bool CFindReplaceDlg::OnCommand(Win::WPARAM wParam, Win::LPARAM lParam)
{
    const Win::UINT nId = Win::LOWORD(wParam);
    const Win::UINT nCode = Win::HIWORD(wParam);
    if (nId == Id::kFindText)
    {
        if (nCode == Win::CBN_EDITCHANGE)
            SetMarkerText(m_findCombo.GetText(), false);
        else if (nCode == Win::CBN_SELCHANGE)
        {
            const int nSel = m_findCombo.GetCurSel();
            SetMarkerText(nSel >= 0 ? m_findCombo.GetLBText(nSel) : m_findCombo.GetText(), true);
        }
        if (nCode == Win::CBN_SELENDOK)
        {
            // A pick from the list makes the entry the newest of its history.
            const int nSel = m_findCombo.GetCurSel();
            if (nSel >= 0)
                m_findCombo.GetHistory()->Add(m_findCombo.GetLBText(nSel));
        }
        return true;
    }
    if (nCode == Win::CBN_SELENDOK)
        for (CFindComboBox* pCombo : {&m_replaceCombo, &m_lookInCombo, &m_fileTypesCombo})
            if (pCombo->GetDlgCtrlID() == nId)
            {
                const int nSel = pCombo->GetCurSel();
                if (nSel >= 0)
                    pCombo->GetHistory()->Add(pCombo->GetLBText(nSel));
                return true;
            }
    if (nCode != Win::BN_CLICKED)
        return Win::CDialog::OnCommand(wParam, lParam);
    switch (nId)
    {
    case Id::kFindNext:
        OnFindNext();
        return true;
    case Id::kFindPrevious:
        OnFindPrevious();
        return true;
    case Id::kFindAll:
        OnFindAll();
        return true;
    case Id::kReplace:
        OnReplace();
        return true;
    case Id::kReplaceAll:
        OnReplaceAll();
        return true;
    case Id::kStop:
        m_pFinder->StopFindAll();
        return true;
    case Id::kBrowseFolder:
        OnBrowseFolder();
        return true;
    case Id::kRegexMenuButton:
        OnRegexMenu();
        return true;
    case Id::kMatchCase:
        OnFlagCheck(Id::kMatchCase, kVarMatchCase);
        return true;
    case Id::kWholeWords:
        OnFlagCheck(Id::kWholeWords, kVarWholeWord);
        return true;
    case Id::kRegularExpressions:
        if (Win::CWnd* pRegex = GetDlgItem(Id::kRegexMenuButton))
            pRegex->EnableWindow(IsDlgButtonChecked(Id::kRegularExpressions) == Win::BST_CHECKED);
        return true;
    case Id::kCurrentDocument:
    case Id::kOpenDocuments:
    case Id::kSelectedText:
    case Id::kCustom:
    case Id::kCurrentProject:
        OnScopeRadio(nId);
        return true;
    default:
        break;
    }
    const auto& aItems = GetRegexItems();
    if (nId == Id::kRegexHelp ||
        std::any_of(aItems.begin(), aItems.end(), [nId](const SRegexItem& item) { return item.nCommand == nId; }))
    {
        OnRegexItem(nId);
        return true;
    }
    return Win::CDialog::OnCommand(wParam, lParam);
}

void CFindReplaceDlg::OnOK()
{
    // Enter presses the default button, "&Find next"; a dialog's own OK never ends the page.
    OnFindNext();
}

void CFindReplaceDlg::OnCancel()
{
    Close();
}

void CFindReplaceDlg::OnShowWindow(bool bShow, Win::UINT /*nStatus*/)
{
    // Only the page's own hiding: the outer window going (Close, Esc) hides it too, and must
    // leave the marker text as Close made it.
    if (!bShow && m_pOuter != nullptr && m_pOuter->IsWindowVisible())
        SetMarkerText(m_findCombo.GetText(), true);
}

void CFindReplaceDlg::OnSetFocus(Win::CWnd* /*pOldWnd*/)
{
    if (m_pLastFocusedCombo != nullptr && m_pLastFocusedCombo->IsWindow())
        m_pLastFocusedCombo->SetFocus();
}

bool CFindReplaceDlg::PreTranslateMessage(Win::MSG* pMsg)
{
    if (pMsg->message == Win::WM_KEYDOWN)
    {
        const bool bShift = Win::GetKeyState(int(Win::VK_SHIFT)) < 0;
        const bool bCtrl = Win::GetKeyState(int(Win::VK_CONTROL)) < 0;
        if (pMsg->wParam == Win::VK_RETURN && bShift && !bCtrl)
        {
            OnFindPrevious();
            return true;
        }
        if (pMsg->wParam == Win::VK_TAB && bCtrl && m_pOuter != nullptr)
        {
            const int nTab = m_pOuter->GetActiveTab();
            m_bReplaceMode = nTab == 1;
            m_replaceMode.SetReplaceMode(!m_bReplaceMode);
            m_pOuter->SetActiveTab(m_bReplaceMode ? 1 : 0);
            return false;
        }
    }
    return Win::CDialog::PreTranslateMessage(pMsg);
}

} // namespace QM::Find
