#include "Synx/Components/Cf/CFSettingsTab.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IPropertyPage.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SyntaxParser/ISemanticCodeFormater.h"
#include "Kit/MDIFrameWnd.h"
#include "Lib/helpers/PathHelpers.h"
#include "Lib/xml/XmlParser.h"
#include "Logger/Logger.h"
#include "Polyglot/Polyglot.h"
#include "Synx/Components/Cf/CFOptionTable.h"
#include "Synx/Components/Cf/CFOptions.h"
#include "Win/CharType.h"
#include "Win/Gui/DialogUnits.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Gui/Reflect.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <initializer_list>

namespace QM::SyntaxParser
{

using QM::Polyglot::CPolyglot;
using QM::SDK::IPreferenceVariable;

namespace
{

// The settings-store key whose unnamed value names the standard in use.
constexpr const wchar_t* kStandardKey = L"cfstandard";

constexpr Win::DWORD kListStyle = Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_VSCROLL | Win::WS_HSCROLL |
                                  Win::WS_TABSTOP | Win::CBS_SORT | Win::CBS_DROPDOWNLIST;
constexpr Win::DWORD kButtonStyle = Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_TABSTOP | Win::BS_PUSHBUTTON;

} // namespace

// --- The page's controls ---------------------------------------------------------------------

Win::LRESULT CTypesCombo::WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (message == Win::OCM_COMMAND && Win::HIWORD(wParam) == Win::CBN_SELCHANGE)
    {
        m_sigSelChanged();
        return 1;
    }
    return Win::CComboBox::WindowProc(message, wParam, lParam);
}

std::wstring CTypesCombo::GetSelectedText() const
{
    const int nSel = IsWindow() ? GetCurSel() : -1;
    return nSel < 0 ? std::wstring() : GetLBText(nSel);
}

Win::LRESULT CSaveDeleteStandardButton::WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (message == Win::OCM_COMMAND && Win::HIWORD(wParam) == Win::BN_CLICKED)
    {
        m_sigClicked();
        return 1;
    }
    return Win::CButton::WindowProc(message, wParam, lParam);
}

// --- CSaveCFStandardDlg -----------------------------------------------------------------------

CSaveCFStandardDlg::CSaveCFStandardDlg(Win::CWnd* pParent, std::vector<std::wstring> aExistingNames)
    : Win::CDialog(L"Save", Win::DluToPixelsX(186), Win::DluToPixelsY(55), pParent),
      m_aExistingNames(std::move(aExistingNames))
{
}

const std::wstring& CSaveCFStandardDlg::IllegalCharacters()
{
    static const std::wstring s = L"+-*/~`!@#$%^&()=|\\[]{}:;\"'<,>.? \t\n\r";
    return s;
}

bool CSaveCFStandardDlg::OnInitDialog()
{
    // As wide as the edit below it: the translations of the label are longer than the English.
    const Win::RECT rcLabel = Win::DluToPixelsRect(7, 7, 172, 8);
    const Win::RECT rcEdit = Win::DluToPixelsRect(7, 16, 172, 14);
    AddStatic(CPolyglot::LoadStr(L"Please, enter new standard name:"), rcLabel, Win::SS_LEFT, IDC_LABEL);
    Win::CEdit* pEdit = AddEdit(IDC_NAME, rcEdit, Win::ES_AUTOHSCROLL);
    AddButton(Win::IDOK, CPolyglot::LoadStr(L"&OK"), Win::DluToPixelsRect(7, 34, 50, 14), Win::BS_DEFPUSHBUTTON);
    AddButton(Win::IDCANCEL, CPolyglot::LoadStr(L"&Cancel"), Win::DluToPixelsRect(129, 34, 50, 14));
    if (pEdit)
        pEdit->SetFocus();
    return true;
}

void CSaveCFStandardDlg::OnOK()
{
    const std::wstring sName = GetDlgItemText(IDC_NAME);
    if (sName.find_first_of(IllegalCharacters()) != std::wstring::npos)
    {
        Win::MessageBox(this, L"Illegal standard name!", L"", Win::MB_OK);
        return;
    }
    const std::wstring sFolded = Win::FoldCase(sName);
    for (const std::wstring& sExisting : m_aExistingNames)
        if (Win::FoldCase(sExisting) == sFolded)
        {
            Win::MessageBox(this, L"This standard already exists!\r\nPlease, enter new standard name", L"",
                            Win::MB_OK);
            return;
        }
    m_sName = sName;
    EndDialog(Win::IDOK);
}

