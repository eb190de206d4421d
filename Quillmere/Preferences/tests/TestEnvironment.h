#pragma once
// The temporary folder of one run of the preference tests.

#include <filesystem>
#include <string>

namespace PrefsTest
{

// Removed when the tests end.
std::filesystem::path TempRoot();
// A new, empty folder inside TempRoot.
std::filesystem::path NewTempFolder(const std::string& sName);

} // namespace PrefsTest
