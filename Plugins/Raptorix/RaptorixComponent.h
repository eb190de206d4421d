#pragma once
// The Raptorix plug-in's one component: for now the Volt templates, which it registers with the
// parser's document manager (the Volt document factory) and with the preferences (the Volt
// colours and fonts, the Volt sample of the colours page).

#include "Interface/SDK/Component.h"
#include "Interface/SDK/IPlugin.h"
#include "Lib/pluginkit/template/GuestStyleBinder.h"
#include "Plugins/Raptorix/Components/Synx/parser/VoltStates.h"

#include <memory>

namespace QM::PluginKit
{
class CTemplateKeywords;
}
class CVoltSynxDocFactory;

class CRaptorixComponent : public QM::SDK::CStorageImpl<QM::SDK::IPlugin>
{
public:
    CRaptorixComponent();
    ~CRaptorixComponent() override;

    std::wstring GetPluginName() override { return L"Raptorix"; }
    std::wstring GetComponentName() override { return L"CRaptorixComponent"; }
    void SetApplication(QM::SDK::IApplication* pApp) override { m_pApp = pApp; }
    // The Volt factory added to the parser's document manager, then the Volt colours.
    void InitPlugin(QM::SDK::IApplication* pApp) override;
    Win::HICON GetIcon() override { return nullptr; }
    void OnPluginsInitialized(QM::SDK::IApplication*) override {}
    // The component is the library's own and lives on if the program starts again in the same
    // process: nothing of this program's preferences and parser may stay bound to it.
    void OnShutdown() override;

    // Binds the 17 Volt regions to their colour and font preferences, follows the preferences
    // dialog, and hands the colours page "RaptorixData/cp_volt.xml" as the Volt sample.
    void LoadVoltColorProfile(QM::SDK::IApplication* pApp);
    // The regions take their preferences' current colours and fonts.
    void ApplyVoltColors() { m_styles.Apply(); }

    const SVoltRegionSet& GetVoltRegions() const { return m_regions; }
    const QM::PluginKit::CGuestStyleBinder& GetVoltStyles() const { return m_styles; }
    const std::shared_ptr<CVoltSynxDocFactory>& GetVoltFactory() const { return m_pFactory; }

private:
    QM::SDK::IApplication* m_pApp = nullptr;
    SVoltRegionSet m_regions;
    std::unique_ptr<QM::PluginKit::CTemplateKeywords> m_pKeywords;
    std::shared_ptr<CVoltSynxDocFactory> m_pFactory;
    QM::PluginKit::CGuestStyleBinder m_styles;
};
