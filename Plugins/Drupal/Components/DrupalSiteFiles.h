#pragma once
// The files of a Drupal site the creators make: the template and module copies of Drupal 5 and
// 6 sites, a tree's removal, and the settings file pointed at the site's database. Every copy and
// removal is confined below its target folder (nothing planted there, no link, redirects a
// write) and reads its source without following links; what fails is collected, path and
// reason, and the walk goes on, so that the step can fail with the whole list instead of leaving
// a site half copied without a word. Folders end with "/".

#include "Win/ConfinedTree.h"

#include <atomic>
#include <string>
#include <vector>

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

using SiteFileFailures = std::vector<Win::STreeFailure>;

// What sSource holds copied into the folder sTarget, which must exist; false when pStop ended it.
bool CopyFolderTree(const std::wstring& sSource, const std::wstring& sTarget, SiteFileFailures& aFailures,
                    const std::atomic<bool>* pStop = nullptr);
// The template copied into the site folder, leaving out every folder whose path holds
// "themes/engines/smarty" (the Smarty engine comes only with the Smarty choice).
bool CopySiteTemplate(const std::wstring& sSource, const std::wstring& sSiteFolder, SiteFileFailures& aFailures,
                      const std::atomic<bool>* pStop = nullptr);
// The folders of sCollection named exactly (letter case too) as an entry of aModules, in the
// list's order, copied into sModulesFolder (below the site folder) under that name; "forum"
// instead replaces the site's own "modules/forum" whole. Names without a folder are passed over.
void CopySiteModules(const std::wstring& sCollection, const std::wstring& sModulesFolder,
                     const std::wstring& sSiteFolder, const std::vector<std::wstring>& aModules,
                     SiteFileFailures& aFailures);
// The folder sRelative below the site folder removed with everything in it, no link followed.
void DeleteFolderTree(const std::wstring& sSiteFolder, const std::wstring& sRelative, SiteFileFailures& aFailures);

// Raises CDrupalExeption with the step's text and each failure's path and reason, one a line, when
// there are any.
void RaiseSiteFileFailures(const std::wstring& sStep, const SiteFileFailures& aFailures);

} // namespace Drupal
