#pragma once
// The window a print job shows while it prints: the document, the page being
// printed out of how many, and a Cancel button. It has no loop of its own:
// the job calls Step before each page, which shows the page and lets the
// program's windows paint and the button be pressed.

#include "Win/Gui/Dialog.h"

#include <string>

namespace QM::Editor
{

class CPrintProgressDlg : public Win::CDialog
{
public:
    explicit CPrintProgressDlg(const std::wstring& sDocName);

    // Shows "page nPage of nPages" and handles what waits meanwhile; false once the user
    // cancelled.
    bool Step(int nPage, int nPages);
    bool IsCancelled() const { return m_bCancelled; }
    // The text shown for that page.
    static std::wstring PageText(int nPage, int nPages);

protected:
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    std::wstring m_sDocName;
    Win::CStatic* m_pPage = nullptr;
    bool m_bCancelled = false;
};

} // namespace QM::Editor
