#pragma once
// What the tests of Brisk's documents in the running program share: the program's parts, fixture
// projects opened through the project manager, documents opened, typed into and parsed, the
// completion lists of their managers. One program runs them all, over one host.

#include "Interface/Editor/IACItem.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/ICSACItemsGetter.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/testing/MenuItems.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Brisk/Components/BriskBehaviors.h"
#include "Plugins/Brisk/Components/BriskComponent.h"
#include "Plugins/Brisk/Components/BriskDocManager.h"
#include "Plugins/Brisk/Components/BriskPathACHandler.h"
#include "Plugins/Brisk/Components/BriskPathAliasResolver.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CharType.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>

#include <boost/signals2/connection.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

// One program for every source file of the program (the host is one inline object).
QM_RUNNING_HOST("qm_brisk_docs");

namespace
{

using VS = std::vector<std::wstring>;
using QM::Testing::PumpUntil;
using Brisk::TBriskBehaviorMap;


CBriskComponent* Plugin()
{
    return dynamic_cast<CBriskComponent*>(Host().Get().GetPlugin(L"Brisk Plugin"));
}

Brisk::CBriskDocManager& Wiring()
{
    return Plugin()->GetDocManager();
}

QM::SyntaxParser::IParserComponent& Parser()
{
    return *dynamic_cast<QM::SyntaxParser::IParserComponent*>(Host().Get().GetComponent(L"IParserComponent").get());
}

QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

QM::SDK::IDocument* Open(const std::wstring& sPath)
{
    return Host().Get().GetDocManager()->OpenDocument(sPath, nullptr, true);
}

std::shared_ptr<QM::SyntaxParser::ISynxDocument> SynxOf(QM::SDK::IDocument* pHost)
{
    return pHost ? Parser().GetSynxDocManager()->GetDocument(pHost) : nullptr;
}

std::shared_ptr<QM::SyntaxParser::IACManager> CompletionOf(QM::SDK::IDocument* pHost)
{
    return std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(SynxOf(pHost)->GetComponent(L"IACManager"));
}

// The names of the document's completion handlers that are the plug-in's, in the manager's order.
VS BriskHandlers(QM::SDK::IDocument* pHost)
{
    VS aNames;
    for (const auto& pHandler : CompletionOf(pHost)->GetHandlers())
        if (pHandler->GetName().starts_with(L"CBrisk"))
            aNames.push_back(pHandler->GetName());
    return aNames;
}

VS Texts(const QM::SyntaxParser::TACItems& aItems)
{
    VS aTexts;
    for (const auto& pItem : aItems)
        aTexts.push_back(pItem->GetText());
    return aTexts;
}

bool Has(const VS& aTexts, const std::wstring& sText)
{
    return std::find(aTexts.begin(), aTexts.end(), sText) != aTexts.end();
}

std::shared_ptr<QM::SyntaxParser::IParser> LexerOf(QM::SDK::IDocument* pHost)
{
    return std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(SynxOf(pHost)->GetComponent(L"IParser"));
}

// A full parse of the document and its end, after the passes that the typing started.
bool FullParse(QM::SDK::IDocument* pHost)
{
    const auto pLexer = LexerOf(pHost);
    if (!pLexer || !PumpUntil([&] { return !pLexer->IsBackgroundPending(); }, 20000))
        return false;
    int nParsed = 0;
    const boost::signals2::scoped_connection parsed =
        SynxOf(pHost)->sigParsed.connect([&](QM::SyntaxParser::ISynxDocument*) { ++nParsed; });
    SynxOf(pHost)->Parse(true);
    return PumpUntil([&] { return nParsed > 0 && !pLexer->IsBackgroundPending(); }, 20000);
}

QM::Editor::IViewEdit* EditOf(QM::SDK::IDocument* pHost)
{
    return pHost->GetActiveView()->GetViewEdit();
}

// Types the text at the start of line y as one edit of the view, then lets the parse run (a full
// one with bFullParse, else only the passes the edit starts); the caret position right after the
// text.
QM::Base::CTextPoint TypeAt(QM::SDK::IDocument* pHost, int y, const std::wstring& sText, bool bFullParse = true)
{
    QM::Editor::IViewEdit* pEdit = EditOf(pHost);
    QM::Editor::CTextIterator at = pEdit->GetDocBuffer()->Begin();
    at.SetPos(QM::Base::CTextPoint(0, y));
    const QM::Editor::SViewRange range(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(at, at));
    QM::Editor::IURBase* pGroup = pEdit->CreateURBase();
    pGroup->Begin(pEdit, 0);
    pGroup->Add(pEdit->CreateURInsert(range, sText, false));
    pGroup->End(true);
    if (bFullParse)
    {
        EXPECT_TRUE(FullParse(pHost)) << "the parse after typing " << Win::ToUtf8(sText);
    }
    else
    {
        const auto pLexer = LexerOf(pHost);
        EXPECT_TRUE(pLexer && PumpUntil([&] { return !pLexer->IsBackgroundPending(); }, 20000))
            << "the passes the typing starts, after " << Win::ToUtf8(sText);
    }
    const std::size_t nBreak = sText.rfind(L'\n');
    const int nLines = static_cast<int>(std::count(sText.begin(), sText.end(), L'\n'));
    return {static_cast<int>(nBreak == std::wstring::npos ? sText.size() : sText.size() - nBreak - 1), y + nLines};
}

// The list the document's completion manager offers when ch is typed at pt.
VS OnChar(QM::SDK::IDocument* pHost, wchar_t ch, QM::Base::CTextPoint pt)
{
    return Texts(CompletionOf(pHost)->GetItemsOnChar(ch, pt));
}

void WriteFile(const std::filesystem::path& path, const std::string& sText)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << sText;
}

