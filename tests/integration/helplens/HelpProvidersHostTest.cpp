// The built-in help providers in the running program, offscreen: real documents in real views
// with their parser documents, the caret put where a user puts it, the committed indexes read
// from the program folder by the help manager's loader and the help settings registered with the
// program's preferences.

#include "tests/integration/helplens/HelpLensHost.h"

namespace
{

using namespace HelpLensTest;

class HelpProvidersHost : public HelpLensHost
{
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
    EXPECT_EQ(Addresses(*Providers().php, L"strlen"),
              VS{L"strlen (string $string): int : PHP = https://www.php.net/manual/en/function.strlen.php"});
    // A method through its class, the caption the display text and the title.
    EXPECT_EQ(Addresses(*Providers().php, L"getmessage", L"Exception"),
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
    EXPECT_EQ(Addresses(*Providers().css, L"red"),
              VS{L"color : CSS = https://developer.mozilla.org/docs/Web/CSS/color"});
    // On the property itself the word is the term.
    CaretAt(pCss, L"margin", 0, 2);
    EXPECT_EQ(Addresses(*Providers().css, L"margin"),
              VS{L"margin : CSS = https://developer.mozilla.org/docs/Web/CSS/margin"});

    QM::SDK::IDocument* pHtml =
        Open(L"table.html", "<html>\n<body>\n<table border=\"1\">\n<tr><td>cell</td></tr>\n</table>\n</body>\n</html>\n");
    ASSERT_NE(pHtml, nullptr);
    const VS aTable{L"table : HTML tag = https://developer.mozilla.org/docs/Web/HTML/Element/table"};
    CaretAt(pHtml, L"border", 0, 2);
    EXPECT_EQ(Current(), VS{L"HTML tag"});
    EXPECT_EQ(Addresses(*Providers().html, L"border"), aTable);
    CaretAt(pHtml, L"/table", 0, 3);
    EXPECT_EQ(Addresses(*Providers().html, L"table"), aTable);
    // CSS looks for pages only where it is current: in markup the word stays the term.
    EXPECT_EQ(Addresses(*Providers().css, L"table"), VS{});
}

TEST_F(HelpProvidersHost, ScriptAndSqlDocumentsMakeTheirProvidersCurrent)
{
    QM::SDK::IDocument* pJs = Open(L"app.js", "const list = [1, 2].map(x => x * 2);\ndocument.write(list);\n");
    ASSERT_NE(pJs, nullptr);
    CaretAt(pJs, L"write", 0, 1);
    EXPECT_EQ(Current(), (VS{L"JavaScript", L"Node.js", L"JSObjects"}));
    EXPECT_EQ(Addresses(*Providers().objects, L"write", L"document"),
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
    EXPECT_EQ(Addresses(*Providers().mysql, L"select"),
              VS{L"SELECT : MySQL = "
                 L"https://mariadb.com/docs/server/reference/sql-statements/data-manipulation/selecting-data/select"});
}

TEST_F(HelpProvidersHost, WithoutAParserDocumentOnlyTheStyleProvidersRaise)
{
    // No document at all: nobody is current, nobody raises.
    EXPECT_EQ(Current(), VS{});
    std::vector<SHelpPage> pages;
    Providers().css->FindTopics(L"color", pages, L"");
    EXPECT_TRUE(pages.empty());
    // HTML asks for the edit view first, and the caller skips a provider that raises.
    EXPECT_ANY_THROW(Providers().html->FindTopics(L"table", pages, L""));

    // A text file has no parser document: the CSS and SCSS providers let the fault reach the
    // caller, which skips them; the others answer false.
    QM::SDK::IDocument* pText = Open(L"notes.txt", "color: red\n");
    ASSERT_NE(pText, nullptr);
    CaretAt(pText, L"red");
    EXPECT_EQ(Current(), (VS{L"raised : CSS", L"raised : SCSS"}));
    EXPECT_EQ(Addresses(*Providers().css, L"red"), VS{});
    EXPECT_EQ(Addresses(*Providers().html, L"red"), VS{});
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
    for (const SEntry& entry : {SEntry{L"PHP", Providers().php->GetSettings(), 8},
                                SEntry{L"HTML", Providers().html->GetSettings(), 12},
                                SEntry{L"MySQL", Providers().mysql->GetSettings(), 8},
                                SEntry{L"Java Script", Providers().js->GetSettings(), 12},
                                SEntry{L"CSS", Providers().css->GetSettings(), 12}})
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
    for (IHelpLensHandler* pLens : {static_cast<IHelpLensHandler*>(Providers().node),
                                    static_cast<IHelpLensHandler*>(Providers().objects),
                                    static_cast<IHelpLensHandler*>(Providers().scss)})
        EXPECT_EQ(static_cast<CSimpleHelpLens*>(pLens)->GetSettings(), nullptr);

    // The online library for CSS: our index has no link under its name, so the fixed page; for
    // JavaScript the library's root. Back on the web site, MDN's pages.
    QM::SDK::IHelpSettings* pCss = pPreferences->GetHelpSettings(L"CSS");
    QM::SDK::IHelpSettings* pJs = pPreferences->GetHelpSettings(L"Java Script");
    SHelpTopic topic = Providers().css->GetIndex()->find(L"color")->second;
    pCss->SetSource(QM::SDK::kHelpSourceOnlineMsdn);
    EXPECT_EQ(Providers().css->MakeTopicUrl(L"color", topic),
              L"https://msdn.microsoft.com/en-us/library/ms531205(vs.85).aspx");
    pCss->SetSource(QM::SDK::kHelpSourceWeb);
    EXPECT_EQ(Providers().css->MakeTopicUrl(L"color", topic), L"https://developer.mozilla.org/docs/Web/CSS/color");

    topic = Providers().js->GetIndex()->find(L"array")->second;
    EXPECT_EQ(Providers().js->MakeTopicUrl(L"array", topic),
              L"https://developer.mozilla.org/docs/Web/JavaScript/Reference/Global_Objects/Array");
    pJs->SetSource(QM::SDK::kHelpSourceOnlineMsdn);
    EXPECT_EQ(Providers().js->MakeTopicUrl(L"array", topic), L"https://msdn.microsoft.com/en-us/library/");
    // A stored choice of a source Linux has no viewer for gives no address.
    pJs->SetSource(QM::SDK::kHelpSourceLocalMsdn);
    EXPECT_EQ(Providers().js->MakeTopicUrl(L"array", topic), L"");
    pJs->SetSource(QM::SDK::kHelpSourceWeb);
}

} // namespace
