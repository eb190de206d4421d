// A plug-in's data table: where it lies, and what a broken one costs the user (one message per
// file and run) and the loader (only what came after the fault).

#include "Lib/pluginkit/DataTables.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/xml/XmlSaxParser.h"
#include "Win/CodePage.h"
#include "Win/Folders.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

namespace
{

class CNames final : public QM::XML::IXmlElementHandler
{
public:
    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override
    {
        m_aNames.push_back(element.GetAttribute(L"name"));
        return nullptr;
    }
    void OnElementEnd(const QM::XML::SXmlElement&) override {}
    void Release() override {}
    std::vector<std::wstring> m_aNames;
};

std::wstring Write(const QM::Testing::CTempFolder& folder, const std::string& sName, const std::string& sText)
{
    std::ofstream(folder.Path() + "/" + sName, std::ios::binary) << sText;
    return Win::FromUtf8(folder.Path() + "/" + sName);
}

TEST(DataTables, ABrokenTableIsReportedOnceAndKeepsTheElementsBeforeTheFault)
{
    QM::Testing::CTempFolder folder("qm_tables");
    const std::wstring sPath =
        Write(folder, "hooks.xml", R"(<root><hook name="a"/><hook name="b"/><hook name="c"><hook name="d"></root>)");
    Win::CScriptedResponder responder;
    responder.Push(Win::IDOK);
    CNames names;
    EXPECT_FALSE(QM::PluginKit::LoadTable(sPath, &names, L"Drupal Plugin"));
    EXPECT_EQ(names.m_aNames, (std::vector<std::wstring>{L"", L"a", L"b", L"c", L"d"}));
    ASSERT_EQ(responder.GetRequests().size(), 1u);
    const Win::SDialogRequest& box = responder.GetRequests().front();
    EXPECT_EQ(box.eKind, Win::EDialogKind::MessageBox);
    EXPECT_EQ(box.sCaption, L"Drupal Plugin");
    EXPECT_NE(box.sText.find(L"Xml exception: "), std::wstring::npos) << testing::PrintToString(box.sText);
    EXPECT_NE(box.sText.find(sPath), std::wstring::npos) << "a file outside the program folder keeps its whole path";

    // The same file again, as the next document that wants it reads it: no second box.
    CNames again;
    EXPECT_FALSE(QM::PluginKit::LoadTable(sPath, &again, L"Drupal Plugin"));
    EXPECT_EQ(again.m_aNames.size(), 5u);
    EXPECT_EQ(responder.GetRequests().size(), 1u);
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);

    // A missing file is reported as well, once; a good one is read whole without a word.
    responder.Push(Win::IDOK);
    CNames none;
    EXPECT_FALSE(QM::PluginKit::LoadTable(Win::FromUtf8(folder.Path() + "/missing.xml"), &none, L"Drupal Plugin"));
    EXPECT_TRUE(none.m_aNames.empty());
    EXPECT_EQ(responder.GetRequests().size(), 2u);
    CNames whole;
    EXPECT_TRUE(QM::PluginKit::LoadTable(Write(folder, "good.xml", R"(<r><x name="1"/></r>)"), &whole, L"Drupal Plugin"));
    EXPECT_EQ(whole.m_aNames, (std::vector<std::wstring>{L"", L"1"}));
    EXPECT_EQ(responder.GetRequests().size(), 2u);
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

TEST(DataTables, ATableBesideTheProgramIsNamedFromTheProgramFolder)
{
    // A table of the program's own plug-ins' folder, as a plug-in ships it.
    const std::string sFolder = Win::ToUtf8(Win::GetProgramFolder()) + "/Plugins/PluginKitTestData";
    std::filesystem::create_directories(sFolder);
    const std::string sFile = sFolder + "/broken-" + std::to_string(::getpid()) + ".xml";
    std::ofstream(sFile, std::ios::binary) << "<root><a/>";
    Win::CScriptedResponder responder;
    responder.Push(Win::IDOK);
    CNames names;
    EXPECT_FALSE(QM::PluginKit::LoadTable(Win::FromUtf8(sFile), &names, L"Fixture"));
    std::filesystem::remove_all(sFolder);
    ASSERT_EQ(responder.GetRequests().size(), 1u);
    const std::wstring& sText = responder.GetRequests().front().sText;
    const std::wstring sRelative = L"Plugins/PluginKitTestData/" + Win::FromUtf8(std::filesystem::path(sFile).filename().string());
    EXPECT_NE(sText.find(L"FILE: " + sRelative), std::wstring::npos) << testing::PrintToString(sText);
    EXPECT_EQ(sText.find(Win::GetProgramFolder()), std::wstring::npos) << testing::PrintToString(sText);
}

TEST(DataTables, ADataFileLiesInThePlugInFolderThatTheHostLoadsFrom)
{
    QM::Testing::CFakeApplication app;
    app.m_sProgramFolder = L"/opt/quillmere/";
    unsetenv("QM_PLUGIN_FOLDER");
    EXPECT_EQ(QM::PluginKit::DataFile(&app, L"DrupalData/drupalhooks_ac.xml"),
              L"/opt/quillmere/Plugins/DrupalData/drupalhooks_ac.xml");
    EXPECT_EQ(QM::PluginKit::DataFile(&app, L"DrupalData\\drupal7_ac.xml"), L"/opt/quillmere/Plugins/DrupalData/drupal7_ac.xml");
    setenv("QM_PLUGIN_FOLDER", "/srv/test-plugins/", 1);
    EXPECT_EQ(QM::PluginKit::DataFile(&app, L"DrupalData/x.xml"), L"/srv/test-plugins/DrupalData/x.xml");
    EXPECT_EQ(Win::GetPluginFolder(), L"/srv/test-plugins");
    unsetenv("QM_PLUGIN_FOLDER");
    EXPECT_EQ(Win::GetPluginFolder(), Win::GetProgramFolder() + L"/Plugins");
}

TEST(DataTables, APlugInsStateFolderIsPrivateToTheUserAndLiesInTheUsersDataFolder)
{
    const std::wstring sFolder = QM::PluginKit::StateFolder(L"Drupal");
    EXPECT_EQ(sFolder, Win::GetUserDataFolder() + L"/Plugins/Drupal");
    for (const std::wstring& sMade : {sFolder, Win::GetUserDataFolder() + L"/Plugins"})
    {
        SCOPED_TRACE(testing::PrintToString(sMade));
        struct stat info = {};
        ASSERT_EQ(::stat(Win::ToUtf8(sMade).c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    // A second call finds it made.
    EXPECT_EQ(QM::PluginKit::StateFolder(L"Drupal"), sFolder);
}

} // namespace
