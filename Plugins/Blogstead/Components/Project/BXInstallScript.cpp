#include "Plugins/Blogstead/Components/Project/BXInstallScript.h"

#include "Win/Path.h"

#include <algorithm>

namespace Blogstead
{

std::string InstallCode()
{
    return R"PHP(define( 'WP_INSTALLING', true );
 require_once( dirname( dirname( __FILE__ ) ) . '/wp-load.php' );
require_once( dirname( __FILE__ ) . '/includes/upgrade.php' );
require_once(dirname(dirname(__FILE__)) . '/wp-includes/wp-db.php');
$php_version    = phpversion();
$mysql_version  = $wpdb->db_version();
$php_compat     = version_compare( $php_version, $required_php_version, '>=' );
$mysql_compat   = version_compare( $mysql_version, $required_mysql_version, '>=' ) || file_exists( WP_CONTENT_DIR . '/db.php' );
$weblog_title = (string) $qm['blogtitle'];
$user_name = (string) $qm['adminlogin'];
$admin_password = (string) $qm['adminpass'];
$admin_password_check = (string) $qm['adminpass'];
$admin_email = (string) $qm['adminmail'];
$public = (int) $qm['public'];
$result = wp_install($weblog_title, $user_name, $admin_email, $public, '', wp_slash($admin_password));
if (is_array($result) && !empty($result['user_id'])) {
  qm_done();
} else {
  echo is_wp_error($result) ? $result->get_error_message() : 'The installer gave no administrator';
}
)PHP";
}

std::string InstallValuesJson(const SBXSiteValues& values)
{
    using QM::PluginKit::CInstallerRunner;
    return "{\"blogtitle\":" + CInstallerRunner::JsonString(values.sBlogTitle) +
           ",\"adminlogin\":" + CInstallerRunner::JsonString(values.sAdminLogin) +
           ",\"adminpass\":" + CInstallerRunner::JsonString(values.sAdminPassword) +
           ",\"adminmail\":" + CInstallerRunner::JsonString(values.sAdminMail) +
           ",\"public\":" + (values.bPublic ? "1" : "0") + "}";
}

QM::PluginKit::SInstallerAnswer RunInstaller(const std::wstring& sFolder, const SBXSiteValues& values,
                                             const Win::CStopFlag* pStop)
{
    QM::PluginKit::SInstallerRun run;
    run.sSiteFolder = Win::Path::Join(sFolder, L"wp-admin") + L"/";
    // The script sits in wp-admin/, so its address is below the site's.
    std::wstring sAddress = values.sProjectUrl;
    if (!sAddress.empty() && sAddress.back() != L'/')
        sAddress += L'/';
    run.sSiteAddress = sAddress + L"wp-admin/";
    run.sCode = InstallCode();
    run.sValuesJson = InstallValuesJson(values);
    run.pStop = pStop;
    QM::PluginKit::SInstallerAnswer answer = QM::PluginKit::CInstallerRunner().Run(run);
    std::fill(run.sValuesJson.begin(), run.sValuesJson.end(), '\0');
    return answer;
}

} // namespace Blogstead
