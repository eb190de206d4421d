#include "Quillmere/Components/ToolTip/Handlers/ColorTTHandler.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IObjectInterpreter.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/helpers/HtmlText.h"
#include "Quillmere/Components/ToolTip/Handlers/HoverPoint.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Gdi.h"

#include <cstdio>

CColorTTHandler::CColorTTHandler(QM::SDK::IToolTipManager* pManager, QM::SDK::IApplication* pApp) : m_pApp(pApp)
{
    std::shared_ptr<QM::SDK::IToolTipHandelr> pSelf(this);
    pManager->AddHandler(pSelf);
    pManager->AddCustomDrawer(pSelf, new CColorTTDrawer(this));
}

CColorTTHandler::~CColorTTHandler() = default;

QM::Editor::CTextIterator CColorTTHandler::GetTextPosition()
{
    throw QM::Base::CNotImplementedYetError(62, "Components\\ToolTip\\Handlers\\ColorTTHandler");
}

bool CColorTTHandler::CheckPosition(int x, int y)
{
    try
    {
        QM::Editor::IViewEdit* pView = m_pApp->GetActiveViewEdit();
        const auto pos = DocPosAtPoint(pView, x, y, false);
        QM::SyntaxParser::IObjectInterpreter* pInterpreter = ParserComponentOf(m_pApp)->GetInterpreter();
        if (!pos || !pInterpreter || !pInterpreter->Interpret(QM::Editor::SDocRange(*pos, *pos), 1))
            return false;
        m_crColor = pInterpreter->GetColorInfo().crColor;
        m_sColorName = pInterpreter->GetColorName();
        return true;
    }
    catch (...)
    {
        return false;
    }
}

std::wstring CColorTTHandler::HexText(Win::COLORREF crColor)
{
    wchar_t sz[16];
    std::swprintf(sz, 16, L"#%02X%02X%02X", unsigned(Win::GetRValue(crColor)), unsigned(Win::GetGValue(crColor)),
                  unsigned(Win::GetBValue(crColor)));
    return sz;
}

void CColorTTDrawer::Draw(Win::CDC* pDC, const Win::RECT& rcClient)
{
    const Win::RECT rcSwatch{rcClient.left + 5, rcClient.top + 5, rcClient.right - 5, rcClient.bottom - 50};
    pDC->FillSolidRect(&rcSwatch, m_pHandler->GetColor());
    Win::CFont font;
    font.CreatePointFont(90, L"MS Shell Dlg", pDC);
    Win::CFont* pOldFont = pDC->SelectObject(&font);
    const int nOldMode = pDC->SetBkMode(Win::TRANSPARENT);
    Win::RECT rcHex{rcSwatch.left, rcSwatch.bottom, rcSwatch.right, rcSwatch.bottom + 15};
    pDC->DrawText(CColorTTHandler::HexText(m_pHandler->GetColor()), &rcHex, Win::DT_LEFT | Win::DT_SINGLELINE);
    Win::RECT rcName{rcSwatch.left, rcHex.bottom, rcSwatch.right, rcHex.bottom + 15};
    pDC->DrawText(m_pHandler->GetColorName(), &rcName, Win::DT_LEFT | Win::DT_SINGLELINE);
    pDC->SetBkMode(nOldMode);
    pDC->SelectObject(pOldFont);
    font.DeleteObject();
}
