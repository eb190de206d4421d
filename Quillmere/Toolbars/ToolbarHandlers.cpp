#include "Quillmere/Toolbars/ToolbarHandlers.h"

#include "Win/Gui/Dialog.h"

using namespace Win;

// ---- Edit box ----------------------------------------------------------------------------------

void CBCGEditHandler::SetText(std::wstring sText, BOOL bSelectAll)
{
    if (m_pButton)
        m_pButton->SetContents(sText, bSelectAll != 0);
}

std::wstring CBCGEditHandler::GetText()
{
    return m_pButton ? m_pButton->GetContents() : std::wstring();
}

BOOL CBCGEditHandler::HasFocus()
{
    return m_pButton && m_pButton->HasFocus();
}

void CBCGEditHandler::SetFocus()
{
    if (m_pButton)
        m_pButton->SetFocus();
}

void CBCGEditHandler::SetAlert(BOOL bAlert)
{
    if (m_pButton)
        m_pButton->SetBackgroundColor(bAlert ? RGB(255, 0, 0) : CLR_NONE);
}

// ---- Combo box ---------------------------------------------------------------------------------

void CBCGComboBoxHandler::OnControlNotify(UINT nCode)
{
    sigControlNotify(nCode == CBN_DROPDOWN ? QM::IBCG::kComboDropDown : int(nCode));
}

void CBCGComboBoxHandler::SetText(std::wstring sText, BOOL /*bSelectAll*/)
{
    if (m_pButton)
        m_pButton->SetContents(sText);
}

std::wstring CBCGComboBoxHandler::GetText()
{
    return m_pButton ? m_pButton->GetContents() : std::wstring();
}

BOOL CBCGComboBoxHandler::HasFocus()
{
    return m_pButton && m_pButton->HasFocus();
}

void CBCGComboBoxHandler::SetFocus()
{
    if (CComboBox* pCombo = m_pButton ? m_pButton->GetComboBox() : nullptr)
        pCombo->SetFocus();
}

int CBCGComboBoxHandler::AddItem(const wchar_t* pszText, std::uintptr_t nData)
{
    return m_pButton && pszText ? m_pButton->AddItem(pszText, nData) : -1;
}

int CBCGComboBoxHandler::FindItem(const wchar_t* pszText)
{
    return m_pButton && pszText ? m_pButton->FindItem(pszText) : -1;
}

int CBCGComboBoxHandler::InsertItem(int nIndex, const wchar_t* pszText, std::uintptr_t nData)
{
    return m_pButton && pszText ? m_pButton->InsertItem(nIndex, pszText, nData) : -1;
}

BOOL CBCGComboBoxHandler::SelectItem(const wchar_t* pszText)
{
    return m_pButton && pszText && m_pButton->SelectItem(m_pButton->FindItem(pszText));
}

void CBCGComboBoxHandler::ClearItems()
{
    if (m_pButton)
        m_pButton->RemoveAllItems();
}

void CBCGComboBoxHandler::SetNoToolTip(BOOL bNoToolTip)
{
    if (m_pButton)
        m_pButton->SetNoToolTip(bNoToolTip != 0);
}

BOOL CBCGComboBoxHandler::IsTextClipped()
{
    return m_pButton && m_pButton->IsTextClipped();
}

void CBCGComboBoxHandler::NotifySelection()
{
    if (m_pButton)
        m_pButton->NotifySelection();
}

BOOL CBCGComboBoxHandler::EditHasFocus()
{
    return m_pButton && m_pButton->EditHasFocus();
}

// ---- Static text -------------------------------------------------------------------------------

CBCGStaticHandler::~CBCGStaticHandler()
{
    if (m_pButton)
        m_pButton->SetHandler(nullptr);
}

void CBCGStaticHandler::SetText(std::wstring sText)
{
    if (m_pButton)
        m_pButton->SetText(sText);
}
