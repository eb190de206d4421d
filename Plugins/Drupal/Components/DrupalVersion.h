#pragma once
// The major Drupal release of a site folder, and the one the process last read: hook, menu and
// form completion and the module generator pick their tables by it.

#include <string>

namespace Drupal
{

// The major version the site's "modules/system/system.info" names in its first line that
// assigns "version" ("7.22" gives 7), recorded as the current version; -1, with the current
// version left as it was, for a folder without that file, a file without such a line or one
// whose first such line names an empty version. Raises nothing.
int DetectDrupalVersion(const std::wstring& sFolder);

// The version last recorded; -1 until a detection read one.
int GetDetectedDrupalVersion();

} // namespace Drupal