// --- CCFSettingsTab ---------------------------------------------------------------------------

CCFSettingsTab::CCFSettingsTab(QM::SDK::IApplication* pApp, ISemanticCodeFormater* pFormatter,
                               CCFOptions* pOptions)
    : m_pApp(pApp), m_preview(pApp), m_pFormatter(pFormatter), m_pOptions(pOptions)
{
    QM_CHECK_ALIVE(pApp);
    m_standards.Init(pApp);
    RegisterOptions();
    m_comboStandards.m_sigSelChanged.connect(boost::bind(&CCFSettingsTab::OnStandardSelected, this));
    m_btnSaveAs.m_sigClicked.connect(boost::bind(&CCFSettingsTab::OnSaveAs, this));
    m_btnDelete.m_sigClicked.connect(boost::bind(&CCFSettingsTab::OnDelete, this));
    m_comboLanguages.m_sigSelChanged.connect(boost::bind(&CCFSettingsTab::OnLanguageSelected, this));
}

CCFSettingsTab::~CCFSettingsTab()
{
    DestroyControls();
}

void CCFSettingsTab::RegisterOptions()
{
    QM::SDK::IASManager* pManager = m_pApp->GetASManager();
    QM_CHECK(pManager != nullptr);
    for (const SCFOption& option : g_aCFOptions)
    {
        IPreferenceVariable* pVariable = pManager->RegisterVariable(option.m_szKey);
        QM_CHECK(pVariable != nullptr);
        pVariable->GetPropInfo()->SetName(option.m_szCaption);
        if (!option.m_bNumber)
            pVariable->GetViewInfo()->SetKind(QM::SDK::PrefViewCheckBox);
        // A value read from the settings store stays; otherwise the default becomes the value.
        pVariable->SetInt(option.m_nDefault, true, false);
        if (!option.m_bNumber)
            pVariable->GetPropInfo()->SetCheckBox();
        pVariable->m_sigChanged.connect(boost::bind(&CCFSettingsTab::RefreshPreview, this));
        pVariable->m_sigEditChanged.connect(boost::bind(&CCFSettingsTab::RefreshPreview, this));
        m_variables[option.m_szKey] = pVariable;
        m_optionGroups[option.m_szLanguage].emplace(option.m_szGroup, pVariable);
    }
}

std::map<std::wstring, std::wstring>& CCFSettingsTab::GetPreviewSamples()
{
    if (!m_bSamplesRead)
    {
        m_bSamplesRead = true;
        ReadPreviewSamples();
    }
    return m_samples;
}

void CCFSettingsTab::ReadPreviewSamples()
{
    // A missing or broken list leaves the samples read so far (none): the preview stays blank.
    try
    {
        QM::XML::CXmlParser parser;
        parser.LoadFile(m_standards.GetShippedFolder() + L"preview.xml");
        std::vector<std::vector<std::wstring>> aCodes;
        parser.GetNodeFields(aCodes, L"/root/code", {L"@name", L"."});
        // A later sample of the same name replaces the earlier one.
        for (const std::vector<std::wstring>& code : aCodes)
            m_samples[code[0]] = code[1];
    }
    catch (const QM::Base::CException& e)
    {
        QM::Log::CExceptionWriter(__FILE__, __LINE__, "Format preview samples: " + Win::ToUtf8(e.GetMessage()));
    }
}

IPreferenceVariable* CCFSettingsTab::GetVariable(const std::wstring& sKey) const
{
    const auto it = m_variables.find(sKey);
    return it == m_variables.end() ? nullptr : it->second;
}

std::wstring CCFSettingsTab::GetName() const
{
    return CPolyglot::LoadStr(L"Code format/Settings");
}

Win::CWnd* CCFSettingsTab::MainWindow() const
{
    try
    {
        QM::SDK::IMainFrame* pFrame = m_pApp->GetMainFrame();
        return QM::Base::IsAlive(pFrame) ? pFrame->GetFrameWnd() : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        // A host without a main frame: the dialog stands on its own.
        return nullptr;
    }
}

// --- Controls ---------------------------------------------------------------------------------

