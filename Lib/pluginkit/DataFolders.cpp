#include "Lib/pluginkit/DataTables.h"

#include "Interface/SDK/IApplication.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Path.h"

// Where a plug-in's files lie, apart from the reading of its tables: the help providers find
// their indexes here without the windowing half the tables' error box needs.

namespace QM::PluginKit
{

std::wstring DataFile(QM::SDK::IApplication* pApp, std::wstring_view sRelative)
{
    return Win::Path::Join(Win::GetPluginFolder(pApp ? pApp->GetProgramFolder() : std::wstring()),
                           Win::Path::ToNative(sRelative));
}

std::wstring StateFolder(const std::wstring& sName)
{
    const std::wstring sPlugins = Win::Path::Join(Win::EnsureUserDataFolder(), L"Plugins");
    Win::CreateFolder(sPlugins, false, 0700);
    const std::wstring sFolder = Win::Path::Join(sPlugins, sName);
    Win::CreateFolder(sFolder, false, 0700);
    return sFolder;
}

} // namespace QM::PluginKit
