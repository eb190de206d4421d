#pragma once
// The new site's wp-config.php, made from the package's wp-config-sample.php: the database's name,
// user, password and host (with ":" and the port when one is given) and the table prefix, each
// written as a PHP single-quoted literal, and the eight authentication keys and salts, which the
// sample leaves at one shared phrase, each given 64 random characters of its own. The define
// lines are found however the sample spaces them (blanks after "(" and around ",", either quote)
// and $table_prefix with any blanks before "="; each of the five must be there. The file's
// encoding, byte-order mark and line breaks are kept; only its owner writes it and only the web
// server's group reads it (0640), as it holds the database password.

#include "Lib/pluginkit/RandomToken.h"
#include "Plugins/Blogstead/Components/Project/BXSiteCreator.h"

#include <string>

namespace Blogstead
{

// The characters of a key or salt: printable ASCII without the blank, "'" and "\", so that the
// literal needs no escape.
std::wstring ConfigKeyAlphabet();

// Writes sFolder/wp-config.php from sFolder/wp-config-sample.php, which it replaces (the sample is
// removed). Raises CBXProjectExeption "Cannot correct blogstead settings file" with the reason
// (a missing sample, a line not found, a file that cannot be written).
void WriteSiteConfig(const std::wstring& sFolder, const SBXSiteValues& values,
                     const QM::PluginKit::RandomBytesSource& source = {});

} // namespace Blogstead
