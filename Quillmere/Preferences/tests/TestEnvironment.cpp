// Every preference test runs with its own per-user data folder and registry
// file, so nothing it writes (stores, logs) reaches the developer's own.

#include "Quillmere/Preferences/tests/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace PrefsTest
{

namespace
{

std::filesystem::path MakeRoot()
{
    std::string sTemplate = (std::filesystem::temp_directory_path() / "qm_prefs_XXXXXX").string();
    if (!mkdtemp(sTemplate.data()))
        throw std::runtime_error("cannot create a temporary folder");
    const std::filesystem::path root(sTemplate);
    std::filesystem::create_directories(root / "userdata");
    setenv("QM_USER_DATA", (root / "userdata").c_str(), 1);
    setenv("QM_REGISTRY_FILE", (root / "userdata" / "registry.db").c_str(), 1);
    return root;
}

// Made before the first test runs (not when the tests are only listed), and
// removed after the last.
class CTempRoot : public ::testing::Environment
{
public:
    void SetUp() override { TempRoot(); }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(TempRoot(), ec);
    }
};

[[maybe_unused]] ::testing::Environment* const g_pTempRoot =
    ::testing::AddGlobalTestEnvironment(new CTempRoot);

} // namespace

std::filesystem::path TempRoot()
{
    static const std::filesystem::path root = MakeRoot();
    return root;
}

std::filesystem::path NewTempFolder(const std::string& sName)
{
    static int nCount = 0;
    const std::filesystem::path folder = TempRoot() / (sName + "_" + std::to_string(++nCount));
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace PrefsTest
