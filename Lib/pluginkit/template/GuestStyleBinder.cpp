#include "Lib/pluginkit/template/GuestStyleBinder.h"

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IColorSettings.h"
#include "Lib/SynxBase/SynRegion.h"

namespace QM::PluginKit
{

namespace
{

// The style has both a background and a foreground to set.
constexpr int kColorAndBackground = 3;

} // namespace

CGuestStyleBinder::~CGuestStyleBinder() = default;

void CGuestStyleBinder::Bind(QM::SDK::IApplication* pApp, const std::vector<QM::SyntaxParser::CSynRegion*>& aRegions,
                             const std::wstring& sGroup, const std::wstring& sGroupCaption,
                             const std::wstring& sSamplePath)
{
    Unbind();
    QM::SDK::IASManager* pPrefs = pApp ? pApp->GetASManager() : nullptr;
    if (!pPrefs)
        return;
    for (QM::SyntaxParser::CSynRegion* pRegion : aRegions)
    {
        // The manager hands the variable made for the first region of a name to the later ones.
        if (QM::SDK::IPreferenceVariable* pColor = pPrefs->AddColorVariable(
                pRegion->GetName(), pRegion->GetLanguage(), pRegion->GetColor(), kColorAndBackground))
            m_aColors.emplace_back(pRegion, pColor);
        if (QM::SDK::IPreferenceVariable* pFont =
                pPrefs->RegisterVariable(pRegion->GetLanguage() + L":" + pRegion->GetName() + L"_fnt"))
        {
            pFont->SetInt(0, true, false);
            m_aFonts.emplace_back(pRegion, pFont);
        }
    }
    // Before the parser library's own handler (group 99), which repaints every open document
    // with the regions' colours as they are then.
    m_applied = pPrefs->m_sigApplied.connect(50, [this] { Apply(); });
    if (QM::SDK::IColorSettings* pColors = pPrefs->GetColorSettings())
    {
        pColors->SetPreviewSample(sGroup, sSamplePath);
        pColors->SetGroupCaption(sGroup, sGroupCaption);
    }
    Apply();
}

void CGuestStyleBinder::Apply()
{
    for (const auto& [pRegion, pVar] : m_aColors)
    {
        const QM::SDK::SPrefColor color = pVar->GetColor();
        if (m_bKeepStyles)
        {
            pRegion->SetTextColor(color.m_crFore);
            pRegion->SetBackColor(color.m_crBack);
        }
        else
            pRegion->SetColor(color.m_dwFlags, color.m_crBack, color.m_crFore);
    }
    for (const auto& [pRegion, pVar] : m_aFonts)
        pRegion->SetFontStyle(pVar->GetInt());
}

void CGuestStyleBinder::Unbind()
{
    m_applied.disconnect();
    m_aColors.clear();
    m_aFonts.clear();
}

} // namespace QM::PluginKit
