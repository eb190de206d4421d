#pragma once
// "Go to line": asks for a line number between 1 and the number of lines of the document,
// which its label shows. The number is read when the dialog ends with OK; an empty field reads
// as 0.

#include "Win/Gui/Dialog.h"

namespace QM::Find
{

class CGoToLineDlg : public Win::CDialog
{
public:
    static constexpr Win::UINT kLineEdit = 1017;
    static constexpr Win::UINT kRangeLabel = 1018;

    // CCriticalError "pParent" without a parent window.
    CGoToLineDlg(int nLines, Win::CWnd* pParent);
    // The number entered, once the dialog ended with OK; 0 before.
    int GetLineNumber() const { return m_nLine; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    Win::CEdit* m_pEdit = nullptr;
    int m_nLine = 0;
    int m_nLines;
};

} // namespace QM::Find
