#include "Quillmere/PrefControls/PrefProps.h"

#include "Interface/SDK/IPreferenceVariable.h"
#include "Lib/helpers/PathHelpers.h"
#include "Polyglot/Polyglot.h"
#include "Quillmere/PrefControls/PageControls.h"
#include "Win/Gui/Clipboard.h"
#include "Win/Gui/FileDialog.h"
#include "Win/Gui/MessageBox.h"

#include <boost/bind/bind.hpp>

#include <algorithm>

namespace QM::SDK
{

using namespace boost::placeholders;

std::wstring BrowsedFolderText(const std::wstring& sCurrent, const std::wstring& sFolder, int nBrowseMode)
{
    if (nBrowseMode == 0)
        return sFolder;
    std::wstring sText = sCurrent;
    if (!sText.empty() && sText.back() != L';')
        sText += L';';
    return sText + sFolder + L';';
}

std::wstring BrowseStartFolder(std::wstring sEdited)
{
    while (!sEdited.empty() && sEdited.back() == L';')
        sEdited.pop_back();
    if (const std::size_t nLast = sEdited.rfind(L';'); nLast != std::wstring::npos)
        sEdited.erase(0, nLast + 1);
    if (sEdited.size() > 1 && (sEdited.back() == L'\\' || sEdited.back() == L'/'))
        sEdited.pop_back();
    return sEdited;
}

// --- CPrefProp --------------------------------------------------------------

CPrefProp::CPrefProp(IPreferenceVariable* pVariable, Win::CWnd* pGrid, int nMode)
    : m_pVariable(pVariable), m_pGridWnd(pGrid), m_nMode(nMode)
{
    m_pVariable->m_sigChanged.connect(boost::bind(&CPrefProp::RefreshFromVariable, this, _1));
}

std::wstring CPrefProp::GetName() const
{
    return m_pVariable->GetPropInfo()->GetName();
}

std::wstring CPrefProp::GetDescription() const
{
    return m_pVariable->GetPropInfo()->GetDescription();
}

void CPrefProp::Redraw()
{
    if (Kit::CPropertyGrid* pGrid = GetGrid(); pGrid && pGrid->IsWindow())
        pGrid->RefreshRow(this);
}

void CPrefProp::RefreshFromVariable(IPreferenceVariable*)
{
    if (m_pGridWnd != nullptr && !m_pGridWnd->IsWindow())
        return;
    m_sValue = m_pVariable->GetType() == QM_PV_STRING ? m_pVariable->GetString(false, false)
                                                      : std::to_wstring(m_pVariable->GetInt(false, false));
    Redraw();
}

// --- Check box --------------------------------------------------------------

CCheckBoxProp::CCheckBoxProp(IPreferenceVariable* pVariable, Win::CWnd* pGrid, int nMode)
    : CPrefProp(pVariable, pGrid, nMode)
{
    m_sValue = std::to_wstring(m_pVariable->GetInt(false, false));
}

bool CCheckBoxProp::IsChecked() const
{
    return m_pVariable->GetInt(m_nMode != 0, false) != 0;
}

void CCheckBoxProp::OnToggle()
{
    const int nValue = IsChecked() ? 0 : 1;
    if (m_nMode == 0)
    {
        if (m_pVariable->GetInt(false, false) == nValue)
            return;
        m_pVariable->SetInt(nValue, false, false);
    }
    else
        m_pVariable->SetInt(nValue, false, true);
    m_sValue = std::to_wstring(nValue);
    Redraw();
}

// --- Number -----------------------------------------------------------------

CNumberPrefProp::CNumberPrefProp(IPreferenceVariable* pVariable, Win::CWnd* pGrid, int nMode)
    : CPrefProp(pVariable, pGrid, nMode)
{
    m_sValue = std::to_wstring(m_pVariable->GetInt(false, false));
}

void CNumberPrefProp::OnEdited(const std::wstring& sText)
{
    if (const std::wstring sError = CheckNumberText(m_pVariable, sText); !sError.empty())
    {
        Win::MessageBox(m_pGridWnd, sError, QM::Polyglot::CPolyglot::LoadStr(L"Preferences"),
                        Win::MB_OK | Win::MB_ICONEXCLAMATION);
        Redraw();
        return;
    }
    const int nValue = WideToInt(sText);
    m_sValue = std::to_wstring(nValue);
    m_pVariable->SetInt(nValue, false, m_nMode != 0);
    m_pVariable->SetInt(nValue, false, true);
    Redraw();
}

void CNumberPrefProp::RefreshFromVariable(IPreferenceVariable* pVariable)
{
    if (m_sValue != std::to_wstring(m_pVariable->GetInt(false, false)))
        CPrefProp::RefreshFromVariable(pVariable);
}

// --- Text -------------------------------------------------------------------

CTextProp::CTextProp(IPreferenceVariable* pVariable, Win::CWnd* pGrid, int nMode) : CPrefProp(pVariable, pGrid, nMode)
{
    // A text row of a variable that is not a string raises here, before the grid shows it.
    m_sValue = m_pVariable->GetString(false, false);
}

bool CTextProp::CanType() const
{
    IPropInfo* pInfo = m_pVariable->GetPropInfo();
    if (pInfo->IsReadOnly())
        return false;
    return pInfo->GetItems().empty() || pInfo->GetItemsEditable() != 0;
}

std::vector<std::wstring> CTextProp::GetItems() const
{
    return m_pVariable->GetPropInfo()->GetItems();
}

wchar_t CTextProp::GetPasswordChar() const
{
    return m_pVariable->GetPropInfo()->GetPasswordChar();
}

bool CTextProp::HasBrowseButton() const
{
    return m_pVariable->GetPropInfo()->IsBrowse() || m_pVariable->GetViewInfo()->IsBrowseFile();
}

void CTextProp::OnEdited(const std::wstring& sText)
{
    m_sValue = sText;
    m_pVariable->SetString(sText, false, m_nMode != 0);
    if (sText != m_pVariable->GetString(false, false))
        m_pVariable->SetString(sText, false, true);
    Redraw();
}

void CTextProp::OnBrowse()
{
    std::wstring sText;
    IVarViewInfo* pView = m_pVariable->GetViewInfo();
    Win::SFileDialogOptions options;
    options.pOwner = m_pGridWnd;
    if (pView->IsBrowseFile())
    {
        options.sDefaultExt = pView->GetDefaultExtension();
        options.sFilter = pView->GetFilter();
        const auto aPaths = Win::PickOpenFiles(options);
        if (!aPaths || aPaths->empty())
            return;
        sText = aPaths->front();
    }
    else
    {
        options.sInitialFolder = BrowseStartFolder(m_pVariable->GetString(true, false));
        const std::optional<std::wstring> sFolder = Win::PickFolder(options);
        if (!sFolder)
            return;
        sText = BrowsedFolderText(m_pVariable->GetString(false, false), *sFolder,
                                  m_pVariable->GetPropInfo()->GetBrowseMode());
    }
    m_pVariable->SetString(sText, false, false);
    RefreshFromVariable(m_pVariable);
}

bool CTextProp::OnKey(Win::UINT nVk, int nModifiers)
{
    constexpr int kCtrl = 2;
    if (!CanType() && nModifiers == kCtrl && (nVk == L'C' || nVk == Win::VK_INSERT))
    {
        // A masked value stays where it is: a password never goes to the clipboard.
        if (GetPasswordChar() == 0)
            Win::SetClipboardText(m_pVariable->GetString(false, false));
        return true;
    }
    const std::vector<std::wstring> aItems = GetItems();
    if (!CanType() && !aItems.empty() && nVk == Win::VK_SPACE && nModifiers == 0)
    {
        const auto it = std::find(aItems.begin(), aItems.end(), m_sValue);
        const std::size_t nNext = it == aItems.end() ? 0 : (std::size_t(it - aItems.begin()) + 1) % aItems.size();
        OnEdited(aItems[nNext]);
        return true;
    }
    return false;
}

std::unique_ptr<CPrefProp> CreatePrefProp(IPreferenceVariable* pVariable, Win::CWnd* pGrid, int nMode)
{
    if (pVariable->GetPropInfo()->IsCheckBox())
        return std::make_unique<CCheckBoxProp>(pVariable, pGrid, nMode);
    if (pVariable->GetType() == QM_PV_INT)
        return std::make_unique<CNumberPrefProp>(pVariable, pGrid, nMode);
    return std::make_unique<CTextProp>(pVariable, pGrid, nMode);
}

} // namespace QM::SDK
