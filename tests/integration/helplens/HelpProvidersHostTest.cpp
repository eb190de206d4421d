// The built-in help providers in the running program, offscreen: real documents in real views
// with their parser documents, the caret put where a user puts it, the committed indexes read
// from the program folder and the help settings registered with the program's preferences.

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

#include <QTest>

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

QM_RUNNING_HOST("qm_helplens_host");

namespace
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

QM::SyntaxParser::ISynxDocumentManager& ParserDocuments()
{
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        Host().Get().GetComponent(L"IParserComponent"));
    return *pParser->GetSynxDocManager();
}

// The eight providers in the manager's order, read once as the loader reads them: their
// settings join the program's preferences.
struct SProviders
{
    SProviders()
    {
        QM::SDK::IApplication* pApp = &Host().Get();
        ParserDocuments().AddFactory(std::make_shared<CSqlFactory>(&ParserDocuments()));
        for (CBuiltInHelpLens* pLens : All())
            pLens->Init(pApp);
    }
    std::vector<CBuiltInHelpLens*> All()
    {
        return {&php, &html, &mysql, &js, &node, &objects, &css, &scss};
    }
    CPhpHelpLens php{&Host().Get()};
    CHtmlHelpLens html{&Host().Get()};
    CMySQLHelpLens mysql{&Host().Get()};
    CJSHelpLens js{&Host().Get()};
    CNodeJSHelpLens node{&Host().Get()};
    CJSCanvasHelpLens objects{&Host().Get()};
    CCSSHelpLens css{&Host().Get()};
    CSCSSHelpLens scss{&Host().Get()};
};

SProviders& Providers()
{
    static SProviders s_providers;
    return s_providers;
}