// The code model's members getter reads its tables at an idle moment after a document opened.
bool WaitForTheMembersGetter()
{
    QM::SyntaxParser::ICSACItemsGetter* pGetter = Parser().GetCodeStructure()->GetMembersGetter();
    const auto Ready = [&]
    {
        QM::SyntaxParser::CACItemList aItems;
        pGetter->CollectGlobalFunctions(aItems);
        return aItems.size() > 1000;
    };
    QElapsedTimer clock;
    clock.start();
    // Idle work runs in a loop that waits for events, as the program's own does.
    while (!Ready() && clock.elapsed() < 30000)
        Win::CApp::PumpMessages(20);
    return Ready();
}

// A project folder of the test's, opened through the project manager.
class CSite
{
public:
    explicit CSite(const char* szPrefix = "qm_brisk_site") : m_folder(szPrefix) {}

    void Write(const std::string& sRelative, const std::string& sText) const { WriteFile(File(sRelative), sText); }
    void Folder(const std::string& sRelative) const { std::filesystem::create_directories(File(sRelative)); }
    std::string File(const std::string& sRelative) const
    {
        return m_folder.Path() + "/site" + (sRelative.empty() ? "" : "/" + sRelative);
    }
    std::wstring Path(const std::string& sRelative) const { return Win::FromUtf8(File(sRelative)); }
    // Opens the project and waits for the code model's run over it; with bFresh, over a new
    // project file (else the one the last closing left).
    void Open(bool bFresh = true) const
    {
        if (bFresh)
            Write("site.qmpprj",
                  "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
        bool bParsed = false;
        const boost::signals2::scoped_connection parsed =
            Parser().GetCodeStructure()->sigProjectParsed.connect([&bParsed] { bParsed = true; });
        Project().OpenProject(Path("site.qmpprj"));
        ASSERT_TRUE(Project().IsOpened());
        ASSERT_TRUE(PumpUntil([&] { return bParsed; }, 60000)) << "the project's run ends";
    }

private:
    QM::Testing::CTempFolder m_folder;
};

QAction* Toggle(const char* szCaption)
{
    QMenu* pView = HostTest::TopMenu(Host(), QStringLiteral("&View"));
    QAction* pAuto = pView ? QM::Testing::MenuEntry(pView, QStringLiteral("Autocomplete for ...")) : nullptr;
    return pAuto && pAuto->menu() ? QM::Testing::MenuEntry(pAuto->menu(), QString::fromUtf8(szCaption)) : nullptr;
}

class BriskDocsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(Plugin(), nullptr) << "Brisk.so from the program's Plugins/"; }
    void TearDown() override
    {
        for (QM::SDK::IDocument* pHost : m_aTyped)
            pHost->Save();
        m_aTyped.clear();
        Host().Get().GetDocManager()->CloseAll()->Close();
        if (Project().IsOpened())
            Project().CloseProject(false);
        for (const char* szToggle : {"Brisk 1", "Brisk 2"})
            if (QAction* pToggle = Toggle(szToggle); pToggle && pToggle->isChecked())
                pToggle->trigger();
        Wiring().Parts().fnCreateSemanticParser = Brisk::CBriskDocManager::StandardParts().fnCreateSemanticParser;
        Wiring().GetBehaviorsKeeper().Clear();
        Wiring().GetAliasResolver().ClearAliases();
        Wiring().GetViewsKeeper().Clear();
        Plugin()->GetSettings().SetFrameworkPath(L"");
        QM::Testing::Pump();
    }
    // A document the test types into: saved before it is closed, so that nothing asks.
    QM::SDK::IDocument* OpenForTyping(const std::wstring& sPath)
    {
        QM::SDK::IDocument* pHost = Open(sPath);
        EXPECT_NE(pHost, nullptr) << Win::ToUtf8(sPath);
        if (pHost)
        {
            m_aTyped.push_back(pHost);
            EXPECT_TRUE(FullParse(pHost));
        }
        return pHost;
    }

    std::vector<QM::SDK::IDocument*> m_aTyped;
};

} // namespace
