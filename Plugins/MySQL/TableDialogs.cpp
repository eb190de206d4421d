#include "Plugins/MySQL/TableDialogs.h"

#include "Lib/helpers/LeadingNumber.h"
#include "Plugins/MySQL/Components/MySQLField.h"
#include "Plugins/MySQL/PluginTexts.h"
#include "Win/Gui/MessageBox.h"

namespace DbDesk
{

CRenameTableDlg::CRenameTableDlg(Win::CWnd* pParent) : Win::CDialog(L"Table Rename", 320, 110, pParent) {}

bool CRenameTableDlg::OnInitDialog()
{
    if (!m_sCaption.empty())
        SetWindowText(m_sCaption);
    AddStatic(m_sLabel.empty() ? std::wstring(L"&New Table Name") : m_sLabel, Win::RECT{12, 15, 120, 33}, Win::SS_LEFT,
              kLabel);
    AddEdit(kName, Win::RECT{126, 12, 308, 36}, Win::ES_AUTOHSCROLL, m_sName);
    AddButton(Win::IDOK, L"&OK", Win::RECT{136, 68, 218, 96}, Win::BS_DEFPUSHBUTTON);
    AddButton(Win::IDCANCEL, L"&Cancel", Win::RECT{226, 68, 308, 96});
    if (Win::CEdit* pEdit = GetControl<Win::CEdit>(kName))
    {
        pEdit->SetFocus();
        pEdit->SetSel(0, -1);
    }
    return true;
}

void CRenameTableDlg::OnOK()
{
    m_sName = GetDlgItemText(kName);
    EndDialog(Win::IDOK);
}

CSQLFieldEditDlg::CSQLFieldEditDlg(Win::CWnd* pParent) : Win::CDialog(L"Add new a Field", 460, 430, pParent) {}

bool CSQLFieldEditDlg::IsValidNumber(const std::wstring& sText)
{
    if (sText.empty() || sText[0] == L'.')
        return false;
    for (wchar_t c : sText)
        if ((c < L'0' || c > L'9') && c != L'.')
            return false;
    return true;
}

bool CSQLFieldEditDlg::OnInitDialog()
{
    SetWindowText(m_bAddMode ? L"Add new field" : L"Edit field");
    AddStatic(L"&Field Name:", Win::RECT{12, 15, 110, 33});
    AddEdit(kFieldName, Win::RECT{116, 12, 448, 36});
    AddStatic(L"&Type:", Win::RECT{12, 49, 110, 67});
    Win::CComboBox* pType = AddComboBox(kType, Win::RECT{116, 46, 270, 70}, Win::CBS_DROPDOWN);
    AddButton(kUseDimension, L"Use Dimension", Win::RECT{286, 46, 448, 70}, Win::BS_AUTOCHECKBOX);
    AddStatic(L"&Field Size:", Win::RECT{12, 83, 110, 101});
    AddEdit(kSize, Win::RECT{116, 80, 200, 104});
    AddStatic(L"&Precision:", Win::RECT{212, 83, 300, 101});
    AddEdit(kPrecision, Win::RECT{306, 80, 448, 104});
    AddButton(0, L"Options", Win::RECT{12, 114, 448, 220}, Win::BS_GROUPBOX);
    struct SOption
    {
        Win::UINT nID;
        const wchar_t* pszText;
        Win::RECT rect;
    };
    const SOption aOptions[] = {
        {kNotNull, L"Not Null", {24, 136, 160, 158}},        {kUnsigned, L"Unsigned", {166, 136, 300, 158}},
        {kZerofill, L"Zerofill", {306, 136, 440, 158}},      {kUnique, L"Unique", {24, 162, 160, 184}},
        {kAutoIncrement, L"Autoincrement", {166, 162, 300, 184}}, {kPrimaryKey, L"Primary Key", {306, 162, 440, 184}},
        {kBinary, L"Binary", {24, 188, 160, 210}},
    };
    for (const SOption& option : aOptions)
        AddButton(option.nID, option.pszText, option.rect, Win::BS_AUTOCHECKBOX);
    AddStatic(L"Co&llation:", Win::RECT{12, 233, 110, 251});
    // The list drops down 200 pixels tall.
    Win::CComboBox* pCollation = AddComboBox(kCollation, Win::RECT{116, 230, 448, 254});
    AddStatic(L"Default &Value:", Win::RECT{12, 267, 110, 285});
    AddEdit(kDefault, Win::RECT{116, 264, 448, 324}, Win::ES_MULTILINE | Win::ES_AUTOVSCROLL);
    AddStatic(L"Value&s:", Win::RECT{12, 337, 110, 355});
    AddEdit(kValues, Win::RECT{116, 334, 448, 358});
    AddButton(Win::IDOK, L"&OK", Win::RECT{276, 390, 358, 418}, Win::BS_DEFPUSHBUTTON);
    AddButton(Win::IDCANCEL, L"&Cancel", Win::RECT{366, 390, 448, 418});

    if (pType)
        for (const SSQLFieldType& type : g_aFieldTypes)
            pType->AddString(type.m_sName);
    if (m_bAddMode)
        if (const SSQLFieldType* pFound = FindFieldType(m_sType))
            m_nSize = pFound->m_nDefaultSize;
    if (m_aCollations.empty())
        m_bNoCollations = 1;
    else if (pCollation)
    {
        pCollation->AddString(std::wstring());
        for (const std::wstring& sName : m_aCollations)
            pCollation->AddString(sName);
        // The full Unicode collation where the server has it; the older three-byte one as
        // before; nothing chosen otherwise.
        // A column being edited shows its own collation.
        int nChosen = !m_bAddMode && !m_sCollation.empty() ? pCollation->FindStringExact(-1, m_sCollation) : -1;
        if (nChosen <= 0)
        {
            nChosen = 0;
            for (const wchar_t* psz : {L"utf8mb4_unicode_ci", L"utf8_general_ci"})
                if (const int n = pCollation->FindStringExact(-1, psz); n > 0)
                {
                    nChosen = n;
                    m_sCollation = psz;
                    break;
                }
        }
        pCollation->SetCurSel(nChosen);
    }

    SetDlgItemText(kFieldName, m_sFieldName);
    SetDlgItemText(kType, m_sType);
    SetDlgItemInt(kSize, m_nSize);
    SetDlgItemInt(kPrecision, m_nPrecision);
    SetDlgItemText(kDefault, m_sDefault);
    SetDlgItemText(kValues, m_sValues);
    Check(kUseDimension, m_bUseDimension);
    Check(kNotNull, m_bNotNull);
    Check(kUnsigned, m_bUnsigned);
    Check(kZerofill, m_bZerofill);
    Check(kUnique, m_bUnique);
    Check(kAutoIncrement, m_bAutoIncrement);
    Check(kPrimaryKey, m_bPrimaryKey);
    Check(kBinary, m_bBinary);
    UpdateStates(false);
    if (Win::CWnd* pName = GetDlgItem(kFieldName))
        pName->SetFocus();
    return true;
}

std::wstring CSQLFieldEditDlg::ChosenType() const
{
    return GetDlgItemText(kType);
}

void CSQLFieldEditDlg::Enable(Win::UINT nID, bool bEnable)
{
    if (Win::CWnd* p = GetDlgItem(nID))
        p->EnableWindow(bEnable);
}

bool CSQLFieldEditDlg::IsEnabled(Win::UINT nID) const
{
    const Win::CWnd* p = GetDlgItem(nID);
    return p && p->IsWindowEnabled();
}

void CSQLFieldEditDlg::UpdateStates(bool bReset)
{
    if (const SSQLFieldType* pType = FindFieldType(ChosenType()))
    {
        if (bReset)
        {
            SetDlgItemInt(kSize, pType->m_nDefaultSize);
            SetDlgItemInt(kPrecision, pType->m_nDefaultPrecision);
        }
        const bool bDimension = pType->m_bHasSize || pType->m_bHasPrecision;
        if (Checked(kUseDimension))
        {
            Enable(kSize, pType->m_bHasSize != 0);
            Enable(kPrecision, pType->m_bHasPrecision != 0);
        }
        else
        {
            Enable(kSize, false);
            Enable(kPrecision, false);
        }
        Enable(kUseDimension, bDimension);
        Enable(kUnsigned, pType->m_bNumericOptions != 0);
        Enable(kZerofill, pType->m_bNumericOptions != 0);
        if (m_bAutoIncrementAllowed)
            Enable(kAutoIncrement, pType->m_bNumericOptions != 0);
        else
        {
            Enable(kAutoIncrement, false);
            Check(kAutoIncrement, 0);
        }
        Enable(kBinary, pType->m_bBinaryOption != 0);
        Enable(kValues, pType->m_bHasValues != 0);
        Enable(kPrimaryKey, m_bPrimaryKeyAllowed && pType->m_bKeyOptions);
        Enable(kUnique, pType->m_bKeyOptions != 0);
    }
    if (!m_bTableIsNew && Checked(kPrimaryKey))
        Enable(kUnique, false);
    // These two end as this says, whatever the type.
    if (Checked(kAutoIncrement))
    {
        Enable(kUnique, false);
        Enable(kPrimaryKey, false);
    }
    else
    {
        Enable(kPrimaryKey, true);
        Enable(kUnique, !Checked(kPrimaryKey));
    }
    if (m_bNoCollations)
        Enable(kCollation, false);
}

bool CSQLFieldEditDlg::OnCommand(Win::WPARAM wParam, Win::LPARAM lParam)
{
    const Win::UINT nID = Win::LOWORD(wParam), nCode = Win::HIWORD(wParam);
    if (nID == kType && (nCode == Win::CBN_SELCHANGE || nCode == Win::CBN_EDITCHANGE))
    {
        // A selection has not reached the box's text yet when it is told.
        if (nCode == Win::CBN_SELCHANGE)
            if (auto* pType = GetControl<Win::CComboBox>(kType); pType && pType->GetCurSel() >= 0)
                SetDlgItemText(kType, pType->GetLBText(pType->GetCurSel()));
        UpdateStates(true);
        return true;
    }
    if (nCode == Win::BN_CLICKED && (nID == kUseDimension || nID == kPrimaryKey || nID == kAutoIncrement))
    {
        if (nID == kAutoIncrement && Checked(kAutoIncrement))
        {
            Check(kPrimaryKey, 1);
            Check(kUnique, 1);
        }
        UpdateStates(true);
        return true;
    }
    return Win::CDialog::OnCommand(wParam, lParam);
}

void CSQLFieldEditDlg::OnOK()
{
    for (Win::UINT nID : {kSize, kPrecision})
        if (IsEnabled(nID) && !IsValidNumber(GetDlgItemText(nID)))
        {
            Win::MessageBox(this, Tr("Invalid value!"), std::wstring(), Win::MB_OK | Win::MB_ICONERROR);
            if (Win::CWnd* p = GetDlgItem(nID))
                p->SetFocus();
            return;
        }
    m_sFieldName = GetDlgItemText(kFieldName);
    m_sType = ChosenType();
    m_nSize = QM::Helpers::LeadingInt(GetDlgItemText(kSize));
    m_nPrecision = QM::Helpers::LeadingInt(GetDlgItemText(kPrecision));
    m_sDefault = GetDlgItemText(kDefault);
    m_sValues = GetDlgItemText(kValues);
    m_bUseDimension = Checked(kUseDimension);
    m_bNotNull = Checked(kNotNull);
    m_bUnsigned = Checked(kUnsigned);
    m_bZerofill = Checked(kZerofill);
    m_bUnique = Checked(kUnique);
    m_bAutoIncrement = Checked(kAutoIncrement);
    m_bPrimaryKey = Checked(kPrimaryKey);
    m_bBinary = Checked(kBinary);
    if (!m_bNoCollations)
        if (auto* pCollation = GetControl<Win::CComboBox>(kCollation); pCollation && pCollation->GetCurSel() >= 0)
            m_sCollation = pCollation->GetLBText(pCollation->GetCurSel());
    EndDialog(Win::IDOK);
}

} // namespace DbDesk
