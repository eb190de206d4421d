#pragma once
// The TODO list in the running program: its parser library, editor and project manager loaded
// as a user starts it, offscreen, over a data folder of its own; files and a project in a
// temporary folder.

#include "tests/integration/synx/PopupEntries.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Quillmere/tests/RunningHost.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/Todo/TodoManager.h"
#include "Synx/Components/Todo/TodoTab.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/App.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace TodoTest
{

using QM::SyntaxParser::CTodoManager;
using QM::SyntaxParser::CTodoTab;
using QM::SyntaxParser::STodoItem;
using QM::SyntaxParser::STodoMark;

QM_RUNNING_HOST("qm_todo_host");

using VT = std::vector<std::pair<std::wstring, int>>;

using QM::Testing::Pump;
using QM::Testing::PumpUntil;
using QM::Testing::PopupEntries;

inline QM::SyntaxParser::CParserComponent& Parser()
{
    auto p = Host().Get().GetComponent(L"IParserComponent");
    auto* pParser = dynamic_cast<QM::SyntaxParser::CParserComponent*>(p.get());
    EXPECT_NE(pParser, nullptr);
    return *pParser;
}

inline CTodoManager& Manager()
{
    return *Parser().GetTodoManager();
}

inline CTodoTab& Tab()
{
    return *Manager().GetTab();
}

inline QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

inline QM::SDK::IDocManager& Documents()
{
    return *Host().Get().GetDocManager();
}

// The file's rows of the bar: (text, line) of each task under its file row.
inline std::vector<std::pair<std::wstring, int>> BarTasks(const std::wstring& sPath)
{
    std::vector<std::pair<std::wstring, int>> a;
    auto file = Tab().FindFile(sPath);
    for (auto it = CTodoTab::TModel::first_child(file); it.node; it = CTodoTab::TModel::next_sibling(it))
        a.emplace_back(it->m_strText, it->m_nLine);
    return a;
}

inline std::vector<std::wstring> BarFiles()
{
    std::vector<std::wstring> a;
    for (auto it = Tab().Model().begin(); it.node; it = CTodoTab::TModel::next_sibling(it))
        a.push_back(it->m_strFile);
    return a;
}

class CTodoFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Host().Get();
        m_sFolder = m_folder.W();
    }
    void TearDown() override
    {
        if (Project().IsOpened())
            Project().CloseProject(false);
        Documents().CloseAll()->Close();
        Pump();
    }

    std::wstring Write(const std::wstring& sName, const std::string& bytes)
    {
        const std::wstring sPath = m_sFolder + L"/" + sName;
        Win::CreateFolder(sPath.substr(0, sPath.rfind(L'/')), true);
        std::ofstream(Win::ToUtf8(sPath), std::ios::binary) << bytes;
        return sPath;
    }
    // A project over the folder "site" (its file "site.qmpprj"), with extra markup in its root.
    std::wstring WriteProject(const std::string& sExtra = {})
    {
        return Write(L"site/site.qmpprj",
                     "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"x\">"
                     "<settings></settings>" +
                         sExtra + "</project>");
    }
    QM::SDK::IDocument* Open(const std::wstring& sPath)
    {
        QM::SDK::IDocument* pDocument = Documents().OpenDocument(sPath, nullptr, true);
        EXPECT_NE(pDocument, nullptr) << Win::ToUtf8(sPath);
        return pDocument;
    }
    // Opens the file and waits for its first parse to reach the manager.
    QM::SDK::IDocument* OpenParsed(const std::wstring& sPath)
    {
        QM::SDK::IDocument* pDocument = Open(sPath);
        Parsed(pDocument);
        return pDocument;
    }
    static std::shared_ptr<QM::SyntaxParser::ISynxDocument> SynxOf(QM::SDK::IDocument* pDocument)
    {
        return Parser().GetSynxDocManager()->GetDocument(pDocument);
    }
    // Waits until the document's parser has run its first full parse.
    static void Parsed(QM::SDK::IDocument* pDocument)
    {
        bool bParsed = false;
        auto pSynx = SynxOf(pDocument);
        ASSERT_NE(pSynx, nullptr);
        boost::signals2::scoped_connection c =
            pSynx->sigParsed.connect([&](QM::SyntaxParser::ISynxDocument*) { bParsed = true; });
        PumpUntil([&] { return bParsed; }, 3000);
        Pump(50);
    }
    // The marks of every TODO handler of the document that has any (a page has one list).
    static std::vector<STodoMark> Marks(QM::SDK::IDocument* pDocument)
    {
        std::vector<STodoMark> a;
        for (const auto& p : SynxOf(pDocument)->GetComponents(L"ITodoHandler"))
            if (auto* pHandler = dynamic_cast<QM::SyntaxParser::ITodoHandler*>(p.get()))
                for (const STodoMark& mark : pHandler->GetTodoList())
                    a.push_back(mark);
        return a;
    }
    static QM::Editor::IDocBuffer* Buffer(QM::SDK::IDocument* pDocument)
    {
        auto* pStd = dynamic_cast<QM::SDK::IStandartDocument*>(pDocument);
        return pStd && pStd->GetActiveView() ? pStd->GetActiveView()->GetViewEdit()->GetDocBuffer() : nullptr;
    }

    QM::Testing::CTempFolder m_folder{"qm_todo"};
    std::wstring m_sFolder;
};

} // namespace TodoTest
