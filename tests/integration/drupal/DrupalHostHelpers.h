#pragma once
// Helpers of the Drupal host test programs over the program's running host: include this after
// the program's QM_RUNNING_HOST, at file scope, so that each program's helpers reach its own
// Host().

#include "Interface/Projectory/IProjectory.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Drupal/Components/DrupalComponent.h"
#include "Win/CodePage.h"

#include <boost/signals2/connection.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

inline Drupal::CDrupalComponent* Plugin()
{
    return dynamic_cast<Drupal::CDrupalComponent*>(Host().Get().GetPlugin(L"Drupal Plugin"));
}

inline QM::SyntaxParser::IParserComponent& Parser()
{
    return *dynamic_cast<QM::SyntaxParser::IParserComponent*>(Host().Get().GetComponent(L"IParserComponent").get());
}

inline QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

inline void WriteFile(const std::string& sPath, const std::string& sText)
{
    std::filesystem::create_directories(std::filesystem::path(sPath).parent_path());
    std::ofstream(sPath, std::ios::binary) << sText;
}

// Opens the project and waits for the code model's run over it.
inline void OpenAndWaitForTheRun(const std::wstring& sProjectFile)
{
    bool bParsed = false;
    boost::signals2::scoped_connection parsed =
        Parser().GetCodeStructure()->sigProjectParsed.connect([&bParsed] { bParsed = true; });
    Project().OpenProject(sProjectFile);
    ASSERT_TRUE(Project().IsOpened());
    ASSERT_TRUE(QM::Testing::PumpUntil([&] { return bParsed; }, 30000)) << "the project's run ends";
    QM::Testing::Pump();
}

// A site folder "site" in a temporary folder of its own: "modules/system/system.info" with the
// lines given (the version Drupal names itself by) and an empty project file "site.qmpprj".
class CDrupalSiteFolder
{
public:
    CDrupalSiteFolder(const char* szTempPrefix, const std::string& sSystemInfo) : m_folder(szTempPrefix)
    {
        Write("modules/system/system.info", "name = System\n" + sSystemInfo);
        Write("site.qmpprj",
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    }
    void Write(const std::string& sRelative, const std::string& sText) const { WriteFile(File(sRelative), sText); }
    std::string File(const std::string& sRelative) const { return m_folder.Path() + "/site/" + sRelative; }
    std::wstring Path(const std::string& sRelative) const { return Win::FromUtf8(File(sRelative)); }
    std::wstring Folder() const { return Win::FromUtf8(m_folder.Path() + "/site"); }
    // Opens the site's project and waits for the code model's run over it.
    void Open() const { OpenAndWaitForTheRun(Path("site.qmpprj")); }

private:
    QM::Testing::CTempFolder m_folder;
};

// The system.info lines of a Drupal 7.22 site.
inline const char* const kDrupal7Info = "version = \"7.22\"\ncore = \"7.x\"\n";

} // namespace
