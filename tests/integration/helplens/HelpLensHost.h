#pragma once
// For the dynamic-help tests: the real program offscreen with HelpLens.so and the other component
// libraries loaded from the program folder, the help component, its manager and providers as the
// program built them, files written into a folder of the test's own and opened in real views,
// the caret put where a user puts it.

#include "HelpLens/Components/HelpLensComponent.h"
#include "HelpLens/Components/HelpLensManager.h"
#include "HelpLens/Components/HelpLensProviders.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IHelpSettings.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxDocumentFactory.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Quillmere/View/QuillmereView.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/Shell.h"

#include <QTest>

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

QM_RUNNING_HOST("qm_helplens_host");

namespace HelpLensTest
{

using namespace QM::DynHelp;
using QM::Testing::Pump;
using QM::Testing::PumpUntil;
using VS = std::vector<std::wstring>;

// What a plug-in with SQL documents registers: its documents' parser mode is "SQL". They are
// equipped as HTML is, so that the language at the caret is another than the mode.
class CSqlFactory : public QM::SyntaxParser::ISynxDocumentFactory
{
public:
    explicit CSqlFactory(QM::SyntaxParser::ISynxDocumentManager* pManager) : m_pManager(pManager) {}
    bool SetupFileDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, const std::wstring&,
                           std::shared_ptr<QM::SyntaxParser::IReader>, QM::SyntaxParser::ICodeStructureTrees*) override
    {
        return false;
    }
    bool SetupDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument, QM::SDK::IDocument* pHost,
                       bool bForced) override
    {
        if (!bForced && !pHost->GetPathName().ends_with(L".sql"))
            return false;
        m_pManager->FindFactory(L"HTMLSynxDocFactory")->SetupDocument(pDocument, pHost, true);
        pDocument->SetFactoryName(L"SQL");
        return true;
    }
    bool SetupLanguageDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument>,
                               std::shared_ptr<QM::SyntaxParser::IReader>, const std::wstring&) override
    {
        return false;
    }
    bool SetupReaderDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument>,
                             std::shared_ptr<QM::SyntaxParser::IReader>, const std::wstring&, bool) override
    {
        return false;
    }
    void OnFileDocumentOpened(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, const std::wstring&,
                              std::shared_ptr<QM::SyntaxParser::IReader>) override
    {
    }
    void OnDocumentOpened(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, QM::SDK::IDocument*) override {}
    std::wstring GetFactoryName() override { return L"SQL"; }

private:
    QM::SyntaxParser::ISynxDocumentManager* m_pManager;
};

inline QM::SyntaxParser::ISynxDocumentManager& ParserDocuments()
{
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        Host().Get().GetComponent(L"IParserComponent"));
    return *pParser->GetSynxDocManager();
}

inline CHelpLensComponent* Component()
{
    return dynamic_cast<CHelpLensComponent*>(Host().Get().GetComponent(L"IHelpLensComponent").get());
}

inline CHelpLensManager& Manager()
{
    return *Component()->GetManager();
}

