#pragma once
// The Emberline site creator: an empty project folder becomes a working Emberline site (the
// release unpacked, its base URL written into application/config/config.php and, with a
// database, the connection into application/config/database.php, the database user, its rights
// and the database made). The shared framework-site creation does the work with these traits.

#include "Lib/pluginkit/FrameworkSiteCreator.h"
#include "Lib/pluginkit/PluginException.h"

#include <string>

namespace Emberline
{

// The plug-in's error of a site creation. The name keeps the spelling other code knows it by.
class CEMProjectExeption : public QM::PluginKit::CPluginException
{
public:
    using CPluginException::CPluginException;
};

struct SEMSiteTraits
{
    static QM::PluginKit::SFrameworkSiteRecipe Recipe(QM::SDK::IApplication* pApp);
};

class CEMProjectCreator : public QM::PluginKit::CFrameworkSiteCreator<SEMSiteTraits>
{
public:
    // The base URL into the main configuration file.
    static void EditConfig(const std::wstring& sFolder, const QM::PluginKit::SFrameworkSiteAnswers& answers);
    // The connection into the database configuration file.
    static void EditDatabaseConfig(const std::wstring& sFolder, const QM::PluginKit::SFrameworkSiteAnswers& answers);
};

// The release's address when the setting "Emberline"/"ReleaseUrl" is unset.
inline constexpr const wchar_t* kEmberlineReleaseUrl =
    L"https://github.com/emberline/emberline/archive/refs/tags/3.0.0.zip";

} // namespace Emberline
