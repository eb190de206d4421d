#pragma once
// The Raptorix plug-in's one component, made with the plug-in kit's spine: its "Plug&ins" >
// "Raptorix" submenu (the go-to-site command and a separator), the "View" > "Autocomplete for
// ..." toggle of the framework's library "Raptorix", the Volt templates (their document factory,
// colours and fonts, the Volt sample of the colours page) and the document and project hook-up
// (Volt completion, the library while a Raptorix project is open), "Go To Corresponding File"
// between a controller's action and its view, and the framework's topics in the help pane.

#include "Lib/pluginkit/PluginSpine.h"
#include "Lib/pluginkit/template/GuestStyleBinder.h"
#include "Plugins/Raptorix/Components/DocManager/RaptorixDocManager.h"
#include "Plugins/Raptorix/Components/Navigation/RaptorixCorrespondingFileHandler.h"
#include "Plugins/Raptorix/Components/Synx/parser/VoltStates.h"

#include <memory>

namespace QM::PluginKit
{
class CTemplateKeywords;
class CTemplateWordsProvider;
} // namespace QM::PluginKit
class CVoltSynxDocFactory;

struct SRaptorixTraits
{
    static QM::PluginKit::SPluginDescription Describe();
    static void RegisterHelpProviders(QM::PluginKit::CPluginSpineBase& spine);
    static void OnInitPlugin(QM::PluginKit::CPluginSpineBase& spine);
    static void SwitchLibrary(QM::PluginKit::CPluginSpineBase& spine, const QM::PluginKit::SPreparsedLibrary& library,
                              bool bOn);
    static void OnShutdown(QM::PluginKit::CPluginSpineBase& spine);
};

class CRaptorixComponent : public QM::PluginKit::CPluginSpine<SRaptorixTraits>
{
public:
    // The preparse manager's name of the framework's library, and its toggle's command name.
    static constexpr const wchar_t* kLibraryName = L"Raptorix";
    static constexpr const wchar_t* kToggleCommandName = L"CRaptorixEnableACCmd";

    CRaptorixComponent();
    ~CRaptorixComponent() override;

    // Binds the 17 Volt regions to their colour and font preferences, follows the preferences
    // dialog, and hands the colours page "RaptorixData/cp_volt.xml" as the Volt sample.
    void LoadVoltColorProfile(QM::SDK::IApplication* pApp);
    // The regions take their preferences' current colours and fonts.
    void ApplyVoltColors() { m_styles.Apply(); }

    const SVoltRegionSet& GetVoltRegions() const { return m_regions; }
    const QM::PluginKit::CGuestStyleBinder& GetVoltStyles() const { return m_styles; }
    const std::shared_ptr<CVoltSynxDocFactory>& GetVoltFactory() const { return m_pFactory; }
    CRaptorixDocManager& GetDocManager() { return m_docManager; }
    CRaptorixCorrespondingFileHandler& GetCorrespondingFileHandler() { return m_correspondingFile; }
    // Null before the first start.
    const QM::PluginKit::CTemplateWordsProvider* GetVoltWords() const { return m_pWords.get(); }
    const QM::PluginKit::CTemplateKeywords* GetVoltKeywords() const { return m_pKeywords.get(); }

private:
    friend struct SRaptorixTraits;
    void Start();
    void Stop();

    SVoltRegionSet m_regions;
    std::unique_ptr<QM::PluginKit::CTemplateKeywords> m_pKeywords;
    std::unique_ptr<QM::PluginKit::CTemplateWordsProvider> m_pWords;
    std::shared_ptr<CVoltSynxDocFactory> m_pFactory;
    QM::PluginKit::CGuestStyleBinder m_styles;
    CRaptorixDocManager m_docManager;
    CRaptorixCorrespondingFileHandler m_correspondingFile;
};