void CCFSettingsTab::CreateControls(Win::CWnd* pParent, std::vector<Win::CWnd*>&)
{
    QM_CHECK(pParent != nullptr);
    if (!m_bFontCreated)
        m_bFontCreated = m_fontPage.CreatePointFont(90, L"MS Shell Dlg");

    m_comboStandards.Create(kListStyle, Win::RECT{10, 20, 210, 200}, pParent, 0);
    for (const std::wstring& sName : m_standards.GetStandardNames())
        m_comboStandards.AddString(sName);
    QM::SDK::IQMRegistryManager* pStore = m_pApp->GetRegistryManager();
    const std::wstring sCurrent = pStore ? pStore->ReadString(kStandardKey, L"") : std::wstring();
    int nSelect = 0;
    if (!sCurrent.empty())
        nSelect = std::max(0, m_comboStandards.FindStringExact(-1, sCurrent));
    m_comboStandards.SetCurSel(nSelect);

    m_btnSaveAs.Create(CPolyglot::LoadStr(L"Save As..."), kButtonStyle, Win::RECT{10, 45, 105, 65}, pParent, 0);
    m_btnDelete.Create(CPolyglot::LoadStr(L"Delete"), kButtonStyle, Win::RECT{115, 45, 210, 65}, pParent, 0);

    m_comboLanguages.Create(kListStyle, Win::RECT{220, 20, 420, 200}, pParent, 0);
    for (const wchar_t* szLanguage : {L"Common", L"PHP", L"HTML", L"CSS", L"JavaScript"})
        m_comboLanguages.AddString(szLanguage);
    m_comboLanguages.SetCurSel(0);

    QM::SDK::IASManager* pManager = m_pApp->GetASManager();
    m_pPropertyList = pManager->CreatePropertyList(this, Win::RECT{10, 70, 420, 185});
    if (m_pPropertyList)
    {
        m_gridCreated = m_pPropertyList->GetCreatedSignal().connect(
            [this] { FillGrid(m_comboLanguages.GetSelectedText()); });
        // Mode 1: the rows edit the variables' edited copies.
        m_pPropertyPage = m_pPropertyList->GetGrid()->CreatePage(L"Settings", 1);
        m_pPropertyList->GetCustomControl()->Create(pParent, 0);
    }

    m_preview.Create(pParent, 0, Win::RECT{10, 190, 420, 500},
                     Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_VSCROLL | Win::WS_HSCROLL);

    if (m_bFontCreated)
        for (Win::CWnd* pWnd : std::initializer_list<Win::CWnd*>{&m_comboStandards, &m_comboLanguages,
                                                                 &m_btnSaveAs, &m_btnDelete})
            if (pWnd->IsWindow())
                pWnd->SendMessage(Win::WM_SETFONT, Win::WPARAM(m_fontPage.GetSafeHandle()), 1);

    OnStandardSelected();
    OnLanguageSelected();
}

void CCFSettingsTab::DestroyControls()
{
    m_gridCreated.disconnect();
    if (m_pPropertyPage)
    {
        m_pPropertyPage->Clear();
        m_pPropertyPage->Release();
        m_pPropertyPage = nullptr;
    }
    if (m_pPropertyList)
    {
        m_pPropertyList->GetGrid()->Destroy();
        m_pPropertyList = nullptr;
    }
}

void CCFSettingsTab::FillGrid(const std::wstring& sLanguage)
{
    const auto itLanguage = m_optionGroups.find(sLanguage);
    if (itLanguage == m_optionGroups.end() || !m_pPropertyList || !m_pPropertyPage)
        return;
    QM::SDK::IDlgPropertyCtrl* pGrid = m_pPropertyList->GetGrid();
    m_pPropertyPage->Clear();
    pGrid->Clear();
    for (const auto& [sGroup, pVariable] : itLanguage->second)
        m_pPropertyPage->AddVariable(pVariable, sGroup);
    pGrid->SetPage(m_pPropertyPage);
}

// --- The user's actions -----------------------------------------------------------------------

void CCFSettingsTab::OnStandardSelected()
{
    ApplyValues(m_standards.FindStandard(m_comboStandards.GetSelectedText()));
    FillGrid(m_comboLanguages.GetSelectedText());
    RefreshPreview();
}

void CCFSettingsTab::OnLanguageSelected()
{
    FillGrid(m_comboLanguages.GetSelectedText());
    RefreshPreview();
}

void CCFSettingsTab::ApplyValues(const CFValues& values)
{
    m_bApplying = true;
    for (const auto& [sLanguage, groups] : m_optionGroups)
        for (const auto& [sGroup, pVariable] : groups)
        {
            const auto it = values.find(pVariable->GetName());
            if (it != values.end())
                pVariable->SetInt(WideToInt(it->second), false, false);
        }
    m_bApplying = false;
}

