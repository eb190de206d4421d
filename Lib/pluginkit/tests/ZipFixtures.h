#pragma once
// For the unpacking tests: archives made at run time with Python's zipfile, by the name of a case
// (never checked in), and a listing of a folder to compare before and after.

#include <string>
#include <vector>

namespace PluginKitTests
{

// Writes the archive of the case into sPath; false (with a test failure) when Python fails.
bool MakeZip(const std::string& sCase, const std::string& sPath);

// Every path below the folder (links not followed), sorted, folders with a trailing "/".
std::vector<std::string> ListTree(const std::string& sFolder);

} // namespace PluginKitTests
