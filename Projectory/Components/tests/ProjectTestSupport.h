#pragma once
// The project model as the component makes it, over an application without the host (its
// preferences kept in memory), with a folder of its own for the project's files.

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/TempFolder.h"
#include "Projectory/Components/Projectory.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace ProjectTest
{

class CProjectFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pModel = std::make_unique<QM::Projectory::CProjectory>();
        m_pModel->Initialise(&m_app);
        SetPreference(L"project_extensions", L"*.php;*.css;*.js;*.htaccess;");
    }
    void TearDown() override { m_pModel.reset(); }

    QM::Projectory::CProjectory& Model() { return *m_pModel; }

    void SetPreference(const std::wstring& sName, const std::wstring& sValue)
    {
        QM::SDK::IPreferenceVariable* pVariable = m_app.GetASManager()->GetVariable(sName);
        ASSERT_NE(pVariable, nullptr) << Win::ToUtf8(sName);
        pVariable->SetString(sValue);
    }
    QM::SDK::IPreferenceVariable* Setting(const std::wstring& sKey) { return Model().GetSetting(sKey); }

    // A path below the test's folder.
    std::wstring Path(const std::wstring& sRelative) const { return m_folder.W() + L"/" + sRelative; }
    // Writes a file (and the folders above it).
    std::wstring Write(const std::wstring& sRelative, const std::string& bytes = "x")
    {
        const std::wstring sPath = Path(sRelative);
        std::filesystem::create_directories(std::filesystem::path(Win::ToUtf8(sPath)).parent_path());
        std::ofstream(Win::ToUtf8(sPath), std::ios::binary) << bytes;
        return sPath;
    }
    std::string Read(const std::wstring& sRelative) const { return Win::ReadWholeFile(Path(sRelative)); }
    // Moves the file's last-write time by the seconds.
    void Touch(const std::wstring& sPath, int nSeconds)
    {
        const std::filesystem::path path(Win::ToUtf8(sPath));
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(nSeconds));
    }
    // A project file holding the given elements below its root.
    std::wstring WriteProject(const std::wstring& sRelative, const std::string& sChildren = "<settings></settings>")
    {
        return Write(sRelative, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"x\">" + sChildren +
                                    "</project>");
    }

    // The paths of the children of a node, in order, relative to the test's folder.
    std::vector<std::wstring> Children(QM::Projectory::IProjectory::sibling_iterator parent) const
    {
        std::vector<std::wstring> aNames;
        const std::wstring sBase = m_folder.W() + L"/";
        for (auto it = parent.begin(); it != parent.end(); ++it)
            aNames.push_back(it->path.rfind(sBase, 0) == 0 ? it->path.substr(sBase.size()) : it->path);
        return aNames;
    }
    QM::Projectory::IProjectory::sibling_iterator Root() { return Model().GetProjectTree()->begin(); }

    QM::Testing::CTempFolder m_folder{"qm_project"};
    QM::Testing::CFakeApplication m_app;
    Win::CScriptedResponder m_responder;
    std::unique_ptr<QM::Projectory::CProjectory> m_pModel;
};

} // namespace ProjectTest
