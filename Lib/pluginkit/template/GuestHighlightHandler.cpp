#include "Lib/pluginkit/template/GuestHighlightHandler.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"

using namespace QM::SyntaxParser;

namespace QM::PluginKit
{

namespace
{

QM::SDK::IPreferenceVariable* EditorVariable(QM::SDK::IApplication* pApp, const std::wstring& sName)
{
    QM::SDK::IASManager* pPrefs = pApp ? pApp->GetASManager() : nullptr;
    QM::SDK::IPreferenceVariable* pVar = pPrefs ? pPrefs->GetVariable(sName) : nullptr;
    if (!pVar)
        throw QM::Base::CCriticalError(L"No preference " + sName, __LINE__, __FILE__);
    return pVar;
}

} // namespace

CGuestHighlightHandler::CGuestHighlightHandler(ISynxDocument* pDocument, QM::SDK::IApplication* pApp,
                                               std::wstring sLanguage)
    : m_pDocument(pDocument), m_pApp(pApp), m_sLanguage(std::move(sLanguage))
{
}

std::vector<SHighlightRange> CGuestHighlightHandler::GetPairs(const QM::Base::CTextPoint& ptCaret)
{
    ISynxStructuresKeeper* pKeeper = m_pDocument ? m_pDocument->GetStructuresKeeper() : nullptr;
    if (!pKeeper)
        return {};
    const SBracketKeeper pair = pKeeper->GetBracketAt(m_sLanguage, ptCaret);
    // A pair whose opening would lie before the text is no pair to show.
    if (!pair.m_bClosed || !(pair.m_ptOpenStart.y > 0 || pair.m_ptOpenStart.x >= 0))
        return {};
    return {SHighlightRange{pair.m_ptOpenStart.x, pair.m_ptOpenStart.y, pair.m_ptOpenEnd.x, pair.m_ptOpenEnd.y},
            SHighlightRange{pair.m_ptCloseStart.x, pair.m_ptCloseStart.y, pair.m_ptCloseEnd.x, pair.m_ptCloseEnd.y}};
}

QM::SDK::SPrefColor CGuestHighlightHandler::GetHighlightColors()
{
    return EditorVariable(m_pApp, L"Editor:Pair highlight")->GetColor();
}

int CGuestHighlightHandler::GetHighlightFont()
{
    return EditorVariable(m_pApp, L"Editor:Pair highlight_fnt")->GetInt();
}

} // namespace QM::PluginKit