// The eight providers as the program's manager holds them, in its order, once its loader has
// handed every one over; before the first document opens the SQL documents' factory joins the
// parser library as the plug-in with SQL documents adds it. The program reads no index while no
// file is open: the first view is a file opened here, and closed again, and every index is then
// asked for as the index bar does when it is first shown.
struct SProviders
{
    SProviders()
    {
        EXPECT_NE(Component(), nullptr) << "HelpLens.so did not load";
        ParserDocuments().AddFactory(std::make_shared<CSqlFactory>(&ParserDocuments()));
        const auto& aAll = Manager().GetProviders();
        Pump(200);
        bNoneReadBeforeAView = !Manager().IsWanted() && !Manager().IsLoading() &&
                               std::none_of(aAll.begin(), aAll.end(),
                                            [](const auto& p) { return Manager().IsSearchable(p.get()); });
        QM::Testing::CTempFolder folder("qm_helplens_first");
        const std::wstring sPath = folder.W() + L"/first.php";
        std::ofstream(Win::ToUtf8(sPath), std::ios::binary) << "<?php\n";
        QM::SDK::IDocument* pDocument = Host().Get().GetDocManager()->OpenAndShowDocument(sPath, nullptr);
        EXPECT_NE(pDocument, nullptr);
        Manager().WantIndexes();
        EXPECT_TRUE(PumpUntil(
            [&]
            {
                return std::all_of(aAll.begin(), aAll.end(), [](const auto& p) { return Manager().IsSearchable(p.get()); });
            },
            20000));
        EXPECT_TRUE(PumpUntil([&] { return !Manager().IsLoading(); }, 20000));
        if (pDocument)
            pDocument->Close();
        Pump(5);
        EXPECT_GE(aAll.size(), 8u);
        php = dynamic_cast<CPhpHelpLens*>(aAll.at(0).get());
        html = dynamic_cast<CHtmlHelpLens*>(aAll.at(1).get());
        mysql = dynamic_cast<CMySQLHelpLens*>(aAll.at(2).get());
        js = dynamic_cast<CJSHelpLens*>(aAll.at(3).get());
        node = dynamic_cast<CNodeJSHelpLens*>(aAll.at(4).get());
        objects = dynamic_cast<CJSCanvasHelpLens*>(aAll.at(5).get());
        css = dynamic_cast<CCSSHelpLens*>(aAll.at(6).get());
        scss = dynamic_cast<CSCSSHelpLens*>(aAll.at(7).get());
    }
    std::vector<CBuiltInHelpLens*> All() { return {php, html, mysql, js, node, objects, css, scss}; }
    CPhpHelpLens* php = nullptr;
    CHtmlHelpLens* html = nullptr;
    CMySQLHelpLens* mysql = nullptr;
    CJSHelpLens* js = nullptr;
    CNodeJSHelpLens* node = nullptr;
    CJSCanvasHelpLens* objects = nullptr;
    CCSSHelpLens* css = nullptr;
    CSCSSHelpLens* scss = nullptr;
    // Nothing asked for the indexes, none was read or being read, while no file was open.
    bool bNoneReadBeforeAView = false;
};

inline SProviders& Providers()
{
    static SProviders s_providers;
    return s_providers;
}

// Every address handed to the desktop's opener while it lives, none launched.
class CCapturedShell
{
public:
    CCapturedShell()
    {
        m_previous = Win::SetShellLauncher(
            [this](const std::wstring&, const std::wstring& sTarget)
            {
                aOpened.push_back(sTarget);
                return true;
            });
    }
    ~CCapturedShell() { Win::SetShellLauncher(m_previous); }
    VS aOpened;

private:
    Win::ShellLauncher m_previous;
};

// A provider of the test's own, as a plug-in adds one: over an index that may not exist, always
// current, counting the searches that reach it.
class CPluginLens : public CSimpleHelpLens
{
public:
    explicit CPluginLens(std::wstring sFile) : CSimpleHelpLens(nullptr), m_sFile(std::move(sFile)) {}
    std::wstring MakeTopicUrl(const std::wstring&, const SHelpTopic& topic) override
    {
        const auto it = topic.m_links.find(L"");
        return it == topic.m_links.end() ? L"" : it->second;
    }
    std::wstring GetIndexFile() override { return m_sFile; }
    IHelpLensSettings* GetSettings() override { return nullptr; }
    std::wstring GetTitle() override { return L" : Plugin"; }
    bool IsCurrentLanguage() override { return true; }
    void FindTopics(const std::wstring& sWord, std::vector<SHelpPage>& pages, const std::wstring& sContext) override
    {
        ++nSearched;
        CSimpleHelpLens::FindTopics(sWord, pages, sContext);
    }
    std::atomic<int> nSearched{0};

private:
    std::wstring m_sFile;
};

class HelpLensHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Providers();
        ASSERT_NE(Providers().php, nullptr);
    }
    void TearDown() override
    {
        Host().Get().GetDocManager()->CloseAll()->Close();
        Pump(5);
    }

    // Writes the file, opens it in a view as a user does, and waits for its first whole parse.
    QM::SDK::IDocument* Open(const std::wstring& sName, const std::string& bytes)
    {
        const std::wstring sPath = m_folder.W() + L"/" + sName;
        std::ofstream(Win::ToUtf8(sPath), std::ios::binary) << bytes;
        QM::SDK::IDocument* pDocument = Host().Get().GetDocManager()->OpenAndShowDocument(sPath, nullptr);
        EXPECT_NE(pDocument, nullptr) << Win::ToUtf8(sPath);
        if (pDocument)
            Parsed(pDocument, [] {});
        return pDocument;
    }
    // Runs fnChange and waits until the parser document has parsed the text after it.
    static void Parsed(QM::SDK::IDocument* pDocument, const std::function<void()>& fnChange)
    {
        std::shared_ptr<QM::SyntaxParser::ISynxDocument> pSynx;
        try
        {
            pSynx = ParserDocuments().GetDocument(pDocument);
        }
        catch (const std::exception&)
        {
            fnChange();
            Pump(10);
            return;
        }
        bool bParsed = false;
        boost::signals2::scoped_connection c =
            pSynx->sigParsed.connect([&](QM::SyntaxParser::ISynxDocument*) { bParsed = true; });
        fnChange();
        pSynx->Parse(true);
        ASSERT_TRUE(PumpUntil([&] { return bParsed; }, 5000));
        Pump(10);
    }
    static QM::Editor::IViewEdit* Edit(QM::SDK::IDocument* pDocument)
    {
        return pDocument->GetActiveView()->GetViewEdit();
    }
    // Puts the caret before the first character of the nth (from 0) occurrence of sText.
    static void CaretAt(QM::SDK::IDocument* pDocument, const std::wstring& sText, int nOccurrence = 0,
                        int nInto = 0)
    {
        QM::Editor::IViewEdit* pEdit = Edit(pDocument);
        const std::wstring sAll = pEdit->GetDocBuffer()->GetText(L"\n");
        std::size_t nAt = sAll.find(sText);
        for (int i = 0; i < nOccurrence && nAt != std::wstring::npos; ++i)
            nAt = sAll.find(sText, nAt + 1);
        ASSERT_NE(nAt, std::wstring::npos) << Win::ToUtf8(sText);
        nAt += static_cast<std::size_t>(nInto);
        const std::wstring sBefore = sAll.substr(0, nAt);
        const int nLine = static_cast<int>(std::count(sBefore.begin(), sBefore.end(), L'\n'));
        const std::size_t nLineStart = sBefore.rfind(L'\n');
        const int nColumn = static_cast<int>(nLineStart == std::wstring::npos ? nAt : nAt - nLineStart - 1);
        QM::Editor::CTextIterator docPos = pEdit->GetDocBuffer()->Begin();
        docPos.SetPos(nColumn, nLine);
        QM::Editor::CViewTextIterator at = pEdit->GetViewBuffer()->Begin();
        at.SetDocPos(docPos);
        pEdit->GetTextProcessor()->GetSelection()->SetSel(QM::Editor::SViewRange(at, at, false), true);
        Pump(5);
    }
    // The titles of the providers current at the caret, in the manager's order.
    static VS Current()
    {
        VS aTitles;
        for (CBuiltInHelpLens* pLens : Providers().All())
        {
            bool bCurrent = false;
            try
            {
                bCurrent = pLens->IsCurrentLanguage();
            }
            catch (const std::exception&)
            {
                aTitles.push_back(L"raised" + pLens->GetTitle());
                continue;
            }
            if (bCurrent)
                aTitles.push_back(pLens->GetTitle().substr(3));
        }
        return aTitles;
    }
    static VS Addresses(IHelpLensHandler& lens, const std::wstring& sWord, const std::wstring& sContext = {})
    {
        std::vector<SHelpPage> pages;
        lens.FindTopics(sWord, pages, sContext);
        VS a;
        for (const SHelpPage& page : pages)
            a.push_back(page.m_sCaption + L" = " + page.m_sAddress);
        return a;
    }

    QM::Testing::CTempFolder m_folder{"qm_helplens_files"};
};

} // namespace HelpLensTest
