#pragma once
// "&Print" of the "&File" menu (Ctrl+P): the print dialog, whose page range
// is a range of lines here, hands the printer and the choice (all, the
// selection or lines) to the active edit view's print operation.

#include "Interface/SDK/ICommand.h"
#include "Win/Gui/PrintDialog.h"

namespace QM::SDK
{
class IApplication;
}

namespace QM::Editor
{

// The system print dialog with its page range offered as "&Lines".
class CQMPrintDialog : public Win::CPrintDialog
{
public:
    explicit CQMPrintDialog(Win::DWORD dwFlags = Win::PD_PAGENUMS, Win::CWnd* pParent = nullptr)
        : Win::CPrintDialog(dwFlags, pParent)
    {
    }

protected:
    bool OnInitDialog() override;
};

class CPrintCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CPrintCmd(QM::SDK::IApplication* pApp);

    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    std::wstring GetCommandName() override { return L"CPrintCmd"; }
    std::wstring GetCategory() override { return L"File"; }
    // Nothing is printed and nothing said when there is no active edit view
    // or the dialog is cancelled.
    void Execute(int nArg) override;

private:
    QM::SDK::IApplication* m_pApp;
};

} // namespace QM::Editor
