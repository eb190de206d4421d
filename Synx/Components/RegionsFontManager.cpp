#include "Synx/Components/RegionsFontManager.h"

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SyntaxParser/ISynRegion.h"

namespace QM::SyntaxParser
{

std::wstring CRegionsFontManager::FontKeyOf(ISynRegion* pRegion)
{
    const std::wstring sLanguage = pRegion->GetLanguage();
    // JavaScript keeps the page name its colours are stored under.
    if (sLanguage == L"JS")
        return L"Java Script:" + pRegion->GetName() + L"_fnt";
    if (sLanguage == L"XML" || sLanguage == L"PHP" || sLanguage == L"CSS")
        return sLanguage + L":" + pRegion->GetName() + L"_fnt";
    return {};
}

QM::SDK::IPreferenceVariable* CRegionsFontManager::GetFontVariable(const ISynRegion* pRegion)
{
    for (const auto& [pEntry, pVar] : m_aFonts)
        if (pEntry == pRegion)
            return pVar;
    return nullptr;
}

void CRegionsFontManager::RegisterFontVariables(const std::vector<ISynRegion*>& aRegions)
{
    m_aRegions = aRegions;
    QM::SDK::IASManager* pPrefs = m_pApp ? m_pApp->GetASManager() : nullptr;
    if (!pPrefs)
        return;
    for (ISynRegion* pRegion : aRegions)
    {
        const std::wstring sKey = FontKeyOf(pRegion);
        if (sKey.empty())
            continue;
        QM::SDK::IPreferenceVariable* pVar = pPrefs->RegisterVariable(sKey);
        if (!pVar)
            continue;
        pVar->SetInt(0, true);
        m_aFonts.emplace_back(pRegion, pVar);
    }
}

void CRegionsFontManager::ApplyFontVariables()
{
    for (const auto& [pRegion, pVar] : m_aFonts)
        pRegion->SetFontStyle(pVar->GetInt());
}

} // namespace QM::SyntaxParser
