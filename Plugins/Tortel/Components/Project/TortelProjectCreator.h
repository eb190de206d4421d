#pragma once
// The Tortel site creator: an empty project folder becomes a working Tortel site (the release
// unpacked, the security salt and cipher seed written into app/config/core.php and, with a
// database, app/config/database.php made from its template with the default connection filled
// in, the database user, its rights and the database made). The shared framework-site creation
// does the work with these traits.

#include "Lib/pluginkit/FrameworkSiteCreator.h"
#include "Lib/pluginkit/PluginException.h"

#include <string>

namespace Tortel
{

// The plug-in's error of a site creation. The name keeps the spelling other code knows it by.
class CTortelProjectExeption : public QM::PluginKit::CPluginException
{
public:
    using CPluginException::CPluginException;
};

struct STortelSiteTraits
{
    static QM::PluginKit::SFrameworkSiteRecipe Recipe(QM::SDK::IApplication* pApp);
};

// The names of the security answers in SFrameworkSiteAnswers::mExtra.
inline constexpr const wchar_t* kSaltAnswer = L"salt";
inline constexpr const wchar_t* kCipherSeedAnswer = L"cipherseed";

class CTortelProjectCreator : public QM::PluginKit::CFrameworkSiteCreator<STortelSiteTraits>
{
public:
    // The salt and the cipher seed into the core configuration; an empty answer leaves its line.
    static void EditCoreConfig(const std::wstring& sFolder, const QM::PluginKit::SFrameworkSiteAnswers& answers);
    // database.php made from its template, then the default connection's five values.
    static void EditDatabaseConfig(const std::wstring& sFolder, const QM::PluginKit::SFrameworkSiteAnswers& answers);
};

// The release's address when the setting "Tortel"/"ReleaseUrl" is unset.
inline constexpr const wchar_t* kTortelReleaseUrl = L"https://github.com/tortel/tortel/archive/refs/tags/2.6.5.zip";

} // namespace Tortel
