#pragma once
// For the host tests of a framework plug-in's site support: files written into fixture sites,
// documents opened in the running program and their parser documents, a project opened with the
// code model's run over it awaited, the code model's classes, a component stored in a document,
// a project type as a site wizard registers one, and an application over the program's parser
// and project manager with a program folder and help component of the test's own. Include this
// after the program's QM_RUNNING_HOST, at file scope, so that the helpers reach its own Host().

#include "Interface/DynHelp/IHelpLensComponent.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectType.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/PumpUntil.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace SiteHostKit
{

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

// Whether the code model holds a member of that name in a class of that name.
inline bool ModelHasMember(const std::wstring& sClass, const std::wstring& sMember)
{
    auto* pTree = Parser().GetCodeStructure()->GetPhpTree();
    std::lock_guard lock(pTree->m_cs);
    for (auto* n = pTree->GetRoot(); n; n = std::remove_pointer_t<decltype(pTree)>::next(n))
        if (n->data.m_sName == sClass)
            for (auto* c = n->first_child; c; c = c->next_sibling)
                if (c->data.m_sName == sMember)
                    return true;
    return false;
}

inline QM::SDK::IDocument* Open(const std::wstring& sPath)
{
    return Host().Get().GetDocManager()->OpenAndShowDocument(sPath, nullptr);
}

inline std::shared_ptr<QM::SyntaxParser::ISynxDocument> SynxOf(QM::SDK::IDocument* pHost)
{
    return pHost ? Parser().GetSynxDocManager()->GetDocument(pHost) : nullptr;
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

// A component a document stores under its name, standing in for a part a later feature makes.
class CNamedComponent final : public QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>
{
public:
    explicit CNamedComponent(std::wstring sName) : m_sName(std::move(sName)) {}
    void InitComponent(QM::SyntaxParser::ISynxDocument*) override {}
    std::wstring GetComponentName() override { return m_sName; }

private:
    std::wstring m_sName;
};

// A project type as a site wizard's feature registers one.
class COfferedType final : public QM::Projectory::IProjectType
{
public:
    explicit COfferedType(std::wstring sName) : m_sName(std::move(sName)) {}
    int CreateProject(const std::wstring&, const std::wstring&, const std::wstring&) override { return 0; }
    std::wstring GetResultPath() override { return {}; }
    Win::HICON GetIcon() override { return nullptr; }
    Win::CBitmap* GetBitmap() override { return nullptr; }
    std::wstring GetDescription() override { return m_sName + L" site"; }
    std::wstring GetName() override { return m_sName + L" Project"; }

private:
    std::wstring m_sName;
};

// An application with the program's parser and project manager whose program folder is a folder
// of the test's, a help component of its own when asked, and no "MySQL Plugin".
class CFolderApp : public QM::Testing::CFakeApplication
{
public:
    CFolderApp(const std::string& sFolder, bool bHelp)
    {
        m_pDocManager = Host().Get().GetDocManager();
        m_sProgramFolder = Win::FromUtf8(sFolder) + L"/";
        for (const wchar_t* szName : {L"IParserComponent", QM::Projectory::kPMComponentName})
            for (const auto& pComponent : Host().Get().GetComponents(szName))
                AddComponent(pComponent);
        if (bHelp)
            AddComponent(m_pHelp);
    }
    QM::SDK::IPlugin* GetPlugin(const std::wstring&) override { return nullptr; }

    // The help component a test application lends: it keeps what it is given.
    class CHelp final : public QM::DynHelp::IHelpLensComponent, public QM::DynHelp::IHelpLensManager
    {
    public:
        void InitComponent(QM::SDK::IApplication*) override {}
        std::wstring GetComponentName() override { return L"IHelpLensComponent"; }
        QM::DynHelp::IHelpLensManager* GetHelpLensManager() override { return this; }
        QM::DynHelp::IHelpLensCtrl* GetHelpLensCtrl() override { return nullptr; }
        void AddHandler(std::shared_ptr<QM::DynHelp::IHelpLensHandler> pHandler) override { m_aHandlers.push_back(pHandler); }
        std::vector<std::shared_ptr<QM::DynHelp::IHelpLensHandler>> m_aHandlers;
    };
    std::shared_ptr<CHelp> m_pHelp = std::make_shared<CHelp>();
};

} // namespace SiteHostKit
