#include "Plugins/Drupal/Components/DrupalInstallScript.h"

#include "Lib/pluginkit/HtmlErrorDlg.h"
#include "Lib/pluginkit/RandomToken.h"
#include "Plugins/Drupal/Components/DrupalExeption.h"
#include "Plugins/Drupal/Components/DrupalSiteSettings.h"
#include "Plugins/Drupal/Components/DrupalTexts.h"
#include "Win/CodePage.h"
#include "Win/File.h"

namespace Drupal
{

namespace
{

const char* const kCannotExecute = "Cannot execute installation script";

// The settings arrays of the Drupal 7 and 8 installers, from the request's values.
const char* const kInstallSettings = R"PHP(  $settings = array(
    'parameters' => array(
      'profile' => (string) $qm['profile'],
      'locale' => 'en',
      'langcode' => 'en',
    ),
    'forms' => array(
      'install_settings_form' => array(
        'driver' => 'mysql',
        'mysql' => array(
          'database' => (string) $qm['dbname'],
          'username' => (string) $qm['dbuser'],
          'host' => (string) $qm['dbhost'],
          'port' => (string) $qm['dbport'],
          'password' => (string) $qm['dbpass'],
        ),
      ),
      'install_configure_form' => array(
        'site_name' => (string) $qm['sitename'],
        'site_mail' => (string) $qm['mail'],
        'account' => array(
          'name' => (string) $qm['admin'],
          'mail' => (string) $qm['mail'],
          'pass' => array(
            'pass1' => (string) $qm['adminpass'],
            'pass2' => (string) $qm['adminpass'],
          ),
        ),
        'update_status_module' => array(
          1 => TRUE,
          2 => TRUE,
        ),
        'clean_url' => TRUE,
      ),
    ),
  );
  $modules1 = array_values(array_map('strval', (array) $qm['modules']));
)PHP";

} // namespace

std::string WriteInstallScript(int nVersion)
{
    std::string s = R"PHP(require_once "./includes/bootstrap.inc";
require_once "./includes/install.inc";
require_once "./includes/module.inc";
require_once "./includes/unicode.inc";
require_once "./includes/common.inc";
require_once "./modules/user/user.module";
require_once "./modules/system/system.module";
)PHP";
    if (nVersion == 5)
        s += "function qm_verify_req() {\n  return 0;\n}\n";
    else
        s += R"PHP(function qm_verify_req() {
  $mem_lim = ini_get('memory_limit');
  if ($mem_lim && parse_size($mem_lim) < parse_size(DRUPAL_MINIMUM_PHP_MEMORY_LIMIT))
    return -1;
  return 0;
}
)PHP";
    s += R"PHP(function qm_drupal_inst_func() {
  global $qm;
  drupal_bootstrap(DRUPAL_BOOTSTRAP_FULL);
  $account = "";
  $userData = array('name' => (string) $qm['admin'], 'mail' => (string) $qm['mail'],
    'pass' => (string) $qm['adminpass'], 'status' => '1', 'init' => (string) $qm['mail'], 'roles' => NULL);
  user_save($account, $userData, "account");
  module_rebuild_cache();
  $modules_list = array_values(array_map('strval', (array) $qm['modules']));
  system_theme_data();
  $theme = (string) $qm['theme'];
  db_query("UPDATE {system} SET status = 1 WHERE type = 'theme' and name = '%s'", $theme);
  db_query("INSERT INTO {variable} VALUES('theme_default', '%s')", serialize($theme));
)PHP";
    if (nVersion == 6)
        s += R"PHP(  db_query("INSERT INTO {blocks} VALUES (1, 'user', '0', '%s', 1, 0, 'left', 0, 0, 0, '', '', -1)", $theme);
  db_query("INSERT INTO {blocks} VALUES (2, 'user', '1', '%s', 1, 0, 'left', 0, 0, 0, '', '', -1)", $theme);
  db_query("INSERT INTO {blocks} VALUES (3, 'system', '0', '%s', 1, 10, 'footer', 0, 0, 0, '', '', -1)", $theme);
)PHP";
    else
        s += R"PHP(  db_query("INSERT INTO {blocks} VALUES ('user', '0', '%s', 1, 0, 'left', 0, 0, 0, '', '')", $theme);
  db_query("INSERT INTO {blocks} VALUES ('user', '1', '%s', 1, 0, 'left', 0, 0, 0, '', '')", $theme);
)PHP";
    s += R"PHP(  drupal_install_modules($modules_list);
  menu_rebuild();
  cache_clear_all('*', 'cache', TRUE);
}
if (qm_verify_req() == -1) {
  echo 'need memory :', DRUPAL_MINIMUM_PHP_MEMORY_LIMIT;
} else {
  qm_drupal_inst_func();
  qm_done();
}
)PHP";
    return s;
}

