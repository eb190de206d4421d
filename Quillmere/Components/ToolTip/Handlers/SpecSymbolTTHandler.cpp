#include "Quillmere/Components/ToolTip/Handlers/SpecSymbolTTHandler.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IObjectInterpreter.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/helpers/HtmlText.h"
#include "Quillmere/Components/ToolTip/Handlers/HoverPoint.h"

CSpecSymbolTTHandler::CSpecSymbolTTHandler(QM::SDK::IToolTipManager* pManager, QM::SDK::IApplication* pApp)
    : m_pApp(pApp)
{
    pManager->AddHandler(std::shared_ptr<QM::SDK::IToolTipHandelr>(this));
}

QM::Editor::CTextIterator CSpecSymbolTTHandler::GetTextPosition()
{
    throw QM::Base::CNotImplementedYetError(68, "Components\\ToolTip\\Handlers\\SpecSymbolTTHandler");
}

bool CSpecSymbolTTHandler::CheckPosition(int x, int y)
{
    try
    {
        QM::Editor::IViewEdit* pView = m_pApp->GetActiveViewEdit();
        if (!pView)
            return false;
        const auto pos = DocPosAtPoint(pView, x, y, false);
        QM::SyntaxParser::IObjectInterpreter* pInterpreter = ParserComponentOf(m_pApp)->GetInterpreter();
        if (!pos || !pInterpreter || !pInterpreter->Interpret(QM::Editor::SDocRange(*pos, *pos), 2))
            return false;
        m_sEntity = pInterpreter->GetFoundEntity();
        return true;
    }
    catch (...)
    {
        return false;
    }
}

std::wstring CSpecSymbolTTHandler::TextOf(const std::wstring& sEntity)
{
    if (sEntity.size() < 2)
        return {};
    // The name comes from the text: escaped like any outside text.
    const std::wstring sName = QM::Base::EscapeHtml(sEntity.substr(1, sEntity.size() - 2));
    return L"<font>&amp;" + sName + L"</font><font>;</font>";
}

std::wstring CSpecSymbolTTHandler::GetText()
{
    return TextOf(m_sEntity);
}
