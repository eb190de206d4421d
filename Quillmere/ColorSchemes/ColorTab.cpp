#include "Quillmere/ColorSchemes/ColorTab.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Logger/Logger.h"
#include "Polyglot/Polyglot.h"
#include "Quillmere/ColorSchemes/ColorSettings.h"
#include "Win/Gui/DialogUnits.h"
#include "Win/Gui/MessageBox.h"

#include <boost/bind/bind.hpp>

namespace QM::SDK
{

using QM::Polyglot::CPolyglot;

namespace
{

const char* const kSourceFile = "Components\\QMPreferences\\ColorTab";

// Control identifiers on the page.
enum : Win::UINT
{
    IDC_GROUPS = 1101,
    IDC_SCHEMES,
    IDC_SAVEAS,
    IDC_DELETE,
    IDC_VARIABLES,
    IDC_FORE,
    IDC_BACK,
    IDC_BOLD,
    IDC_ITALIC,
    IDC_UNDERLINE,
};

std::wstring SelectedText(const Win::CComboBox& combo)
{
    const int nSel = combo.IsWindow() ? combo.GetCurSel() : -1;
    return nSel < 0 ? std::wstring() : combo.GetLBText(nSel);
}

void Show(Win::CWnd& wnd, bool bShow)
{
    if (wnd.IsWindow())
        wnd.ShowWindow(bShow ? Win::SW_SHOW : Win::SW_HIDE);
}

} // namespace

// --- CNewSchemeDlg ----------------------------------------------------------------------------

CNewSchemeDlg::CNewSchemeDlg(Win::CWnd* pParent)
    : Win::CDialog(CPolyglot::LoadStr(L"Scheme name"), Win::DluToPixelsX(220), Win::DluToPixelsY(57), pParent)
{
}

bool CNewSchemeDlg::OnInitDialog()
{
    const auto dlu = [](int x, int y, int cx, int cy)
    {
        return Win::RECT{Win::DluToPixelsX(x), Win::DluToPixelsY(y), Win::DluToPixelsX(x + cx),
                         Win::DluToPixelsY(y + cy)};
    };
    AddStatic(CPolyglot::LoadStr(L"Please, enter new scheme name:"), dlu(7, 7, 194, 8), Win::SS_LEFT,
              IDC_LABEL);
    AddEdit(IDC_NAME, dlu(11, 18, 189, 14), Win::ES_AUTOHSCROLL, L"Scheme");
    AddButton(Win::IDOK, CPolyglot::LoadStr(L"&OK"), dlu(107, 36, 50, 14), Win::BS_DEFPUSHBUTTON);
    AddButton(Win::IDCANCEL, CPolyglot::LoadStr(L"&Cancel"), dlu(163, 36, 50, 14));
    return true;
}

void CNewSchemeDlg::OnOK()
{
    m_sName = GetDlgItemText(IDC_NAME);
    if (!IsLegalSchemeName(m_sName))
    {
        Win::MessageBox(this, CPolyglot::LoadStr(L"Illegal scheme name!"), L"", Win::MB_OK);
        return;
    }
    EndDialog(Win::IDOK);
}

// --- CColorTab --------------------------------------------------------------------------------

CColorTab::CColorTab(IASManager* pManager, CColorSettings* pSettings)
    : m_pManager(pManager), m_pSettings(pSettings), m_comboFore(nullptr, CPFColorCombo::kForeground),
      m_comboBack(nullptr, CPFColorCombo::kBackground), m_preview(pManager)
{
    using boost::placeholders::_1;
    m_comboSchemes.m_sigChanged.connect(boost::bind(&CColorTab::OnSchemeSelected, this));
    m_btnDelete.m_sigClicked.connect(boost::bind(&CColorTab::OnDelete, this));
    m_comboGroups.m_sigChanged.connect(boost::bind(&CColorTab::OnGroupSelected, this));
    m_listVars.m_sigChanged.connect(boost::bind(&CColorTab::OnItemSelected, this));
    m_btnSaveAs.m_sigClicked.connect(boost::bind(&CColorTab::OnSaveAs, this));
    m_comboFore.m_sigSelChanged.connect(boost::bind(&CColorPreview::Redraw, &m_preview));
    m_comboBack.m_sigSelChanged.connect(boost::bind(&CColorPreview::Redraw, &m_preview));
    m_preview.m_sigPick.connect(boost::bind(&CColorTab::OnPreviewPick, this, _1));
    m_btnBold.m_sigClicked.connect(boost::bind(&CColorTab::ToggleStyle, this, 1));
    m_btnItalic.m_sigClicked.connect(boost::bind(&CColorTab::ToggleStyle, this, 2));
    m_btnUnderline.m_sigClicked.connect(boost::bind(&CColorTab::ToggleStyle, this, 4));
}

CColorTab::~CColorTab()
{
    DestroyControls();
}

std::wstring CColorTab::GetName() const
{
    return CPolyglot::LoadStr(L"Editor/Colors");
}

void CColorTab::AddLabel(const Win::RECT&, const std::wstring&, int)
{
    throw QM::Base::CNotImplementedYetError(300, kSourceFile);
}

void CColorTab::Reserved()
{
    throw QM::Base::CNotImplementedYetError(330, kSourceFile);
}

void CColorTab::AddGroupVariable(IPreferenceVariable* pVariable, const std::wstring& sGroup)
{
    for (SColorGroup& group : m_aGroups)
        if (group.m_sName == sGroup)
        {
            group.m_aVariables.push_back(pVariable);
            return;
        }
    m_aGroups.push_back(SColorGroup{{pVariable}, sGroup, sGroup});
}

void CColorTab::SetGroupCaption(const std::wstring& sGroup, const std::wstring& sCaption)
{
    for (SColorGroup& group : m_aGroups)
        if (group.m_sName == sGroup)
            group.m_sCaption = sCaption;
}

void CColorTab::SetSample(const std::vector<SColorSample>& aSamples, const std::wstring& sGroup)
{
    m_preview.SetSample(aSamples, sGroup);
}

CColorPreview& CColorTab::GetPreview()
{
    m_pSettings->LoadPreviewSamples();
    return m_preview;
}

const SColorGroup* CColorTab::GroupOfCaption(const std::wstring& sCaption) const
{
    const SColorGroup* pFound = nullptr;
    for (const SColorGroup& group : m_aGroups)
        if (group.m_sCaption == sCaption)
            pFound = &group;
    return pFound;
}

IPreferenceVariable* CColorTab::GetChosenVariable() const
{
    const int nSel = m_listVars.IsWindow() ? m_listVars.GetCurSel() : -1;
    return nSel < 0 ? nullptr : reinterpret_cast<IPreferenceVariable*>(m_listVars.GetItemData(nSel));
}

// --- Controls ---------------------------------------------------------------------------------

void CColorTab::CreateControls(Win::CWnd* pParent, std::vector<Win::CWnd*>& aOut)
{
    const Win::RECT rcParent = pParent->GetClientRect();
    const int W = rcParent.right - rcParent.left;
    const int H = rcParent.bottom - rcParent.top;
    if (m_fontPage.IsNull())
        m_fontPage.CreatePointFont(90, L"MS Shell Dlg");
    CreateGroupFrame(pParent, Win::RECT{0, 0, W, H - 15}, L"Colors:", m_vControls);
    m_bReady = false;

    constexpr Win::DWORD kChild = Win::WS_CHILD | Win::WS_VISIBLE;
    constexpr Win::DWORD kTab = kChild | Win::WS_TABSTOP;
    const auto label = [&](Win::CStatic& text, const wchar_t* szText, const Win::RECT& rc)
    { text.Create(CPolyglot::LoadStr(szText) + L":", kChild | Win::SS_LEFT, rc, pParent); };
    label(m_staticGroup, L"Show settings for", Win::RECT{10, 20, 200, 40});
    m_comboGroups.Create(kTab | Win::CBS_DROPDOWNLIST | Win::CBS_SORT, ComboRect(Win::RECT{10, 35, 200, 240}),
                         pParent, IDC_GROUPS);
    label(m_staticScheme, L"Color scheme", Win::RECT{225, 20, W - 30, 35});
    m_comboSchemes.Create(kTab | Win::WS_VSCROLL | Win::CBS_DROPDOWNLIST,
                          ComboRect(Win::RECT{225, 35, W - 25, 235}), pParent, IDC_SCHEMES);
    m_btnSaveAs.Create(CPolyglot::LoadStr(L"Save As..."), kTab | Win::BS_PUSHBUTTON,
                       Win::RECT{230, 60, 320, 82}, pParent, IDC_SAVEAS);
    m_btnDelete.Create(CPolyglot::LoadStr(L"Delete"), kTab | Win::BS_PUSHBUTTON, Win::RECT{330, 60, 420, 82},
                       pParent, IDC_DELETE);
    label(m_staticItems, L"Display items", Win::RECT{10, 60, 200, 75});
    m_listVars.Create(kTab | Win::WS_BORDER | Win::WS_VSCROLL | Win::LBS_NOTIFY | Win::LBS_SORT,
                      Win::RECT{10, 75, 200, 200}, pParent, IDC_VARIABLES);
    label(m_staticFore, L"Fore color", Win::RECT{225, 85, 415, 100});
    m_comboFore.Create(kTab | Win::WS_VSCROLL | Win::CBS_OWNERDRAWFIXED | Win::CBS_DROPDOWNLIST,
                       ComboRect(Win::RECT{225, 101, 415, 300}), pParent, IDC_FORE);
    label(m_staticBack, L"Back color", Win::RECT{225, 128, 415, 143});
    m_comboBack.Create(kTab | Win::WS_VSCROLL | Win::CBS_OWNERDRAWFIXED | Win::CBS_DROPDOWNLIST,
                       ComboRect(Win::RECT{225, 144, 415, 340}), pParent, IDC_BACK);
    m_comboFore.FillColors();
    m_comboBack.FillColors();
    m_pSettings->LoadPreviewSamples();
    m_preview.CreatePreview(pParent, Win::RECT{10, 205, W - 10, H - 20});
    m_btnBold.Create(L"Bold", kTab | Win::BS_AUTOCHECKBOX, Win::RECT{225, 175, 275, 190}, pParent, IDC_BOLD);
    m_btnItalic.Create(L"Italic", kTab | Win::BS_AUTOCHECKBOX, Win::RECT{295, 175, 345, 190}, pParent,
                       IDC_ITALIC);
    m_btnUnderline.Create(L"Underline", kTab | Win::BS_AUTOCHECKBOX, Win::RECT{365, 175, 455, 190}, pParent,
                          IDC_UNDERLINE);
    for (Win::CWnd* pWnd : std::initializer_list<Win::CWnd*>{
             &m_staticGroup, &m_comboGroups, &m_staticScheme, &m_comboSchemes, &m_btnSaveAs, &m_btnDelete,
             &m_staticItems, &m_listVars, &m_staticFore, &m_comboFore, &m_staticBack, &m_comboBack,
             &m_btnBold, &m_btnItalic, &m_btnUnderline})
        if (pWnd->IsWindow() && !m_fontPage.IsNull())
            pWnd->SendMessage(Win::WM_SETFONT, Win::WPARAM(m_fontPage.GetSafeHandle()), 1);
    // The keyboard goes through the page in reading order of its parts.
    for (Win::CWnd* pWnd : std::initializer_list<Win::CWnd*>{
             &m_comboGroups, &m_listVars, &m_comboFore, &m_comboBack, &m_btnBold, &m_btnItalic,
             &m_btnUnderline, &m_comboSchemes, &m_btnSaveAs, &m_btnDelete})
        if (pWnd->IsWindow())
            aOut.push_back(pWnd);

    m_comboGroups.ResetContent();
    m_comboSchemes.ResetContent();
    for (const SColorGroup& group : m_aGroups)
        m_comboGroups.AddString(group.m_sCaption);
    if (m_comboGroups.GetCount() > 0)
        m_comboGroups.SetCurSel(0);

    CCSManager* pSchemes = m_pSettings->GetSchemeManager();
    for (const CColorScheme* pScheme : pSchemes->GetSchemes())
        m_comboSchemes.AddString(pScheme->GetName());
    const int nCurrent = m_comboSchemes.FindStringExact(0, pSchemes->GetCurrentSchemeName());
    m_comboSchemes.SetCurSel(nCurrent >= 0 ? nCurrent : 0);
    EnableDelete();

    m_nStyle = 0;
    FillVariables();
    ShowEditedColors();
    try
    {
        m_preview.BuildFont();
    }
    catch (const QM::Base::CWorkError& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                L"Colour preview without the editor font: " + e.GetMessage());
    }
    const SColorGroup* pGroup = GroupOfCaption(SelectedText(m_comboGroups));
    m_preview.SetGroup(pGroup ? pGroup->m_sName : std::wstring());
    m_bReady = true;
    UpdateStyleChecks();
}

