#pragma once
// The colour settings behind IASManager::GetColorSettings: every colour
// variable registered with AddColorVariable, grouped by language on the
// "Editor/Colors" page, and the colour-scheme manager. The preference manager
// constructs them with itself; they make the page and hand it to the manager,
// which owns it from then on.
//
// Variables registered after Init belong to their group on the page but are
// neither stored in nor restored from colour schemes.

#include "Interface/SDK/IColorSettings.h"
#include "Quillmere/ColorSchemes/ColorScheme.h"

#include <boost/signals2/trackable.hpp>

#include <string>
#include <utility>
#include <vector>

namespace QM::SDK
{

class CColorTab;

class CColorSettings : public IColorSettings, public boost::signals2::trackable
{
public:
    explicit CColorSettings(IASManager* pManager);
    CColorSettings(const CColorSettings&) = delete;
    CColorSettings& operator=(const CColorSettings&) = delete;
    virtual ~CColorSettings();

    // Notes the sample file; LoadPreviewSamples reads it.
    int SetPreviewSample(std::wstring sGroup, std::wstring sSamplePath) override;
    // Gives the page's preview every sample noted since the last call, in the order given (a
    // file that cannot be read leaves its group's sample as it was). The page calls it before
    // its preview is shown or handed out.
    void LoadPreviewSamples();
    int SetGroupCaption(std::wstring sGroup, std::wstring sCaption) override;

    // A newly registered colour variable joins its group (made when new).
    void AddVariable(IPreferenceVariable* pVariable, const std::wstring& sGroup);
    // Once, after the main frame exists: the scheme manager starts with the variables
    // registered so far.
    void Init(IApplication* pApp);
    // The same without an application object (folders ending with '/').
    void Init(IQMRegistryManager* pStore, const std::wstring& sDataFolder,
              const std::wstring& sProgramFolder);

    CCSManager* GetSchemeManager() { return &m_schemes; }
    // The page, owned by the preference manager.
    CColorTab* GetPage() const { return m_pPage; }
    const std::vector<IPreferenceVariable*>& GetVariables() const { return m_aVariables; }

private:
    void LoadPreviewSample(const std::wstring& sGroup, const std::wstring& sSamplePath);

    IASManager* m_pManager;
    std::vector<IPreferenceVariable*> m_aVariables;
    CColorTab* m_pPage;
    CCSManager m_schemes;
    // (group, sample file) not read yet.
    std::vector<std::pair<std::wstring, std::wstring>> m_aPendingSamples;
};

} // namespace QM::SDK
