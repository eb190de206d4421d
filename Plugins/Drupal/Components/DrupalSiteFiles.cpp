#include "Plugins/Drupal/Components/DrupalSiteFiles.h"

#include "Lib/pluginkit/ConfigRewriter.h"
#include "Logger/Logger.h"
#include "Plugins/Drupal/Components/DrupalExeption.h"
#include "Plugins/Drupal/Components/DrupalSiteSettings.h"

namespace Drupal
{

namespace
{

constexpr const wchar_t* kCannotCorrectSettings = L"Can't correct settings.php: can't open file";

} // namespace

void CorrectSiteSettings(const std::wstring& sSiteFolder, const IDrupalSiteSettings& settings)
{
    using QM::PluginKit::EConfigEscape;
    QM::PluginKit::CConfigRewriter rewriter;
    rewriter.SetValue(L"user", settings.GetDbUser(), EConfigEscape::PhpUrl);
    rewriter.SetValue(L"password", settings.GetDbPassword(), EConfigEscape::PhpUrl);
    rewriter.SetValue(L"host", settings.GetDbHost(), EConfigEscape::PhpSingleQuoted);
    const std::wstring sPort = settings.GetDbPort();
    // The port text is encoded on its own: the colon before it is the URL's.
    rewriter.SetValue(L"port", sPort.empty() ? sPort : L":" + QM::PluginKit::EscapeConfigValue(sPort, EConfigEscape::PhpUrl),
                      EConfigEscape::None);
    rewriter.SetValue(L"database", settings.GetDbName(), EConfigEscape::PhpUrl);
    rewriter.SetValue(L"prefix", settings.GetTablePrefix(), EConfigEscape::PhpSingleQuoted);
    // Only the sample line at the very start of a line is Drupal's own; an indented one is left
    // as the site's author wrote it.
    rewriter.AddRule(LR"(^\$db_url = 'mysql://username:password@)",
                     L"$db_url = 'mysql://{user}:{password}@{host}{port}/{database}'; ", true);
    rewriter.AddRule(LR"(^\$db_prefix = '')", L"$db_prefix = '{prefix}'; ");

    std::wstring sWhy;
    const std::wstring sFile = sSiteFolder + L"sites/default/settings.php";
    if (!rewriter.Rewrite(sFile, &sWhy))
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, L"The site's settings " + sFile + L": " + sWhy);
        throw CDrupalExeption(kCannotCorrectSettings, __LINE__, __FILE__);
    }
}

} // namespace Drupal