std::string WriteDrupal7InstallScript()
{
    return std::string(R"PHP(set_time_limit(0);
define('DRUPAL_ROOT', getcwd());
define('MAINTENANCE_MODE', 'install');
require_once DRUPAL_ROOT . '/includes/install.core.inc';
)PHP") + kInstallSettings +
           R"PHP(install_drupal($settings);
module_enable($modules1, TRUE);
theme_enable(array((string) $qm['theme']));
variable_set('theme_default', (string) $qm['theme']);
drupal_flush_all_caches();
qm_done();
)PHP";
}

std::string WriteDrupal8InstallScript()
{
    return std::string(R"PHP(set_time_limit(0);
define('MAINTENANCE_MODE', 'install');
$class_loader = require getcwd() . '/autoload.php';
require_once getcwd() . '/core/includes/install.core.inc';
)PHP") + kInstallSettings +
           R"PHP(install_drupal($class_loader, $settings);
$theme_handler = Drupal::service('theme_handler');
$theme_inst = Drupal::service('theme_installer');
$theme_inst->install(array((string) $qm['theme']));
$theme_handler->setDefault((string) $qm['theme']);
Drupal::service('module_installer')->install($modules1);
$modules = Drupal::moduleHandler()->getModuleList();
qm_done();
)PHP";
}

std::string InstallScriptFor(const IDrupalSiteSettings& settings)
{
    const int nVersion = settings.GetDrupalVersion();
    if (nVersion >= 8)
        return WriteDrupal8InstallScript();
    if (nVersion == 7)
        return WriteDrupal7InstallScript();
    return WriteInstallScript(nVersion);
}

std::string InstallValuesJson(const IDrupalSiteSettings& settings)
{
    using QM::PluginKit::CInstallerRunner;
    std::string s = "{";
    auto add = [&s](const char* pszKey, const std::wstring& sValue) {
        s += std::string(s.size() > 1 ? "," : "") + "\"" + pszKey + "\":" + CInstallerRunner::JsonString(sValue);
    };
    add("admin", settings.GetAdminLogin());
    add("adminpass", settings.GetAdminPassword());
    add("mail", settings.GetAdminMail());
    add("theme", settings.GetTheme());
    add("profile", settings.GetProfile());
    add("dbname", settings.GetDbName());
    add("dbuser", settings.GetDbUser());
    add("dbpass", settings.GetDbPassword());
    add("dbhost", settings.GetDbHost());
    add("dbport", settings.GetDbPort());
    add("sitename", settings.GetProjectName());
    s += ",\"modules\":[";
    bool bFirst = true;
    for (std::wstring sModule : settings.GetSelectedModules())
    {
        // Drupal 8 names modules by machine names, which have no blanks.
        if (settings.GetDrupalVersion() >= 8)
            for (wchar_t& c : sModule)
                if (c == L' ')
                    c = L'_';
        s += (bFirst ? "" : ",") + CInstallerRunner::JsonString(sModule);
        bFirst = false;
    }
    return s + "]}";
}

QM::PluginKit::SInstallerAnswer RunInstallScript(const IDrupalSiteSettings& settings, const std::wstring& sSiteFolder,
                                                 const Win::CStopFlag* pStop)
{
    QM::PluginKit::SInstallerRun run;
    run.sSiteFolder = sSiteFolder;
    run.sSiteAddress = settings.GetProjectUrl();
    run.sCode = InstallScriptFor(settings);
    run.sValuesJson = InstallValuesJson(settings);
    run.pStop = pStop;
    return QM::PluginKit::CInstallerRunner().Run(run);
}

void CheckInstallAnswer(const QM::PluginKit::SInstallerAnswer& answer, const std::wstring& sPageFolder,
                        const ShowErrorPageFn& fnShow)
{
    using EOutcome = QM::PluginKit::SInstallerAnswer::EOutcome;
    switch (answer.eOutcome)
    {
    case EOutcome::Success: return;
    case EOutcome::Stopped: throw CDrupalExeption(L"Cancelled", __LINE__, __FILE__);
    case EOutcome::NoAnswer:
    case EOutcome::Refused:
        throw CDrupalExeption(Tr(kCannotExecute) + L"\n" + answer.sMessage, __LINE__, __FILE__);
    case EOutcome::Answered: break;
    }
    const std::string kMemory = "need memory :";
    if (answer.nStatus == 200 && answer.sBody.rfind(kMemory, 0) == 0)
        throw CDrupalExeption(Tr(kCannotExecute) + L"\n" + Tr("You must increase your PHP memory limit") +
                                  L"\n" + Tr("Set variable 'memory_limit' in you php.ini to") +
                                  Win::FromUtf8(answer.sBody.substr(kMemory.size())) +
                                  Tr(", restart Apache and push 'FINISH' button again."),
                              __LINE__, __FILE__);
    QM::PluginKit::ShowAnswerPage(answer.sBody, sPageFolder, L"dplinsterr-", fnShow);
    throw CDrupalExeption(Tr(kCannotExecute) + L"\n", __LINE__, __FILE__);
}

} // namespace Drupal
