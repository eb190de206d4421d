#pragma once
// The files of a Drupal 5 or 6 site made from the plug-in's template: the settings file pointed at
// the site's database.

#include <string>

namespace Drupal
{

class IDrupalSiteSettings;

// The site folder's "sites/default/settings.php" with its "$db_url = 'mysql://username:password@"
// line (at the very start of a line) built from the settings, the user, password and database
// URL-encoded and every value escaped for the PHP literal, and its "$db_prefix = ''" line given
// the table prefix. The file keeps its encoding, byte-order mark, line breaks and permission bits;
// it is replaced whole or not at all. Throws CDrupalExeption "Can't correct settings.php: can't
// open file" when it cannot be read or written or has no "$db_url" line to replace (a site left
// pointing at the sample account would not run).
void CorrectSiteSettings(const std::wstring& sSiteFolder, const IDrupalSiteSettings& settings);

} // namespace Drupal
