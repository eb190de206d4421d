#include "Editor/Components/Editor/Commands/PrintCmd.h"

#include "Editor/Components/Editor/Commands/PrintChoice.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Lib/helpers/PathHelpers.h"
#include "Logger/Logger.h"
#include "Win/Library.h"

#include <algorithm>
#include <exception>

namespace QM::Editor
{

namespace
{

// The dialog's function, from the print module opened on first use (kept open for the rest
// of the process); null when it cannot be opened.
FAskPrinter* AskPrinter()
{
    static FAskPrinter* s_pfnAsk = []() -> FAskPrinter*
    {
        Win::CLibrary library;
        if (!library.Open(::GetModuleFolder() + kPrintModuleFile))
        {
            QM::Log::CMessageWriter(__FILE__, __LINE__,
                                    "the print module cannot be opened: " + library.GetError());
            return nullptr;
        }
        auto* pfnAsk = library.GetFunction<FAskPrinter>(kAskPrinterSymbol);
        if (!pfnAsk)
            QM::Log::CMessageWriter(__FILE__, __LINE__,
                                    "the print module has no dialog: " + library.GetError());
        library.Detach();
        return pfnAsk;
    }();
    return s_pfnAsk;
}

} // namespace

CPrintCmd::CPrintCmd(QM::SDK::IApplication* pApp) : CEmptyCmd(L"&Print"), m_pApp(pApp) {}

std::vector<QM::SDK::SHotKey> CPrintCmd::GetDefaultHotKeys()
{
    return {QM::SDK::SHotKey{'P', QM::SDK::kHotKeyCtrl}};
}

void CPrintCmd::Execute(int)
{
    try
    {
        IViewEdit* pView = m_pApp->GetActiveViewEdit();
        FAskPrinter* pfnAsk = AskPrinter();
        if (!pfnAsk)
            return;
        SPrintChoice choice;
        // Longer documents offer their lines up to 0xFFFE and print whole through "All".
        choice.nLines = pView->GetDocBuffer()->GetLinesCount();
        if (!pfnAsk(&choice) || !choice.pPrinter)
            return;
        const std::wstring sName = m_pApp->GetActiveView()->GetDocument()->GetTitle();
        pView->Print(choice.pPrinter.get(), choice.bRange ? choice.nFrom : -1,
                     choice.bRange ? choice.nTo : -1, choice.bSelection ? 1 : 0, choice.bAll ? 1 : 0, sName);
    }
    catch (const std::exception&)
    {
    }
    catch (const QM::SDK::CNoSuchActiveViewEditException&)
    {
    }
}

} // namespace QM::Editor