class HelpProvidersHost : public ::testing::Test
{
protected:
    void SetUp() override { Providers(); }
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

TEST_F(HelpProvidersHost, PhpCodeTypedAfterOpeningGivesThePhpManualPageAndMySqlInsidePhp)
{
    QM::SDK::IDocument* pDocument = Open(L"page.php", "<p>Count</p>\n<?php\n\n?>\n");
    ASSERT_NE(pDocument, nullptr);
    CaretAt(pDocument, L"\n\n", 0, 1);
    Parsed(pDocument,
           [&]
           {
               auto* pView = dynamic_cast<CQuillmereView*>(pDocument->GetActiveView());
               ASSERT_NE(pView, nullptr);
               QTest::keyClicks(pView->GetWidget(), QStringLiteral("$n = strlen($sName);"));
               Pump(10);
           });
    ASSERT_NE(Edit(pDocument)->GetDocBuffer()->GetText(L"\n").find(L"$n = strlen($sName);"), std::wstring::npos);

    CaretAt(pDocument, L"strlen", 0, 2);
    EXPECT_EQ(Current(), (VS{L"PHP", L"MySQL"}));
    EXPECT_EQ(Addresses(Providers().php, L"strlen"),
              VS{L"strlen (string $string): int : PHP = https://www.php.net/manual/en/function.strlen.php"});
    // A method through its class, the caption the display text and the title.
    EXPECT_EQ(Addresses(Providers().php, L"getmessage", L"Exception"),
              VS{L"Exception::getMessage (): string : PHP = https://www.php.net/manual/en/exception.getmessage.php"});

    // In the markup before the PHP code neither PHP nor MySQL is current.
    CaretAt(pDocument, L"Count", 0, 1);
    EXPECT_EQ(Current(), VS{L"HTML tag"});
    // What was typed is kept, so that the document closes without a question.
    pDocument->Save();
    EXPECT_FALSE(pDocument->IsModified());
}

TEST_F(HelpProvidersHost, CssValueGivesItsPropertysPageAndHtmlTagsTheirElements)
{
    QM::SDK::IDocument* pCss = Open(L"site.css", "body {\n    margin: 0;\n    color: red;\n}\n");
    ASSERT_NE(pCss, nullptr);
    CaretAt(pCss, L"red", 0, 1);
    EXPECT_EQ(Current(), (VS{L"CSS", L"SCSS"}));
    EXPECT_EQ(Addresses(Providers().css, L"red"),
              VS{L"color : CSS = https://developer.mozilla.org/docs/Web/CSS/color"});
    // On the property itself the word is the term.
    CaretAt(pCss, L"margin", 0, 2);
    EXPECT_EQ(Addresses(Providers().css, L"margin"),
              VS{L"margin : CSS = https://developer.mozilla.org/docs/Web/CSS/margin"});

    QM::SDK::IDocument* pHtml =
        Open(L"table.html", "<html>\n<body>\n<table border=\"1\">\n<tr><td>cell</td></tr>\n</table>\n</body>\n</html>\n");
    ASSERT_NE(pHtml, nullptr);
    const VS aTable{L"table : HTML tag = https://developer.mozilla.org/docs/Web/HTML/Element/table"};
    CaretAt(pHtml, L"border", 0, 2);
    EXPECT_EQ(Current(), VS{L"HTML tag"});
    EXPECT_EQ(Addresses(Providers().html, L"border"), aTable);
    CaretAt(pHtml, L"/table", 0, 3);
    EXPECT_EQ(Addresses(Providers().html, L"table"), aTable);
    // CSS looks for pages only where it is current: in markup the word stays the term.
    EXPECT_EQ(Addresses(Providers().css, L"table"), VS{});
}

TEST_F(HelpProvidersHost, ScriptAndSqlDocumentsMakeTheirProvidersCurrent)
{
    QM::SDK::IDocument* pJs = Open(L"app.js", "const list = [1, 2].map(x => x * 2);\ndocument.write(list);\n");
    ASSERT_NE(pJs, nullptr);
    CaretAt(pJs, L"write", 0, 1);
    EXPECT_EQ(Current(), (VS{L"JavaScript", L"Node.js", L"JSObjects"}));
    EXPECT_EQ(Addresses(Providers().objects, L"write", L"document"),
              VS{L"Document.write : JSObjects = https://developer.mozilla.org/docs/Web/API/Document/write"});

    QM::SDK::IDocument* pSql = Open(L"report.sql", "SELECT name\nFROM users\nWHERE id = 1;\n");
    ASSERT_NE(pSql, nullptr);
    ASSERT_EQ(ParserDocuments().GetDocument(pSql)->GetFactoryName(), L"SQL");
    for (const wchar_t* pszAt : {L"SELECT", L"users", L"1;"})
    {
        CaretAt(pSql, pszAt);
        const VS aCurrent = Current();
        EXPECT_NE(std::find(aCurrent.begin(), aCurrent.end(), L"MySQL"), aCurrent.end()) << Win::ToUtf8(pszAt);
    }
    EXPECT_EQ(Addresses(Providers().mysql, L"select"),
              VS{L"SELECT : MySQL = "
                 L"https://mariadb.com/docs/server/reference/sql-statements/data-manipulation/selecting-data/select"});
}

TEST_F(HelpProvidersHost, WithoutAParserDocumentOnlyTheStyleProvidersRaise)
{
    // No document at all: nobody is current, nobody raises.
    EXPECT_EQ(Current(), VS{});
    std::vector<SHelpPage> pages;
    Providers().css.FindTopics(L"color", pages, L"");
    EXPECT_TRUE(pages.empty());
    // HTML asks for the edit view first, and the caller skips a provider that raises.
    EXPECT_ANY_THROW(Providers().html.FindTopics(L"table", pages, L""));

    // A text file has no parser document: the CSS and SCSS providers let the fault reach the
    // caller, which skips them; the others answer false.
    QM::SDK::IDocument* pText = Open(L"notes.txt", "color: red\n");
    ASSERT_NE(pText, nullptr);
    CaretAt(pText, L"red");
    EXPECT_EQ(Current(), (VS{L"raised : CSS", L"raised : SCSS"}));
    EXPECT_EQ(Addresses(Providers().css, L"red"), VS{});
    EXPECT_EQ(Addresses(Providers().html, L"red"), VS{});
}

TEST_F(HelpProvidersHost, SettingsOfferTheWebSiteAndTheOnlineLibraryOnlyAndChoicesApplyAtOnce)
{
    QM::SDK::IASManager* pPreferences = Host().Get().GetASManager();
    struct SEntry
    {
        const wchar_t* pszTitle;
        IHelpLensSettings* pSettings;
        int nSources;
    };
    for (const SEntry& entry : {SEntry{L"PHP", Providers().php.GetSettings(), 8},
                                SEntry{L"HTML", Providers().html.GetSettings(), 12},
                                SEntry{L"MySQL", Providers().mysql.GetSettings(), 8},
                                SEntry{L"Java Script", Providers().js.GetSettings(), 12},
                                SEntry{L"CSS", Providers().css.GetSettings(), 12}})
    {
        SCOPED_TRACE(Win::ToUtf8(entry.pszTitle));
        auto* pSettings = dynamic_cast<CHelpLensSettings*>(entry.pSettings);
        ASSERT_NE(pSettings, nullptr);
        QM::SDK::IHelpSettings* pStored = pPreferences->GetHelpSettings(entry.pszTitle);
        ASSERT_NE(pStored, nullptr);
        EXPECT_EQ(pSettings->GetHelpSettings(), pStored);
        EXPECT_EQ(pStored->GetSources(), entry.nSources);
        EXPECT_EQ(pStored->GetSource(), QM::SDK::kHelpSourceWeb);
    }
    for (IHelpLensHandler* pLens : {static_cast<IHelpLensHandler*>(&Providers().node),
                                    static_cast<IHelpLensHandler*>(&Providers().objects),
                                    static_cast<IHelpLensHandler*>(&Providers().scss)})
        EXPECT_EQ(static_cast<CSimpleHelpLens*>(pLens)->GetSettings(), nullptr);

    // The online library for CSS: our index has no link under its name, so the fixed page; for
    // JavaScript the library's root. Back on the web site, MDN's pages.
    QM::SDK::IHelpSettings* pCss = pPreferences->GetHelpSettings(L"CSS");
    QM::SDK::IHelpSettings* pJs = pPreferences->GetHelpSettings(L"Java Script");
    SHelpTopic topic = Providers().css.GetIndex()->find(L"color")->second;
    pCss->SetSource(QM::SDK::kHelpSourceOnlineMsdn);
    EXPECT_EQ(Providers().css.MakeTopicUrl(L"color", topic),
              L"https://msdn.microsoft.com/en-us/library/ms531205(vs.85).aspx");
    pCss->SetSource(QM::SDK::kHelpSourceWeb);
    EXPECT_EQ(Providers().css.MakeTopicUrl(L"color", topic), L"https://developer.mozilla.org/docs/Web/CSS/color");

    topic = Providers().js.GetIndex()->find(L"array")->second;
    EXPECT_EQ(Providers().js.MakeTopicUrl(L"array", topic),
              L"https://developer.mozilla.org/docs/Web/JavaScript/Reference/Global_Objects/Array");
    pJs->SetSource(QM::SDK::kHelpSourceOnlineMsdn);
    EXPECT_EQ(Providers().js.MakeTopicUrl(L"array", topic), L"https://msdn.microsoft.com/en-us/library/");
    // A stored choice of a source Linux has no viewer for gives no address.
    pJs->SetSource(QM::SDK::kHelpSourceLocalMsdn);
    EXPECT_EQ(Providers().js.MakeTopicUrl(L"array", topic), L"");
    pJs->SetSource(QM::SDK::kHelpSourceWeb);
}

} // namespace
