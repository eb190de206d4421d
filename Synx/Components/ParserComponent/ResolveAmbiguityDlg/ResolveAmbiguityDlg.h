#pragma once
// Navigation to a declaration from the places where a symbol is declared: one
// place is shown at once; several open the modal "Resolve Ambiguity" list,
// from which OK or a double-click shows the chosen one. The constructor does
// all the work: callers make the dialog as a local object.

#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/navigator/SymbolSelector.h"
#include "Win/Gui/Dialog.h"

#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class CResolveAmbiguityDlg;

// The dialog's list (control 2000): one line per place, sorted.
class CSymbolsList : public Win::CListBox
{
public:
    CSymbolsList(CSymbolSelector* pSelector, CResolveAmbiguityDlg* pDialog)
        : m_pSelector(pSelector), m_pDialog(pDialog)
    {
    }

protected:
    // Shows the place of the line under the pointer and ends the dialog; a
    // point below the last line hits no line and does nothing.
    void OnLButtonDblClk(Win::UINT nFlags, Win::POINT point) override;

private:
    CSymbolSelector* m_pSelector;
    CResolveAmbiguityDlg* m_pDialog;
};

class CResolveAmbiguityDlg : public Win::CDialog
{
public:
    enum
    {
        IDD = 2006,
        IDC_SYMBOLS = 2000,
        IDC_SYMBOLS_LABEL = 2002
    };

    // sCurrentDocument: the path the caller counts as current (the active
    // document's), whose last place is preselected.
    CResolveAmbiguityDlg(QM::SDK::IApplication* pApp, std::vector<SSymbolRef>* pReferences,
                         const std::wstring& sSymbolName, const std::wstring& sCurrentDocument, Win::CWnd* pParent);

    // The reference a line of the list stands for.
    const SSymbolRef* ReferenceOf(int nLine) const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::vector<SSymbolRef>* m_pReferences;
    CSymbolSelector m_selector;
    CSymbolsList m_list{&m_selector, this};
    std::wstring m_sSymbolName;
    std::wstring m_sCurrentDocument;
};

} // namespace QM::SyntaxParser
