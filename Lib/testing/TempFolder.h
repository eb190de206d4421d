#pragma once
// For tests: a new empty folder in the temporary folder, removed with everything in it when the
// object goes.

#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace QM::Testing
{

// Where tests make their folders, as UTF-8 bytes: the temporary folder the program itself uses
// ($TMPDIR when set to an absolute path, else /tmp), so that a run given a folder in memory
// (CI's) keeps the tests' many small files off the disk.
inline std::string TempRoot()
{
    return Win::ToOsPath(Win::GetTempFolder());
}

class CTempFolder
{
public:
    explicit CTempFolder(const char* pszPrefix = "qm_test")
    {
        std::string sTemplate = TempRoot() + "/" + pszPrefix + "_XXXXXX";
        if (mkdtemp(sTemplate.data()))
            m_sPath = sTemplate;
        else
            ADD_FAILURE() << "cannot make a temporary folder";
    }
    ~CTempFolder()
    {
        std::error_code error;
        if (!m_sPath.empty())
            std::filesystem::remove_all(m_sPath, error);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    // The folder as UTF-8 bytes.
    const std::string& Path() const { return m_sPath; }
    // The folder as the program's own text.
    std::wstring W() const { return Win::FromUtf8(m_sPath); }
    // Writes the bytes to the file at the path below the folder ("a/b/c.txt"), making the folders
    // on its way; the path of the file, as UTF-8 bytes.
    std::string Write(const std::string& sRelative, const std::string& sBytes) const
    {
        const std::filesystem::path path = m_sPath + "/" + sRelative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << sBytes;
        return path.string();
    }

private:
    std::string m_sPath;
};

} // namespace QM::Testing
