#include "Synx/Components/ParserComponent/ResolveAmbiguityDlg/ResolveAmbiguityDlg.h"

#include "Polyglot/Polyglot.h"
#include "Win/CharType.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/DialogUnits.h"
#include "Win/Gui/ListBoxExtras.h"
#include "Win/Gui/Messages.h"
#include "Win/Path.h"

#include <algorithm>

namespace QM::SyntaxParser
{

namespace
{

using QM::Polyglot::CPolyglot;

constexpr Win::DWORD kListStyle = Win::WS_BORDER | Win::WS_VSCROLL | Win::WS_HSCROLL | Win::WS_TABSTOP |
                                  Win::LBS_NOTIFY | Win::LBS_SORT;

} // namespace

void CSymbolsList::OnLButtonDblClk(Win::UINT, Win::POINT point)
{
    bool bOutside = true;
    const int nLine = Win::ListBoxItemFromPoint(*this, point, bOutside);
    // Only a line itself counts: the nearest line to a point below the last
    // one is not what the user pointed at.
    if (bOutside || nLine < 0 || nLine >= GetCount())
        return;
    if (const SSymbolRef* pRef = m_pDialog->ReferenceOf(nLine))
        m_pSelector->SelectSymbol(*pRef);
    m_pDialog->EndDialog(Win::IDOK);
}

CResolveAmbiguityDlg::CResolveAmbiguityDlg(QM::SDK::IApplication* pApp, std::vector<SSymbolRef>* pReferences,
                                           const std::wstring& sSymbolName, const std::wstring& sCurrentDocument,
                                           Win::CWnd* pParent)
    : Win::CDialog(CPolyglot::LoadStr(L"Resolve Ambiguity"), Win::DluToPixelsX(508), Win::DluToPixelsY(188), pParent),
      m_pReferences(pReferences), m_selector(pApp), m_sSymbolName(sSymbolName), m_sCurrentDocument(sCurrentDocument)
{
    if (!m_pReferences || m_pReferences->empty())
        return;
    if (m_pReferences->size() == 1)
    {
        if (!m_pReferences->front().file.empty())
            m_selector.SelectSymbol(m_pReferences->front());
        return;
    }
    DoModal();
}

const SSymbolRef* CResolveAmbiguityDlg::ReferenceOf(int nLine) const
{
    if (nLine < 0 || nLine >= m_list.GetCount())
        return nullptr;
    return reinterpret_cast<const SSymbolRef*>(m_list.GetItemData(nLine));
}

bool CResolveAmbiguityDlg::OnInitDialog()
{
    Win::CDialog::OnInitDialog();
    AddStatic(CPolyglot::LoadStr(L"Symbols"), Win::DluToPixelsRect(7, 7, 339, 8), Win::SS_LEFT, IDC_SYMBOLS_LABEL);
    m_list.Create(kListStyle, Win::DluToPixelsRect(7, 15, 497, 145), this, IDC_SYMBOLS);
    AddButton(Win::IDOK, CPolyglot::LoadStr(L"&OK"), Win::DluToPixelsRect(402, 168, 50, 14), Win::BS_DEFPUSHBUTTON);
    AddButton(Win::IDCANCEL, CPolyglot::LoadStr(L"&Cancel"), Win::DluToPixelsRect(456, 168, 50, 14));

    std::wstring sPreferred;
    const std::wstring sSymbolFolded = Win::FoldCase(m_sSymbolName);
    for (SSymbolRef& ref : *m_pReferences)
    {
        const std::wstring sLine = ref.qualifiedName + L" - " + ref.file;
        const int nLine = m_list.AddString(sLine);
        m_list.SetItemData(nLine, reinterpret_cast<Win::UINT_PTR>(&ref));
        // Paths are compared as the file system does: two files that differ
        // in case only are two files.
        if (!m_sCurrentDocument.empty() && Win::PathsEqual(ref.file, m_sCurrentDocument) &&
            (sPreferred.empty() || Win::FoldCase(ref.name) == sSymbolFolded))
            sPreferred = sLine;
    }

    {
        Win::CClientDC dc(&m_list);
        int cxWidest = 0;
        for (int i = 0; i < m_list.GetCount(); ++i)
            cxWidest = std::max(cxWidest, static_cast<int>(dc.GetTextExtent(m_list.GetText(i)).cx));
        if (Win::GetListBoxHorizontalExtent(m_list) < cxWidest)
            Win::SetListBoxHorizontalExtent(m_list, cxWidest);
    }

    int nSelect = 0;
    if (!sPreferred.empty())
    {
        // The line itself; lines that differ in case only (files that differ
        // so) are not taken for it.
        nSelect = -1;
        for (int i = 0; i < m_list.GetCount() && nSelect < 0; ++i)
            if (m_list.GetText(i) == sPreferred)
                nSelect = i;
        if (nSelect < 0)
            nSelect = std::max(0, m_list.FindStringExact(-1, sPreferred));
    }
    m_list.SetCurSel(nSelect);
    SetWindowText(CPolyglot::LoadStr(L"Resolve Ambiguity"));
    return true;
}

void CResolveAmbiguityDlg::OnOK()
{
    if (const SSymbolRef* pRef = ReferenceOf(m_list.GetCurSel()))
        m_selector.SelectSymbol(*pRef);
    EndDialog(Win::IDOK);
}

} // namespace QM::SyntaxParser
