#include "Quillmere/PrefControls/PageControls.h"

#include "Interface/SDK/IPreferenceVariable.h"
#include "Lib/helpers/LeadingNumber.h"
#include "Lib/helpers/PathHelpers.h"
#include "Polyglot/Polyglot.h"
#include "Win/Gui/ColorDialog.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/FileDialog.h"
#include "Win/Gui/Gdi.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <cstdio>
#include <set>

namespace QM::SDK
{

using QM::Polyglot::CPolyglot;
using namespace boost::placeholders;

namespace
{

Win::CFont* g_pFont = nullptr;

void ApplyFont(Win::CWnd* pWnd)
{
    if (g_pFont != nullptr && pWnd->IsWindow())
        pWnd->SendMessage(Win::WM_SETFONT, Win::WPARAM(g_pFont->GetSafeHandle()), 1);
}

// The number a text stands for as the edits read it (leading blanks, one sign, digits up to
// the first other character, 0 without a digit), without a limit on its size.
long long WideNumber(const std::wstring& sText)
{
    return QM::Helpers::LeadingNumber(sText);
}

} // namespace

void DestroyPageControls(std::vector<CPFControl*>& aControls)
{
    while (!aControls.empty())
    {
        CPFControl* pControl = aControls.back();
        aControls.pop_back();
        if (pControl->IsValid())
        {
            pControl->Destroy();
            pControl->Release();
        }
    }
}

Win::RECT ComboRect(Win::RECT rc)
{
    rc.bottom = std::min<Win::LONG>(rc.bottom, rc.top + 24);
    return rc;
}

std::wstring CheckNumberText(IPreferenceVariable* pVariable, const std::wstring& sText)
{
    if (pVariable == nullptr)
        return {};
    IVarViewInfo* pView = pVariable->GetViewInfo();
    const long long n = WideNumber(sText);
    if (n >= pView->GetMinimum() && n <= pView->GetMaximum())
        return {};
    std::wstring sName = pView->GetCaption();
    if (sName.empty())
        sName = pVariable->GetPropInfo()->GetName();
    if (sName.empty())
        sName = pVariable->GetName();
    sName.erase(std::remove(sName.begin(), sName.end(), L'&'), sName.end());
    return CPolyglot::LoadStr(L"The value") + L" " + sText + L" " + CPolyglot::LoadStr(L"is out of range for") +
           L" \"" + sName + L"\": " + CPolyglot::LoadStr(L"it must lie between") + L" " +
           std::to_wstring(pView->GetMinimum()) + L" " + CPolyglot::LoadStr(L"and") + L" " +
           std::to_wstring(pView->GetMaximum()) + L".";
}

void SetPageControlResources(Win::CFont* pFont)
{
    g_pFont = pFont;
}

void FreePageControlResources()
{
    g_pFont = nullptr;
}

Win::CFont* GetPageControlFont()
{
    return g_pFont;
}

// --- CPFControl -------------------------------------------------------------

void CPFControl::Redraw()
{
    if (Win::CWnd* pWnd = GetWnd(); pWnd && pWnd->IsWindow())
    {
        pWnd->Invalidate(true);
        pWnd->UpdateWindow();
    }
}

void CPFControl::Destroy()
{
    if (Win::CWnd* pWnd = GetWnd(); pWnd && pWnd->IsWindow())
        pWnd->DestroyWindow();
}

bool ReflectToPageControl(Win::WPARAM wParam, Win::LPARAM lParam)
{
    Win::CWnd* pSender = Win::CWnd::FromHandle(reinterpret_cast<Win::HWND>(lParam));
    auto* pControl = dynamic_cast<CPFControl*>(pSender);
    if (pControl == nullptr || !pControl->IsValid())
        return false;
    pControl->OnReflectedCommand(Win::HIWORD(wParam));
    return true;
}

// --- Check box --------------------------------------------------------------

CPFCheckBox::CPFCheckBox(IPreferenceVariable* pVariable) : CPFControl(pVariable)
{
    m_pVariable->m_sigChanged.connect(boost::bind(&CPFCheckBox::OnVariableChanged, this, _1));
}

void CPFCheckBox::Show(bool bEdited)
{
    SetCheck(m_pVariable->GetInt(bEdited, false) != 0 ? Win::BST_CHECKED : Win::BST_UNCHECKED);
}

void CPFCheckBox::ShowCurrent()
{
    Show(false);
}

void CPFCheckBox::ShowEdited()
{
    Show(true);
}

void CPFCheckBox::ApplyToCurrent()
{
    m_pVariable->SetInt(GetCheck() == Win::BST_CHECKED ? 1 : 0, false, false);
}

void CPFCheckBox::StoreEdit()
{
    m_pVariable->SetInt(GetCheck() == Win::BST_CHECKED ? 1 : 0, false, true);
}

void CPFCheckBox::OnReflectedCommand(Win::UINT nCode)
{
    if (nCode == Win::BN_CLICKED)
        StoreEdit();
}

void CPFCheckBox::OnVariableChanged(IPreferenceVariable*)
{
    if (IsWindow())
        ShowCurrent();
}

// --- Edit -------------------------------------------------------------------

CPFEdit::CPFEdit(IPreferenceVariable* pVariable)
    : CPFControl(pVariable), m_bNumber(pVariable->GetType() == QM_PV_INT)
{
    m_pVariable->m_sigChanged.connect(boost::bind(&CPFEdit::OnVariableChanged, this, _1));
}

void CPFEdit::Show(bool bEdited)
{
    // Showing a value is no edit of the user's: it must not be stored back.
    CQuiet quiet(this);
    SetWindowText(m_bNumber ? std::to_wstring(m_pVariable->GetInt(bEdited, false))
                            : m_pVariable->GetString(bEdited, false));
}

void CPFEdit::ShowCurrent()
{
    Show(false);
}

void CPFEdit::ShowEdited()
{
    Show(true);
}

void CPFEdit::Store(bool bEdit)
{
    const std::wstring sText = GetWindowText();
    if (!m_bNumber)
    {
        m_pVariable->SetString(sText, false, bEdit);
        return;
    }
    if (const std::wstring sError = CheckNumberText(m_pVariable, sText); !sError.empty())
        throw CPrefValueError(sError, __LINE__, __FILE__);
    m_pVariable->SetInt(WideToInt(sText), false, bEdit);
}

void CPFEdit::ApplyToCurrent()
{
    Store(false);
}

void CPFEdit::StoreEdit()
{
    Store(true);
}

void CPFEdit::OnReflectedCommand(Win::UINT nCode)
{
    if (nCode != Win::EN_CHANGE)
        return;
    try
    {
        StoreEdit();
    }
    catch (const CPrefValueError&)
    {
        // While the user types, a number out of range simply waits: the check before
        // Apply says so.
    }
}

void CPFEdit::OnKeyDown(Win::UINT nChar, Win::UINT nRepCnt, Win::UINT nFlags)
{
    if (m_pSpin != nullptr && (nChar == Win::VK_UP || nChar == Win::VK_DOWN))
    {
        m_pSpin->Step(nChar == Win::VK_UP ? -1 : 1);
        return;
    }
    Win::CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CPFEdit::OnVariableChanged(IPreferenceVariable*)
{
    if (GetParent() != nullptr)
        ShowCurrent();
}

// --- Spin -------------------------------------------------------------------

void CEditSpin::Step(int nDelta)
{
    long long n = WideNumber(m_pBuddy->GetWindowText()) - nDelta;
    const int nMaximum = m_pBuddy->GetVariable()->GetViewInfo()->GetMaximum();
    n = std::clamp<long long>(n, 0, std::max(nMaximum, 0));
    m_pBuddy->SetWindowText(std::to_wstring(n));
    m_pBuddy->OnReflectedCommand(Win::EN_CHANGE);
}

void CEditSpin::OnPaint()
{
    Win::CPaintDC dc(this);
    const Win::RECT rc = GetClientRect();
    const int nMid = (rc.top + rc.bottom) / 2;
    const Win::COLORREF crFace = Win::GetSysColor(Win::COLOR_BTNFACE);
    dc.FillSolidRect(rc, crFace);
    dc.Draw3dRect(rc.left, rc.top, rc.right - rc.left, nMid - rc.top, Win::GetSysColor(Win::COLOR_BTNHIGHLIGHT),
                  Win::GetSysColor(Win::COLOR_BTNSHADOW));
    dc.Draw3dRect(rc.left, nMid, rc.right - rc.left, rc.bottom - nMid, Win::GetSysColor(Win::COLOR_BTNHIGHLIGHT),
                  Win::GetSysColor(Win::COLOR_BTNSHADOW));
    const int cx = (rc.left + rc.right) / 2;
    const Win::POINT up[3] = {{cx - 3, nMid - 3}, {cx + 3, nMid - 3}, {cx, nMid - 6}};
    const Win::POINT down[3] = {{cx - 3, nMid + 3}, {cx + 3, nMid + 3}, {cx, nMid + 6}};
    Win::CBrush brush(Win::GetSysColor(Win::COLOR_BTNTEXT));
    Win::CBrush* pOld = dc.SelectObject(&brush);
    dc.Polygon(up, 3);
    dc.Polygon(down, 3);
    dc.SelectObject(pOld);
}

void CEditSpin::OnLButtonDown(Win::UINT, Win::POINT point)
{
    const Win::RECT rc = GetClientRect();
    Step(point.y < (rc.top + rc.bottom) / 2 ? -1 : 1);
}

// --- Browse buttons ---------------------------------------------------------

void CEditBrowseBtn::OnReflectedCommand(Win::UINT nCode)
{
    if (nCode != Win::BN_CLICKED)
        return;
    Win::SFileDialogOptions options;
    options.pOwner = GetParent();
    options.sInitialFolder = m_pVariable->GetString(true, false);
    if (const std::optional<std::wstring> sFolder = Win::PickFolder(options))
        m_pVariable->SetString(*sFolder, false, true);
    m_pBuddy->ShowEdited();
}

void CEditFileBrowseBtn::OnReflectedCommand(Win::UINT nCode)
{
    if (nCode != Win::BN_CLICKED)
        return;
    Win::SFileDialogOptions options;
    options.pOwner = GetParent();
    options.sDefaultExt = m_pVariable->GetViewInfo()->GetDefaultExtension();
    options.sFilter = m_pVariable->GetViewInfo()->GetFilter();
    options.bFileMustExist = false;
    if (const auto aPaths = Win::PickOpenFiles(options); aPaths && !aPaths->empty())
        m_pVariable->SetString(aPaths->front(), false, true);
    m_pBuddy->ShowEdited();
}

// --- Item list --------------------------------------------------------------

CPFCombo::CPFCombo(IPreferenceVariable* pVariable, bool bConnect) : CPFControl(pVariable)
{
    if (bConnect)
        m_pVariable->m_sigChanged.connect(boost::bind(&CPFCombo::OnVariableChanged, this, _1));
}

void CPFCombo::Show(bool bEdited)
{
    CQuiet quiet(this);
    const std::wstring sValue = m_pVariable->GetString(bEdited, false);
    // A value that matches no item leaves the selection; an editable list shows it as typed.
    if (SelectString(-1, sValue) == Win::CB_ERR && IsEditable())
        SetWindowText(sValue);
}

void CPFCombo::ShowCurrent()
{
    Show(false);
}

void CPFCombo::ShowEdited()
{
    Show(true);
}

std::wstring CPFCombo::ValueText(bool bSelection) const
{
    if (bSelection && GetCurSel() >= 0)
        return GetLBText(GetCurSel());
    return GetWindowText();
}

void CPFCombo::ApplyToCurrent()
{
    m_pVariable->SetString(ValueText(false), false, false);
}

void CPFCombo::StoreEdit()
{
    m_pVariable->SetString(ValueText(false), false, true);
}

void CPFCombo::OnReflectedCommand(Win::UINT nCode)
{
    if (nCode == Win::CBN_SELCHANGE)
        m_pVariable->SetString(ValueText(true), false, true);
    else if (nCode == Win::CBN_EDITCHANGE)
        StoreEdit();
}

void CPFCombo::OnVariableChanged(IPreferenceVariable*)
{
    if (GetParent() != nullptr)
        ShowCurrent();
}

// --- Font list --------------------------------------------------------------

CPFFontCombo::CPFFontCombo(IPreferenceVariable* pVariable) : CPFCombo(pVariable, false)
{
    m_pVariable->m_sigChanged.connect(boost::bind(&CPFFontCombo::OnVariableEdited, this, _1));
}

const std::vector<std::wstring>& CPFFontCombo::GetFontNames()
{
    static const std::vector<std::wstring> aNames = []
    {
        const std::vector<std::wstring> aFamilies = Win::GetFontFamilyNames();
        const std::set<std::wstring> sorted(aFamilies.begin(), aFamilies.end());
        return std::vector<std::wstring>(sorted.begin(), sorted.end());
    }();
    return aNames;
}

void CPFFontCombo::FillFonts()
{
    CQuiet quiet(this);
    for (const std::wstring& sName : GetFontNames())
        AddString(sName);
}

void CPFFontCombo::OnReflectedCommand(Win::UINT nCode)
{
    if (nCode == Win::CBN_SELCHANGE)
        m_pVariable->SetString(ValueText(true), false, true);
}

void CPFFontCombo::OnVariableEdited(IPreferenceVariable*)
{
    if (IsWindow())
        ShowEdited();
}

// --- Colour list ------------------------------------------------------------

namespace
{

struct SNamedColor
{
    const wchar_t* pszText;
    Win::COLORREF crValue;
};

// Index 1 to 16 of the list; the texts show 0xRRGGBB, the values are 0x00BBGGRR.
const SNamedColor kNamedColors[] = {
    {L"Black (0x000000)", 0x000000},      {L"White (0xffffff)", 0xFFFFFF},  {L"Maroon (0x800000)", 0x000080},
    {L"Dark green (0x008000)", 0x008000}, {L"Olive (0x808000)", 0x008080},  {L"Dark Blue (0x000080)", 0x800000},
    {L"Purple (0x800080)", 0x800080},     {L"Aquamarine (0x008080)", 0x808000},
    {L"Light Gray (0xA0A0A4)", 0xA4A0A0}, {L"Dark Gray (0x808080)", 0x808080}, {L"Red (0xFF0000)", 0x0000FF},
    {L"Green (0x00FF00)", 0x00FF00},      {L"Yellow (0xFFFF00)", 0x00FFFF}, {L"Blue (0x0000FF)", 0xFF0000},
    {L"Magenta (0xFF00FF)", 0xFF00FF},    {L"Cyan (0x00FFFF)", 0xFFFF00},
};

std::wstring HexText(Win::COLORREF cr)
{
    wchar_t sz[16];
    std::swprintf(sz, 16, L"%06x", unsigned(cr));
    return sz;
}

} // namespace

CPFColorCombo::CPFColorCombo(IPreferenceVariable* pVariable, int nChannel)
    : CPFControl(pVariable), m_nChannel(nChannel)
{
    for (int i = 0; i < 16; ++i)
        m_mapColors[i + 1] = kNamedColors[i].crValue;
}

void CPFColorCombo::FillColors()
{
    CQuiet quiet(this);
    ResetContent();
    m_crCustom = 0;
    for (int i = 0; i <= kChoose; ++i)
        AddString(GetEntryText(i));
}

std::wstring CPFColorCombo::GetEntryText(int nIndex) const
{
    if (nIndex == kDefault)
        return L"Default (0x" + HexText(DefaultInChannel()) + L")";
    if (nIndex >= 1 && nIndex <= 16)
        return kNamedColors[nIndex - 1].pszText;
    if (nIndex == kTransparent)
        return L"Transparent";
    if (nIndex == kCustom)
        return L"Custom (0x" + HexText(m_crCustom) + L")";
    if (nIndex == kChoose)
        return L"...";
    return {};
}

void CPFColorCombo::DrawItem(Win::DRAWITEMSTRUCT* pDrawItem)
{
    Win::CDC* pDC = pDrawItem->pDC;
    const Win::RECT rc = pDrawItem->rcItem;
    const bool bSelected = (pDrawItem->itemState & Win::ODS_SELECTED) != 0;
    pDC->FillSolidRect(&rc, bSelected ? Win::GetSysColor(Win::COLOR_HIGHLIGHT) : Win::RGB(255, 255, 255));
    const int nItem = int(pDrawItem->itemID);
    if (nItem < 0 || nItem > kChoose)
        return;
    const int nSide = std::max(0, int(rc.bottom - rc.top) - 4);
    const int nSwatchLeft = rc.left + 2;
    if (nItem != kChoose)
    {
        const int nTop = rc.top + 2;
        pDC->FillSolidRect(nSwatchLeft, nTop, nSide, nSide, Win::RGB(0, 0, 0));
        if (nSide > 2)
            pDC->FillSolidRect(nSwatchLeft + 1, nTop + 1, nSide - 2, nSide - 2, IndexToColor(nItem));
    }
    Win::CFont* pOldFont = g_pFont ? pDC->SelectObject(g_pFont) : nullptr;
    const Win::COLORREF crOldText = pDC->SetTextColor(bSelected ? Win::RGB(255, 255, 255) : Win::RGB(0, 0, 0));
    const int nOldMode = pDC->SetBkMode(Win::TRANSPARENT);
    Win::RECT rcText{nSwatchLeft + nSide + 2, rc.top, rc.right, rc.bottom};
    pDC->DrawText(GetEntryText(nItem), &rcText, Win::DT_LEFT | Win::DT_VCENTER | Win::DT_SINGLELINE);
    pDC->SetBkMode(nOldMode);
    pDC->SetTextColor(crOldText);
    if (pOldFont)
        pDC->SelectObject(pOldFont);
}

void CPFColorCombo::RefreshVariableTexts()
{
    // The default and custom entries show their colours in their texts.
    if (GetCount() <= kChoose)
        return;
    CQuiet quiet(this);
    const int nSel = GetCurSel();
    for (int nIndex : {int(kDefault), int(kCustom)})
    {
        DeleteString(nIndex);
        InsertString(nIndex, GetEntryText(nIndex));
    }
    SetCurSel(nSel);
}

Win::COLORREF CPFColorCombo::DefaultInChannel() const
{
    if (m_pVariable == nullptr)
        return 0;
    const SPrefColor color = m_pVariable->GetColor(false, true);
    return m_nChannel == kForeground ? color.m_crFore : color.m_crBack;
}

Win::COLORREF CPFColorCombo::IndexToColor(int nIndex) const
{
    if (nIndex == kDefault)
        return DefaultInChannel();
    if (nIndex == kTransparent)
        return kTransparentValue;
    if (nIndex == kCustom)
        return m_crCustom;
    const auto it = m_mapColors.find(nIndex);
    return it == m_mapColors.end() ? 0 : it->second;
}

int CPFColorCombo::ColorToIndex(Win::COLORREF crColor)
{
    if (crColor == kTransparentValue)
        return kTransparent;
    if (crColor == DefaultInChannel())
        return kDefault;
    for (const auto& [nIndex, crNamed] : m_mapColors)
        if (crNamed == crColor)
            return nIndex;
    m_crCustom = crColor;
    RefreshVariableTexts();
    return kCustom;
}

void CPFColorCombo::ShowEdited()
{
    if (m_pVariable == nullptr)
        return;
    const SPrefColor color = m_pVariable->GetColor(true, false);
    Win::COLORREF cr = m_nChannel == kForeground ? color.m_crFore : color.m_crBack;
    const Win::DWORD dwFlag = m_nChannel == kForeground ? PrefColorForeTransparent : PrefColorBackTransparent;
    if (color.m_dwFlags & dwFlag)
        cr = kTransparentValue;
    RefreshVariableTexts();
    const int nIndex = ColorToIndex(cr);
    CQuiet quiet(this);
    SetCurSel(nIndex);
}

void CPFColorCombo::Store(bool bEdit)
{
    const int nIndex = GetCurSel();
    if (m_pVariable == nullptr || nIndex < 0 || nIndex == kChoose)
        return;
    SPrefColor color = m_pVariable->GetColor(bEdit, false);
    const bool bTransparent = nIndex == kTransparent;
    const Win::DWORD dwFlag = m_nChannel == kForeground ? PrefColorForeTransparent : PrefColorBackTransparent;
    if (bTransparent)
        color.m_dwFlags |= dwFlag;
    else
    {
        color.m_dwFlags &= ~dwFlag;
        (m_nChannel == kForeground ? color.m_crFore : color.m_crBack) = IndexToColor(nIndex);
    }
    m_pVariable->SetColor(color, false, bEdit);
}

void CPFColorCombo::ApplyToCurrent()
{
    Store(false);
}

void CPFColorCombo::StoreEdit()
{
    Store(true);
}

void CPFColorCombo::OnReflectedCommand(Win::UINT nCode)
{
    if (nCode != Win::CBN_SELCHANGE)
        return;
    if (GetCurSel() == kChoose)
    {
        if (const std::optional<Win::COLORREF> crChosen = Win::PickColor(GetParent(), m_crCustom))
        {
            m_crCustom = *crChosen;
            RefreshVariableTexts();
            CQuiet quiet(this);
            SetCurSel(kCustom);
        }
        else
        {
            ShowEdited();
            return;
        }
    }
    StoreEdit();
    m_sigSelChanged();
}

void CPFColorCombo::SetVariable(IPreferenceVariable* pVariable, int nChannel)
{
    m_pVariable = pVariable;
    m_nChannel = nChannel;
    RefreshVariableTexts();
}

// --- Creation ---------------------------------------------------------------

namespace
{

template <class T> T* Keep(T* pControl, bool bCreated, std::vector<CPFControl*>& aControls)
{
    if (!bCreated)
    {
        delete pControl;
        return nullptr;
    }
    aControls.push_back(pControl);
    return pControl;
}

CPFStatic* MakeLabel(Win::CWnd* pParent, const Win::RECT& rc, const std::wstring& sText,
                     std::vector<CPFControl*>& aControls)
{
    auto* pLabel = new CPFStatic;
    pLabel = Keep(pLabel, pLabel->Create(sText, Win::WS_CHILD | Win::WS_VISIBLE, rc, pParent, 0), aControls);
    if (pLabel)
        ApplyFont(pLabel);
    return pLabel;
}

void MakeEdit(Win::CWnd* pParent, IPreferenceVariable* pVariable, int nId, std::vector<CPFControl*>& aControls)
{
    IVarViewInfo* pView = pVariable->GetViewInfo();
    const Win::RECT rc = pView->GetRect();
    const std::wstring sCaption = pView->GetCaption();
    const int nWidth = pView->GetControlWidth();
    Win::RECT rcEdit{};
    if (pView->GetCaptionAbove() == 0)
    {
        Win::RECT rcLabel{rc.left, rc.bottom - 17, std::min<Win::LONG>(rc.left + 5 * Win::LONG(sCaption.size()), rc.right),
                          rc.bottom};
        if (nWidth != 0 && rcLabel.right < rc.right - nWidth)
            rcLabel.right = rc.right - nWidth;
        MakeLabel(pParent, rcLabel, sCaption, aControls);
        rcEdit = Win::RECT{rcLabel.right, rc.top, rc.right, rc.bottom};
    }
    else
    {
        MakeLabel(pParent, Win::RECT{rc.left, rc.top, rc.right, rc.top + 15}, sCaption, aControls);
        rcEdit = Win::RECT{rc.left, rc.top + 15,
                           nWidth != 0 ? std::min<Win::LONG>(rc.left + nWidth, rc.right) : rc.right, rc.bottom};
    }
    const bool bBrowse = pView->IsBrowseFolder() || pView->IsBrowseFile();
    if (bBrowse)
        rcEdit.right -= 20;
    auto* pEdit = new CPFEdit(pVariable);
    Win::DWORD dwStyle = Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_TABSTOP | Win::ES_AUTOHSCROLL;
    if (pEdit->IsNumber())
        dwStyle |= Win::ES_NUMBER;
    pEdit = Keep(pEdit, pEdit->Create(dwStyle, rcEdit, pParent, Win::UINT(nId)), aControls);
    if (!pEdit)
        return;
    ApplyFont(pEdit);
    if (pEdit->IsNumber())
    {
        auto* pSpin = new CEditSpin(pEdit);
        const Win::RECT rcSpin{rcEdit.right - 20, rcEdit.top + 4, rcEdit.right, rcEdit.bottom - 4};
        if (Keep(pSpin, pSpin->Create(pParent, 0, rcSpin, Win::WS_CHILD | Win::WS_VISIBLE), aControls))
            pEdit->SetSpin(pSpin);
    }
    if (bBrowse)
    {
        CEditBrowseBtn* pButton = pView->IsBrowseFolder() ? new CEditBrowseBtn(pVariable, pEdit)
                                                          : new CEditFileBrowseBtn(pVariable, pEdit);
        const Win::RECT rcButton{rcEdit.right, rcEdit.top + 2, rcEdit.right + 20, rcEdit.bottom - 2};
        Keep(pButton, pButton->Create(L"...", Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_TABSTOP, rcButton, pParent, 0),
             aControls);
    }
}

} // namespace

void CreatePrefControl(Win::CWnd* pParent, IPreferenceVariable* pVariable, std::vector<CPFControl*>& aControls)
{
    IVarViewInfo* pView = pVariable->GetViewInfo();
    const Win::RECT rc = pView->GetRect();
    const int nId = pView->GetTabIndex();
    const std::wstring sCaption = pView->GetCaption();
    const Win::DWORD dwList = Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_VSCROLL | Win::WS_HSCROLL | Win::WS_TABSTOP;
    switch (pView->GetKind())
    {
    case PrefViewCheckBox:
    case PrefViewRadioButton:
    {
        auto* pBox = new CPFCheckBox(pVariable);
        const Win::DWORD dwType = pView->GetKind() == PrefViewCheckBox ? Win::BS_AUTOCHECKBOX : Win::BS_AUTORADIOBUTTON;
        if (Keep(pBox, pBox->Create(sCaption, Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_TABSTOP | dwType, rc, pParent,
                                    Win::UINT(nId)),
                 aControls))
            ApplyFont(pBox);
        break;
    }
    case PrefViewEdit:
        MakeEdit(pParent, pVariable, nId, aControls);
        break;
    case PrefViewColorList:
    {
        MakeLabel(pParent, Win::RECT{rc.left, rc.top, rc.right, rc.top + 20}, sCaption, aControls);
        auto* pList = new CPFColorCombo(pVariable);
        const Win::RECT rcList = ComboRect(Win::RECT{rc.left, rc.top + 20, rc.right, rc.bottom});
        if (Keep(pList, pList->Create(dwList | Win::CBS_OWNERDRAWFIXED | Win::CBS_DROPDOWNLIST, rcList, pParent, 666), aControls))
        {
            pList->FillColors();
            ApplyFont(pList);
        }
        break;
    }
    case PrefViewFontList:
    {
        MakeLabel(pParent, Win::RECT{rc.left, rc.top, rc.right, rc.top + 16}, sCaption, aControls);
        auto* pList = new CPFFontCombo(pVariable);
        const Win::RECT rcList = ComboRect(Win::RECT{rc.left, rc.top + 16, rc.right, rc.bottom});
        if (Keep(pList, pList->Create(dwList | Win::CBS_SORT | Win::CBS_DROPDOWN, rcList, pParent, Win::UINT(nId)),
                 aControls))
        {
            pList->FillFonts();
            ApplyFont(pList);
        }
        break;
    }
    case PrefViewItemList:
    {
        MakeLabel(pParent, Win::RECT{rc.left, rc.top, rc.right, rc.top + 15}, sCaption, aControls);
        auto* pList = new CPFCombo(pVariable);
        const Win::DWORD dwKind = pView->GetEditable() != 0 ? Win::CBS_DROPDOWN : Win::CBS_DROPDOWNLIST;
        const Win::RECT rcList = ComboRect(Win::RECT{rc.left, rc.top + 16, rc.right, rc.bottom});
        if (Keep(pList, pList->Create(dwList | Win::CBS_SORT | dwKind, rcList, pParent, Win::UINT(nId)), aControls))
        {
            for (const std::wstring& sItem : pView->GetItems())
                pList->AddString(sItem);
            ApplyFont(pList);
        }
        break;
    }
    default:
        break;
    }
}

CPFFrameBtn* CreateGroupFrame(Win::CWnd* pParent, const Win::RECT& rc, const std::wstring& sCaption,
                              std::vector<CPFControl*>& aControls)
{
    auto* pFrame = new CPFFrameBtn;
    pFrame = Keep(pFrame,
                  pFrame->Create(CPolyglot::LoadStr(sCaption), Win::WS_CHILD | Win::WS_VISIBLE | Win::BS_GROUPBOX, rc,
                                 pParent, 0),
                  aControls);
    if (pFrame)
        ApplyFont(pFrame);
    return pFrame;
}

CPFStatic* CreatePrefLabel(Win::CWnd* pParent, const Win::RECT& rc, const std::wstring& sText, int nAutoWidth,
                           std::vector<CPFControl*>& aControls)
{
    Win::RECT rcLabel = rc;
    if (nAutoWidth != 0)
        rcLabel.right = rcLabel.left + 5 * Win::LONG(sText.size());
    return MakeLabel(pParent, rcLabel, sText, aControls);
}

} // namespace QM::SDK
