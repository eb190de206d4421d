#pragma once
// The preferences page "Frameworks/Settings": the one setting every framework plug-in shares, the
// address of the frameworks' download index ("Plugins\Frameworks" "IndexUrl"), with the note that
// an index is trusted only through a key listed in a trusted-keys file (no key is built in, so an
// address alone fetches nothing).
//
// The settings store's value stays the setting, where a packager or a test puts it: the page shows
// it and writes an applied address back there, and its own variable is never stored. An applied
// address that is no https one (nor http to this machine), or that holds user information, is
// refused with a message, and the setting keeps its address: a password typed into an address
// never reaches the settings.

#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace QM::PluginKit
{

inline constexpr const wchar_t* kFrameworksPage = L"Frameworks/Settings";
// The page's variable of the address.
inline constexpr const wchar_t* kIndexUrlVariable = L"frameworks_indexurl";

// Made by the first plug-in to start; the others find it made. Nothing without a preferences
// manager.
void AddFrameworksSettingsPage(QM::SDK::IApplication* pApp);

// The page's note: the sentence on trust and the trusted-keys files of this installation.
std::wstring FrameworksTrustNote(QM::SDK::IApplication* pApp);

} // namespace QM::PluginKit
