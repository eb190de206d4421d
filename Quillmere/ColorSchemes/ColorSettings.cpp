#include "Quillmere/ColorSchemes/ColorSettings.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IASManager.h"
#include "Lib/xml/ColorProfile.h"
#include "Logger/Logger.h"
#include "Quillmere/ColorSchemes/ColorTab.h"

namespace QM::SDK
{

CColorSettings::CColorSettings(IASManager* pManager)
    : m_pManager(pManager), m_pPage(new CColorTab(pManager, this)), m_schemes(pManager)
{
    m_pManager->AddCustomPreferenceTab(m_pPage);
}

// The page belongs to the preference manager, which releases it before the colour settings go.
CColorSettings::~CColorSettings() = default;

// Only the colours page shows the samples: they are read when it first asks for them, not while
// the program starts.
int CColorSettings::SetPreviewSample(std::wstring sGroup, std::wstring sSamplePath)
{
    m_aPendingSamples.emplace_back(std::move(sGroup), std::move(sSamplePath));
    return 0;
}

void CColorSettings::LoadPreviewSamples()
{
    // Taken first: a sample given while these load waits for the next call.
    const std::vector<std::pair<std::wstring, std::wstring>> aPending = std::move(m_aPendingSamples);
    m_aPendingSamples.clear();
    for (const auto& [sGroup, sSamplePath] : aPending)
        LoadPreviewSample(sGroup, sSamplePath);
}

void CColorSettings::LoadPreviewSample(const std::wstring& sGroup, const std::wstring& sSamplePath)
{
    std::vector<SColorSample> aSamples;
    for (const QM::XML::SColorSample& entry : QM::XML::LoadColorProfile(sSamplePath))
        if (IPreferenceVariable* pVariable = m_pManager->GetVariable(sGroup + L":" + entry.sName))
            aSamples.push_back(SColorSample{pVariable, entry.sText});
    // A file that could not be read leaves the group's sample as it was.
    if (aSamples.empty())
        return;
    try
    {
        m_pPage->SetSample(aSamples, sGroup);
    }
    catch (const QM::Base::CWorkError& e)
    {
        // Without the editor's font variables there is no preview to give the sample to.
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                L"No colour preview for " + sGroup + L": " + e.GetMessage());
    }
}

int CColorSettings::SetGroupCaption(std::wstring sGroup, std::wstring sCaption)
{
    m_pPage->SetGroupCaption(sGroup, sCaption);
    return 0;
}

void CColorSettings::AddVariable(IPreferenceVariable* pVariable, const std::wstring& sGroup)
{
    m_pPage->AddGroupVariable(pVariable, sGroup);
    m_aVariables.push_back(pVariable);
}

void CColorSettings::Init(IApplication* pApp)
{
    m_schemes.Init(pApp, m_aVariables);
}

void CColorSettings::Init(IQMRegistryManager* pStore, const std::wstring& sDataFolder,
                          const std::wstring& sProgramFolder)
{
    m_schemes.Init(pStore, sDataFolder, sProgramFolder, m_aVariables);
}

} // namespace QM::SDK