void CColorTab::DestroyControls()
{
    DestroyPageControls(m_vControls);
}

void CColorTab::EnableDelete()
{
    if (m_btnDelete.IsWindow())
        m_btnDelete.EnableWindow(m_pSettings->GetSchemeManager()->GetSchemes().size() >= 2 &&
                                 CCSManager::IsDeletable(SelectedText(m_comboSchemes)));
}

void CColorTab::ShowEditedColors()
{
    if (m_comboFore.IsWindow())
        m_comboFore.ShowEdited();
    if (m_comboBack.IsWindow())
        m_comboBack.ShowEdited();
}

void CColorTab::FillVariables()
{
    if (!m_listVars.IsWindow())
        return;
    m_listVars.ResetContent();
    if (const SColorGroup* pGroup = GroupOfCaption(SelectedText(m_comboGroups)))
        for (IPreferenceVariable* pVariable : pGroup->m_aVariables)
        {
            const std::wstring sName = pVariable->GetName();
            const std::size_t nColon = sName.find(L':');
            const int nIndex =
                m_listVars.AddString(nColon == std::wstring::npos ? sName : sName.substr(nColon + 1));
            m_listVars.SetItemData(nIndex, Win::UINT_PTR(pVariable));
        }
    if (m_listVars.GetCount() > 0)
        m_listVars.SetCurSel(0);
    ItemChanged();
}

