#include "Synx/Components/Menus/ParserCommands.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IToolTipManager.h"
#include "Interface/SyntaxParser/IFunctionHelpTTManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Win/Shell.h"
#include "Lib/navigator/DesktopOpener.h"

namespace QM::SyntaxParser
{

namespace
{

constexpr int kParameterInfoKey = 32;

} // namespace

CToolTipHelpCmd::CToolTipHelpCmd(QM::SDK::IApplication* pApplication, Win::HICON hIcon)
    : CEmptyCmd(L"Parameter Info", hIcon), m_pApplication(pApplication)
{
}

std::vector<QM::SDK::SHotKey> CToolTipHelpCmd::GetDefaultHotKeys()
{
    return {{kParameterInfoKey, QM::SDK::kHotKeyCtrl | QM::SDK::kHotKeyShift}};
}

void CToolTipHelpCmd::Execute(int)
{
    try
    {
        QM::Editor::IViewEdit* pEdit = m_pApplication->GetActiveViewEdit();
        const QM::Base::CTextPoint caret =
            pEdit->GetTextProcessor()->GetSelection()->GetSel().end.GetDocPos().GetPos();
        QM::SDK::IDocManager* pDocuments = m_pApplication->GetDocManager();
        auto* pDocument =
            dynamic_cast<QM::SDK::IStandartDocument*>(pDocuments ? pDocuments->GetActiveDocument() : nullptr);
        if (!pDocument)
            return;
        auto pParser = std::dynamic_pointer_cast<IParserComponent>(m_pApplication->GetComponent(L"IParserComponent"));
        ISynxDocumentManager* pManager = pParser ? pParser->GetSynxDocManager() : nullptr;
        // A document of a type the library does not read has no parser document.
        std::shared_ptr<ISynxDocument> pSynx = pManager ? pManager->GetDocument(pDocument) : nullptr;
        auto pHelp = pSynx ? std::dynamic_pointer_cast<IFunctionHelpTTManager>(
                                 pSynx->GetComponent(L"IFunctionHelpTTManager"))
                           : nullptr;
        if (!pHelp)
            return;
        const SFunctionHelp help = pHelp->GetFunctionHelp(caret.x, caret.y, pDocument->GetTitle(), true);
        if (help.m_sText.empty())
            return;
        // At the call's first character, where the typing tooltip stands too.
        QM::Editor::CViewTextIterator start = pEdit->GetViewBuffer()->Begin();
        start.SetDocPos(help.m_callStart);
        const QM::Editor::SViewCharData& cell = *start;
        const Win::POINT pt =
            pEdit->GetWnd()->ClientToScreen(pEdit->GetTextProcessor()->GetVisible()->TextToClient(cell.rc.left, cell.rc.top));
        if (QM::SDK::IToolTipManager* pTips = m_pApplication->GetMainFrame()->GetToolTipManager())
            pTips->ShowToolTip(help.m_sText, pt.x, pt.y, QM::SDK::kToolTipKeyboard);
    }
    catch (const QM::SDK::CNoSuchActiveViewEditException&)
    {
    }
    // The host's way of saying that no document is active.
    catch (const QM::SDK::CNoSuchDocumentException&)
    {
    }
    catch (const QM::Base::CWorkError&)
    {
    }
    catch (const QM::Base::CCriticalError&)
    {
    }
}

CGotoSiteCmd::CGotoSiteCmd(QM::SDK::IApplication* pApplication, std::wstring sAddress)
    : CEmptyCmd(L"Go to site"), m_pApplication(pApplication), m_sAddress(std::move(sAddress))
{
}

void CGotoSiteCmd::Execute(int)
{
    // The desktop's opener starts the default browser with the address as its one argument.
    QM::SDK::OpenWithDesktop(m_sAddress);
}

CLESSGotoSiteCmd::CLESSGotoSiteCmd(QM::SDK::IApplication* pApplication)
    : CGotoSiteCmd(pApplication, L"https://lesscss.org/")
{
}

CSCSSGotoSiteCmd::CSCSSGotoSiteCmd(QM::SDK::IApplication* pApplication)
    : CGotoSiteCmd(pApplication, L"https://sass-lang.com/")
{
}

} // namespace QM::SyntaxParser
