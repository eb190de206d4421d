#pragma once
// The portable option and its preferences page "IDE/Portable": the choice
// between the standard (registry) and the portable installation, and "Save
// to registry anyway", which lets writes reach the registry as well.

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <functional>

namespace QM::SDK
{

class IASManager;
class IPreferenceVariable;

class CPoVerSettings
{
public:
    static constexpr const wchar_t* kPage = L"IDE/Portable";
    static constexpr const wchar_t* kStandardVar = L"Portable:Standard";
    static constexpr const wchar_t* kEnableVar = L"Portable:Enable";
    static constexpr const wchar_t* kSaveAnywayVar = L"Portable:SaveAnyway";
    static constexpr const wchar_t* kDescription =
        L"The Portable Version option makes possible the application to be used on different system, with a "
        L"same state, as it used locally, by saving all the data within the Quillmere data folder.";

    // bEnabled: the option as the marker file gave it. "Save to registry
    // anyway" starts on, as its variable's default, until the page is built.
    explicit CPoVerSettings(bool bEnabled) : m_bEnabled(bEnabled) {}

    bool IsEnabled() const { return m_bEnabled; }
    bool IsSaveAnyway() const { return m_bSaveAnyway; }

    // Puts the description, the caption and the three variables on the page,
    // sets them from the option, and follows them from then on: switching
    // "Portable:Enable" calls fnModeChanged with the new state (1 on, 0 off).
    void BuildPage(IASManager& manager, std::function<void(int)> fnModeChanged);

private:
    void OnEnableChanged(IPreferenceVariable* pVariable);
    void OnSaveAnywayChanged(IPreferenceVariable* pVariable);

    // Read under the settings store's lock by any thread, set by the page on the UI thread.
    std::atomic<bool> m_bEnabled;
    std::atomic<bool> m_bSaveAnyway{true};
    std::function<void(int)> m_fnModeChanged;
    boost::signals2::scoped_connection m_conEnable;
    boost::signals2::scoped_connection m_conSaveAnyway;
};

} // namespace QM::SDK