void CColorTab::ItemChanged()
{
    IPreferenceVariable* pVariable = GetChosenVariable();
    if (!pVariable)
        return;
    // What the lists show goes into the variable they showed before they move on.
    if (m_bReady)
    {
        m_comboFore.StoreEdit();
        m_comboBack.StoreEdit();
    }
    const int nChannels = pVariable->GetUserData();
    const bool bFore = (nChannels & 2) != 0;
    const bool bBack = (nChannels & 1) != 0;
    if (bFore)
        m_comboFore.SetVariable(pVariable, CPFColorCombo::kForeground);
    if (bBack)
        m_comboBack.SetVariable(pVariable, CPFColorCombo::kBackground);
    Show(m_comboFore, bFore);
    Show(m_staticFore, bFore);
    Show(m_comboBack, bBack);
    Show(m_staticBack, bBack);
    UpdateStyleChecks();
}

void CColorTab::UpdateStyleChecks()
{
    IPreferenceVariable* pVariable = GetChosenVariable();
    IPreferenceVariable* pStyle =
        pVariable ? m_pManager->GetVariable(pVariable->GetName() + L"_fnt") : nullptr;
    CSaveAsButton* aButtons[] = {&m_btnBold, &m_btnItalic, &m_btnUnderline};
    if (pStyle)
    {
        m_nStyle = pStyle->GetInt(true, false);
        if (!m_bReady)
            return;
        for (int i = 0; i < 3; ++i)
            if (aButtons[i]->IsWindow())
            {
                aButtons[i]->EnableWindow(true);
                aButtons[i]->SetCheck((m_nStyle & (1 << i)) ? Win::BST_CHECKED : Win::BST_UNCHECKED);
            }
    }
    else if (m_bReady)
        for (CSaveAsButton* pButton : aButtons)
            if (pButton->IsWindow())
                pButton->EnableWindow(false);
}