CFValues CCFSettingsTab::CollectValues(bool bEdited) const
{
    CFValues values;
    for (const auto& [sKey, pVariable] : m_variables)
        values[pVariable->GetName()] = std::to_wstring(pVariable->GetInt(bEdited, false));
    return values;
}

void CCFSettingsTab::RefreshPreview()
{
    // Applying a standard sets every option in turn: the preview follows once, afterwards. Without
    // its window (the page not shown) there is nothing to draw.
    if (m_bApplying || !m_preview.IsWindow())
        return;
    const std::wstring sLanguage = m_comboLanguages.GetSelectedText();
    int nLanguage = kFormatPhp;
    if (sLanguage == L"HTML")
        nLanguage = kFormatHtml;
    else if (sLanguage == L"JavaScript")
        nLanguage = kFormatJs;
    else if (sLanguage == L"CSS")
        nLanguage = kFormatCss;
    const std::map<std::wstring, std::wstring>& samples = GetPreviewSamples();
    const auto it = samples.find(sLanguage);
    if (it == samples.end())
        return;
    std::wstring sSample;
    sSample.reserve(it->second.size());
    for (std::size_t i = 0; i < it->second.size(); ++i)
        if (!(it->second[i] == L'\r' && i + 1 < it->second.size() && it->second[i + 1] == L'\n'))
            sSample += it->second[i];

    std::wstring sFormatted = sSample;
    if (m_pFormatter && m_pOptions)
    {
        // The formatter reads the edited values for this one call only, whatever it throws.
        struct SUseEdited
        {
            CCFOptions* pOptions;
            explicit SUseEdited(CCFOptions* p) : pOptions(p) { pOptions->SetUseEdited(true); }
            ~SUseEdited() { pOptions->SetUseEdited(false); }
        } useEdited(m_pOptions);
        sFormatted = m_pFormatter->FormatText(sSample, nLanguage, 0);
    }
    // The current tab size, not the edited one: a changed size shows in the drawing once it is
    // applied, while the formatted text already follows it.
    m_preview.SetText(sFormatted, nLanguage, m_pOptions ? m_pOptions->GetTabSize() : 4);
}

void CCFSettingsTab::OnSaveAs()
{
    CSaveCFStandardDlg dialog(MainWindow(), m_standards.GetStandardNames());
    if (dialog.DoModal() != Win::IDOK)
        return;
    m_standards.SaveStandard(dialog.GetName(), CollectValues(true));
    if (m_comboStandards.IsWindow())
    {
        const int nIndex = m_comboStandards.AddString(dialog.GetName());
        m_comboStandards.SetCurSel(nIndex);
    }
}

void CCFSettingsTab::OnDelete()
{
    if (Win::MessageBox(MainWindow(), L"Are you sure you want to delete the selected standards?", L"",
                        Win::MB_YESNO) != Win::IDYES)
        return;
    const std::wstring sName = m_comboStandards.GetSelectedText();
    m_standards.DeleteStandard(sName);
    if (!m_comboStandards.IsWindow())
        return;
    // The list's own search ignores letter case: only the entry of exactly this name goes.
    for (int i = 0; i < m_comboStandards.GetCount(); ++i)
        if (m_comboStandards.GetLBText(i) == sName)
        {
            m_comboStandards.DeleteString(i);
            break;
        }
    m_comboStandards.SetCurSel(0);
}

// --- The dialog's buttons ---------------------------------------------------------------------

void CCFSettingsTab::SetDefaults()
{
    const CFValues values = m_standards.FindBuiltInStandard(m_comboStandards.GetSelectedText());
    if (!values.empty())
        ApplyValues(values);
}

void CCFSettingsTab::CancelCustomControls()
{
    for (const auto& [sKey, pVariable] : m_variables)
        pVariable->DiscardEdit();
}

void CCFSettingsTab::ApplyCustomControls()
{
    RefreshPreview();
    const std::wstring sName = m_comboStandards.GetSelectedText();
    m_standards.SaveStandard(sName, CollectValues(true));
    if (QM::SDK::IQMRegistryManager* pStore = m_pApp->GetRegistryManager())
        pStore->WriteString(kStandardKey, L"", sName);
}

} // namespace QM::SyntaxParser
