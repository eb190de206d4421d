#pragma once
// "&Print" of the "&File" menu (Ctrl+P): the print dialog, whose page range
// is a range of lines here, hands the printer and the choice (all, the
// selection or lines) to the active edit view's print operation. The dialog
// comes from a module opened the first time (see PrintChoice.h).

#include "Interface/SDK/ICommand.h"

namespace QM::SDK
{
class IApplication;
}

namespace QM::Editor
{

class CPrintCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CPrintCmd(QM::SDK::IApplication* pApp);

    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    std::wstring GetCommandName() override { return L"CPrintCmd"; }
    std::wstring GetCategory() override { return L"File"; }
    // Nothing is printed and nothing said when there is no active edit view
    // or the dialog is cancelled; a print module that cannot be opened is logged.
    void Execute(int nArg) override;

private:
    QM::SDK::IApplication* m_pApp;
};

} // namespace QM::Editor
