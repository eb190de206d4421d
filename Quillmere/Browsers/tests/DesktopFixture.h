#pragma once
// For the browser tests: the desktop's folders (data and configuration, the user's and the
// system's) pointed at a temporary folder, with fixture desktop entries and mimeapps.list files
// written there. The previous values come back when the fixture goes.

#include "Lib/testing/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace BrowsersTest
{

class CDesktopFixture
{
public:
    CDesktopFixture()
    {
        for (const char* pszName : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
        {
            const char* pszOld = std::getenv(pszName);
            m_aOld.emplace_back(pszName, pszOld ? std::optional<std::string>(pszOld) : std::nullopt);
        }
        setenv("XDG_DATA_HOME", (Root() + "/home").c_str(), 1);
        setenv("XDG_DATA_DIRS", (Root() + "/sys1:" + Root() + "/sys2").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (Root() + "/config").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (Root() + "/etc").c_str(), 1);
    }
    ~CDesktopFixture()
    {
        for (const auto& [sName, old] : m_aOld)
            old ? setenv(sName.c_str(), old->c_str(), 1) : unsetenv(sName.c_str());
    }
    CDesktopFixture(const CDesktopFixture&) = delete;
    CDesktopFixture& operator=(const CDesktopFixture&) = delete;

    std::string Root() const { return m_root.Path(); }

    // A file below the root ("home/applications/firefox.desktop"), its folders made.
    void Write(const std::string& sRelative, const std::string& sText) const
    {
        const std::filesystem::path path = Root() + "/" + sRelative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << sText;
    }
    // A browser's entry in a data folder ("home", "sys1", "sys2").
    void Browser(const std::string& sFolder, const std::string& sId, const std::string& sName,
                 const std::string& sExec = "browser %u", const std::string& sExtra = "") const
    {
        Write(sFolder + "/applications/" + sId,
              "[Desktop Entry]\nType=Application\nName=" + sName + "\nName[de]=Localised " + sName +
                  "\nExec=" + sExec + "\nMimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\n" + sExtra);
    }
    // The default web browser, in the user's mimeapps.list.
    void Default(const std::string& sId) const
    {
        Write("config/mimeapps.list", "[Added Associations]\nx-scheme-handler/http=other.desktop;\n"
                                      "[Default Applications]\ntext/html=" + sId + "\nx-scheme-handler/http=" + sId + ";\n");
    }
    // A program that writes its arguments, one a line, to the file, and ends.
    std::string RecordingBrowser(const std::string& sOutput) const
    {
        const std::string sPath = Root() + "/bin/record-browser";
        Write("bin/record-browser", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + sOutput + ".part'\nmv '" +
                                        sOutput + ".part' '" + sOutput + "'\n");
        std::filesystem::permissions(sPath, std::filesystem::perms::owner_all);
        return sPath;
    }

private:
    QM::Testing::CTempFolder m_root{"qm_xdg"};
    std::vector<std::pair<std::string, std::optional<std::string>>> m_aOld;
};

} // namespace BrowsersTest
