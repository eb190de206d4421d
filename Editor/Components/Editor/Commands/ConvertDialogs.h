#pragma once
// The two dialogs of the conversion commands: the choice of a 7-bit coding,
// and the PHP construct and style of "HTML To PHP".

#include "Win/Gui/Dialog.h"

#include <string>
#include <vector>

namespace QM::Editor
{

// "Select Encoding Type": one sample per coding; the title says which way.
class CSelect7BitEncDlg : public Win::CDialog
{
public:
    explicit CSelect7BitEncDlg(const std::wstring& sTitle, Win::CWnd* pParent = nullptr);

    // Samples in the order added; each goes to the top of the list, so the
    // last one added is shown first.
    void AddSample(const std::wstring& sSample) { m_aSamples.push_back(sSample); }

    // The row chosen when OK was pressed, counted from the top; -1 for none.
    int m_nCoding = -1;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::vector<std::wstring> m_aSamples;
    Win::CListBox* m_pList = nullptr;
};

// "Convert Html To Php"
class CHtmlToPhpDlg : public Win::CDialog
{
public:
    explicit CHtmlToPhpDlg(Win::CWnd* pParent = nullptr);

    bool m_bWholeBlock = true;
    bool m_bPrint = true;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};

// Control identifiers, as the dialogs' resources give them.
constexpr Win::UINT IDC_CODING_LIST = 3000;
constexpr Win::UINT IDC_USE_PRINT = 3001;
constexpr Win::UINT IDC_USE_ECHO = 3002;
constexpr Win::UINT IDC_WHOLE_BLOCK = 3007;
constexpr Win::UINT IDC_EACH_LINE = 3008;
constexpr Win::UINT IDC_METHOD_GROUP = 3017;
constexpr Win::UINT IDC_STYLE_GROUP = 3018;

} // namespace QM::Editor
