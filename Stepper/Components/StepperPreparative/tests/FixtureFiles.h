#pragma once
// For the installation's tests: the engine file the build table names, and whole-file reads and
// writes of fixture files by their UTF-8 paths.

#include "Win/CodePage.h"
#include "Win/File.h"

#include <filesystem>
#include <string>

namespace QM::Testing
{

inline const std::string kEngineFile = "php_qm_step_8_2_nts_x64.so";

// The file's bytes, or "<none>" when it cannot be read.
inline std::string ReadFixture(const std::string& sPath)
{
    try
    {
        return Win::ReadWholeFile(Win::FromUtf8(sPath));
    }
    catch (const Win::CFileError&)
    {
        return "<none>";
    }
}

// Writes the file, making its folders first.
inline void WriteFixture(const std::string& sPath, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(sPath).parent_path());
    Win::WriteFileAtomic(Win::FromUtf8(sPath), bytes);
}

} // namespace QM::Testing
