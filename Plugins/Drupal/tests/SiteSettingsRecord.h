#pragma once
// For tests: the site wizard's settings as a plain record, read by the creators as the wizard's.

#include "Plugins/Drupal/Components/DrupalSiteSettings.h"

namespace Drupal::Testing
{

struct SSiteSettingsRecord : SSiteSettingsValues
{
    SSiteSettingsRecord()
    {
        sAdminLogin = L"admin";
        sAdminPassword = L"secret";
        sAdminMail = L"admin@example.test";
        sProjectUrl = L"http://127.0.0.1/";
        sDbHost = L"127.0.0.1";
        sDbName = L"site";
        sDbUser = L"siteuser";
        sDbPassword = L"sitepass";
        sProfile = L"minimal";
        sProjectName = L"Site";
    }
};

} // namespace Drupal::Testing
