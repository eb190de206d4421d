#pragma once
// "Go To Corresponding File" (Alt+O): asks the framework plug-ins, through the parser
// component's sigGoToCorrespondingFile, to open the counterpart of the active file (a
// controller's view, a view's controller). Without such a plug-in it does nothing.

#include "Interface/SDK/ICommand.h"

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class IParserComponent;

class CGoToCorrespondingFile : public QM::SDK::CEmptyCmd
{
public:
    // The component carries the signal and outlives the commands it makes; the application is
    // not needed.
    CGoToCorrespondingFile(QM::SDK::IApplication* pApplication, IParserComponent* pComponent);

    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return {{kKeyO, QM::SDK::kHotKeyAlt}}; }
    std::wstring GetCommandName() override { return L"CGoToCorrespondingFile"; }
    // Not listed on the hot-key page.
    std::wstring GetCategory() override { return L"-"; }
    void UpdateUI(Win::CCmdUI*) override {}
    void Execute(int nArg) override;

    static constexpr int kKeyO = 79;

private:
    IParserComponent* m_pComponent;
};

} // namespace QM::SyntaxParser
