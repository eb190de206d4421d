#pragma once
// For host tests: the application over a program folder of the test's own, without a main
// frame, with its data folder and settings store in a folder of the test's own.

#include "Quillmere/App/QuillmereApp.h"

#include <cstdlib>
#include <string>

namespace HostTest
{

class CHeadlessApp : public CQuillmereApp
{
public:
    explicit CHeadlessApp(std::wstring sProgramFolder)
        : CQuillmereApp(0, nullptr), m_sProgramFolder(std::move(sProgramFolder))
    {
    }
    std::wstring GetProgramFolder() override { return m_sProgramFolder + L"/"; }

protected:
    bool CreateMainFrame() override { return true; }
    bool LoadMainFrame() override { return true; }

private:
    std::wstring m_sProgramFolder;
};

// The per-user data folder and the settings store of the next start.
inline void UseDataFolder(const std::string& sFolder)
{
    setenv("QM_USER_DATA", sFolder.c_str(), 1);
    setenv("QM_REGISTRY_FILE", (sFolder + "/registry.db").c_str(), 1);
}

} // namespace HostTest