void CColorTab::ToggleStyle(int nBit)
{
    m_nStyle ^= nBit;
    ApplyStyle();
}

void CColorTab::ApplyStyle()
{
    IPreferenceVariable* pVariable = GetChosenVariable();
    if (IPreferenceVariable* pStyle =
            pVariable ? m_pManager->GetVariable(pVariable->GetName() + L"_fnt") : nullptr)
        pStyle->SetInt(m_nStyle, false, true);
    m_preview.Redraw();
}

// --- The user's actions -----------------------------------------------------------------------

void CColorTab::OnItemSelected()
{
    ItemChanged();
    ShowEditedColors();
}

void CColorTab::OnPreviewPick(IPreferenceVariable* pVariable)
{
    if (!m_listVars.IsWindow())
        return;
    m_listVars.SetFocus();
    for (int i = 0; i < m_listVars.GetCount(); ++i)
        if (reinterpret_cast<IPreferenceVariable*>(m_listVars.GetItemData(i)) == pVariable)
        {
            m_listVars.SetCurSel(i);
            break;
        }
    ItemChanged();
    ShowEditedColors();
}

void CColorTab::OnGroupSelected()
{
    if (!m_bReady)
        return;
    FillVariables();
    ShowEditedColors();
    m_bReady = false;
    const SColorGroup* pGroup = GroupOfCaption(SelectedText(m_comboGroups));
    GetPreview().SetGroup(pGroup ? pGroup->m_sName : std::wstring());
    m_bReady = true;
    UpdateStyleChecks();
}

void CColorTab::OnSchemeSelected()
{
    CCSManager* pSchemes = m_pSettings->GetSchemeManager();
    pSchemes->ApplyScheme(SelectedText(m_comboSchemes));
    EnableDelete();
    ShowSchemeValues();
}

void CColorTab::ShowSchemeValues()
{
    // The lists take the scheme's values without writing their old choices over them.
    m_bReady = false;
    ItemChanged();
    ShowEditedColors();
    m_bReady = true;
    m_preview.Redraw();
}

void CColorTab::SelectCurrentScheme()
{
    const int nIndex =
        m_comboSchemes.FindStringExact(0, m_pSettings->GetSchemeManager()->GetCurrentSchemeName());
    if (nIndex >= 0)
        m_comboSchemes.SetCurSel(nIndex);
}

void CColorTab::OnSaveAs()
{
    CCSManager* pSchemes = m_pSettings->GetSchemeManager();
    if (!pSchemes->IsStarted())
        return;
    CNewSchemeDlg dialog(m_comboSchemes.IsWindow() ? m_comboSchemes.GetTopLevelParent() : nullptr);
    if (dialog.DoModal() != Win::IDOK)
        return;
    const bool bCreated = pSchemes->SaveScheme(dialog.GetName());
    pSchemes->ApplyScheme(dialog.GetName());
    if (bCreated)
        m_comboSchemes.InsertString(0, pSchemes->GetCurrentSchemeName());
    SelectCurrentScheme();
    EnableDelete();
}

void CColorTab::OnDelete()
{
    CCSManager* pSchemes = m_pSettings->GetSchemeManager();
    if (!pSchemes->IsStarted() || !CCSManager::IsDeletable(SelectedText(m_comboSchemes)))
        return;
    if (Win::MessageBox(m_comboSchemes.IsWindow() ? m_comboSchemes.GetTopLevelParent() : nullptr,
                        CPolyglot::LoadStr(L"Are you sure you want to delete the selected scheme?"), L"",
                        Win::MB_YESNO) != Win::IDYES)
        return;
    pSchemes->DeleteScheme(pSchemes->GetCurrentSchemeName());
    m_comboSchemes.DeleteString(m_comboSchemes.GetCurSel());
    // The default scheme is in force now: the list says so, so that Apply saves into it and not
    // into whichever scheme happens to come first.
    m_comboSchemes.SetCurSel(0);
    SelectCurrentScheme();
    EnableDelete();
    ShowSchemeValues();
}

// --- The dialog's buttons ---------------------------------------------------------------------

void CColorTab::SetDefaults()
{
    const SSchemeContent* pContent =
        m_pSettings->GetSchemeManager()->FindBuiltIn(SelectedText(m_comboSchemes));
    for (const SColorGroup& group : m_aGroups)
        for (IPreferenceVariable* pVariable : group.m_aVariables)
        {
            const auto it =
                pContent ? pContent->m_values.find(pVariable->GetName()) : SchemeValues::const_iterator();
            if (pContent && it != pContent->m_values.end())
                pVariable->FromRegString(it->second, true);
            else
                pVariable->EditDefault();
        }
    ShowEditedColors();
    m_preview.Redraw();
}

void CColorTab::CancelCustomControls()
{
    // The style check boxes edit the style variables too: their edits go as well.
    for (const SColorGroup& group : m_aGroups)
        for (IPreferenceVariable* pVariable : group.m_aVariables)
        {
            pVariable->DiscardEdit();
            if (IPreferenceVariable* pStyle = m_pManager->GetVariable(pVariable->GetName() + L"_fnt"))
                pStyle->DiscardEdit();
        }
}

void CColorTab::ApplyCustomControls()
{
    CCSManager* pSchemes = m_pSettings->GetSchemeManager();
    const std::wstring sName = SelectedText(m_comboSchemes);
    if (!pSchemes->IsStarted() || m_comboSchemes.GetCurSel() < 0)
        return;
    // A scheme file is written only for what the user changed: choosing, deleting or merely
    // looking at schemes rewrites none.
    if (!pSchemes->HasChangedSinceApplied())
        return;
    pSchemes->SaveScheme(sName);
    pSchemes->ApplyScheme(sName);
}

} // namespace QM::SDK
