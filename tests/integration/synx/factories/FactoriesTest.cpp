// The document factories over the program's documents: which factory takes a file, and what it
// puts into the parser document, in order: components, handlers of each manager, code formats.
#include "tests/integration/synx/factories/FactoryKit.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IPairHighlight.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Lib/SynxBase/Reader.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Synx/Components/SynxDocument/Factories/CommonSynxDocFactory.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <gtest/gtest.h>

using namespace FactoryKit;

namespace
{

const TNames kManagers = {L"CACManager", L"CCommentHandlerManager", L"CFunctionDataHandlersManager",
                          L"CSemanticAFManager", L"CHighlightManager"};
const TNames kRealManagers = {L"IACManager", L"ICommentManager", L"IFunctionHelpTTManager", L"ISemanticAFManager",
                              L"IHighlightManager"};
const TNames kCssPart = {L"CCSSInlineSemanticParser",
                         L"CCSSFileBrowserHandler",
                         L"CSemanticParser2CodeStructureHandlerOnTimer CSS 500 ms",
                         L"CScriptCodeValidator",
                         L"CCSSSemanticParser",
                         L"CCSSBracketSemanticParser CSS"};
const TNames kJsPart = {L"CJSSemanticParser",
                        L"CJSObjectItemsKeeper",
                        L"CJSBracketSemanticParser JS",
                        L"CJSStringAreasKeeper",
                        L"CSemanticParser2CodeStructureHandlerOnTimer JS 500 ms",
                        L"CJSFileBrowserHandler",
                        L"CScriptCodeValidator",
                        L"CJSTodoHandler",
                        L"CJSVarTypeParser"};
const TNames kScriptBrackets = {L"CRoundBracketAFHandler ( )", L"CRoundBracketAFHandler [ ]",
                                L"CQuoteBracketAFHandler", L"CPhpStyleFigureBracketAFHandler"};
const TNames kMarkupBrackets = {L"CRoundBracketAFHandler ( )", L"CRoundBracketAFHandler [ ]",
                                L"CRoundBracketAFHandler { }", L"CQuoteBracketAFHandler"};

TNames Join(std::initializer_list<TNames> aLists)
{
    TNames all;
    for (const TNames& a : aLists)
        all.insert(all.end(), a.begin(), a.end());
    return all;
}

struct SCase
{
    const wchar_t* szFile;
    const char* szText;
    std::wstring sFactory;
    TNames aComponents;
    std::map<std::wstring, TNames> handlers;
    TNames aFormats;
};

// LESS and SCSS documents differ only in their language's names.
SCase StyleDialectCase(const wchar_t* szFile, const char* szText, const std::wstring& sDialect)
{
    return {szFile,
            szText,
            sDialect + L"SynxDocFactory",
            Join({kManagers,
                  {L"CParserBase", L"CCharBufferReader", L"CColorizer", L"C" + sDialect + L"SemanticParser",
                   L"CScriptCodeValidator",
                   L"CSemanticParser2CodeStructureHandlerOnTimer " + sDialect + L" 500 ms",
                   L"CCSSBracketSemanticParser " + sDialect}}),
            {{L"IACManager", {L"CFilePathACHandler", L"C" + sDialect + L"SemanticACHandler"}},
             {L"IFunctionHelpTTManager", {}},
             {L"ICommentManager", {L"CCSSVectorRegion"}},
             {L"ISemanticAFManager", kScriptBrackets},
             {L"IHighlightManager", {L"CScriptHighlightHandler " + sDialect}}},
            {}};
}

std::vector<SCase> Cases()
{
    return {
        {L"page.php",
         "<?php echo 'hi'; ?>\n<p>text</p>\n",
         L"PHPSynxDocFactory",
         Join({kManagers,
               kCssPart,
               kJsPart,
               {L"CHtmlSemanticParser", L"CXmlCodeValidator", L"CHtmlFileBrowserHandler",
                L"CXmlBracketSemanticParser HTML", L"CCharBufferReader", L"CParserBase",
                L"CPhpSemanticParser", L"CPhpArrowSemanticParser", L"CPhpArraysSemanticParser", L"CColorizer",
                L"CSemanticParser2CodeStructureHandlerOnTimer PHP 500 ms", L"CPhpStringAreasKeeper",
                L"CPhpFileBrowserHandler", L"CPhpDocSemanticParser", L"CPhpBracketSemanticParser PHP",
                L"CPhpVarTypeParser", L"CScriptCodeValidator", L"CPhpTodoHandler"}}),
         {{L"IACManager",
           {L"CPhpDocSemanticACHandler", L"CFilePathACHandler", L"CCSSSemanticACHandler",
            L"CJSSemanticACHandler", L"CHtmlSemanticACHandler", L"CPhpSemanticACHandler"}},
          {L"IFunctionHelpTTManager", {L"CJSFunctionDataHandler", L"CPhpFunctionDataHandler"}},
          {L"ICommentManager",
           {L"CCSSVectorRegion", L"CJSVectorRegion", L"CHtmlVectorRegion", L"CPhpVectorRegion"}},
          {L"ISemanticAFManager",
           Join({{L"CHtmlSemanticAFHandler HTML mode"}, kScriptBrackets, {L"CPhpDocAFHandler"}})},
          {L"IHighlightManager",
           {L"CScriptHighlightHandler CSS", L"CScriptHighlightHandler JS", L"CXmlHighlightHandler",
            L"CScriptHighlightHandler PHP"}}},
         {L"CPHPCodeFormat", L"CHTMLCodeFormat"}},
        // Text at the caret: the tag pair of a start tag there would be highlighted.
        {L"page.html",
         "text\n<p>text</p>\n",
         L"HTMLSynxDocFactory",
         Join({kManagers,
               kCssPart,
               kJsPart,
               {L"CCharBufferReader", L"CParserBase", L"CHtmlSemanticParser", L"CColorizer",
                L"CXmlCodeValidator", L"CHtmlFileBrowserHandler", L"CXmlBracketSemanticParser HTML"}}),
         {{L"IACManager",
           {L"CFilePathACHandler", L"CCSSSemanticACHandler", L"CJSSemanticACHandler",
            L"CHtmlSemanticACHandler"}},
          {L"IFunctionHelpTTManager", {L"CJSFunctionDataHandler"}},
          {L"ICommentManager", {L"CCSSVectorRegion", L"CJSVectorRegion", L"CHtmlVectorRegion"}},
          {L"ISemanticAFManager", Join({{L"CHtmlSemanticAFHandler HTML mode"}, kMarkupBrackets})},
          {L"IHighlightManager",
           {L"CScriptHighlightHandler CSS", L"CScriptHighlightHandler JS", L"CXmlHighlightHandler"}}},
         {L"CHTMLCodeFormat"}},
        {L"app.js",
         "var a = 1;\n",
         L"JSSynxDocFactory",
         Join({kManagers,
               {L"CParserBase", L"CJSSemanticParser", L"CJSObjectItemsKeeper", L"CCharBufferReader",
                L"CColorizer", L"CSemanticParser2CodeStructureHandlerOnTimer JS 500 ms",
                L"CJSStringAreasKeeper", L"CJSFileBrowserHandler", L"CScriptCodeValidator", L"CJSTodoHandler",
                L"CJSVarTypeParser", L"CJSBracketSemanticParser JS"}}),
         {{L"IACManager", {L"CFilePathACHandler", L"CJSSemanticACHandler"}},
          {L"IFunctionHelpTTManager", {L"CJSFunctionDataHandler"}},
          {L"ICommentManager", {L"CJSVectorRegion"}},
          {L"ISemanticAFManager", kScriptBrackets},
          {L"IHighlightManager", {L"CScriptHighlightHandler JS"}}},
         {L"CPHPCodeFormat"}},
        // A style sheet's outline is refreshed every 3 s, a page's CSS part every 500 ms.
        {L"site.css",
         "a { color: red; }\n",
         L"CSSSynxDocFactory",
         Join({kManagers,
               {L"CParserBase", L"CCharBufferReader", L"CColorizer", L"CCSSSemanticParser",
                L"CCSSInlineSemanticParser", L"CCSSFileBrowserHandler",
                L"CSemanticParser2CodeStructureHandlerOnTimer CSS 3000 ms", L"CScriptCodeValidator",
                L"CCSSBracketSemanticParser CSS"}}),
         {{L"IACManager", {L"CFilePathACHandler", L"CCSSSemanticACHandler"}},
          {L"IFunctionHelpTTManager", {}},
          {L"ICommentManager", {L"CCSSVectorRegion"}},
          {L"ISemanticAFManager", kScriptBrackets},
          {L"IHighlightManager", {L"CScriptHighlightHandler CSS"}}},
         {L"CPHPCodeFormat"}},
        StyleDialectCase(L"site.less", "@c: red;\na { color: @c; }\n", L"LESS"),
        StyleDialectCase(L"site.scss", "$c: red;\na { color: $c; }\n", L"SCSS"),
        {L"data.xml",
         "<?xml version=\"1.0\"?>\n<a b=\"c\"/>\n",
         L"XMLSynxDocFactory",
         Join({kManagers,
               {L"CCharBufferReader", L"CParserBase", L"CXmlSemanticParser", L"CColorizer",
                L"CXmlCodeValidator", L"CXmlBracketSemanticParser XML"}}),
         {{L"IACManager", {L"CFilePathACHandler", L"CXmlSemanticACHandler"}},
          {L"IFunctionHelpTTManager", {}},
          {L"ICommentManager", {L"CXmlVectorRegion"}},
          {L"ISemanticAFManager", Join({{L"CHtmlSemanticAFHandler XML mode"}, kMarkupBrackets})},
          {L"IHighlightManager", {L"CXmlHighlightHandler"}}},
         {L"CXMLCodeFormat"}},
    };
}

using FactoriesTest = CFactoryFixture;

TEST_F(FactoriesTest, EachFileTypeGetsItsFactoryComponentsHandlersAndFormatsInOrder)
{
    for (const SCase& c : Cases())
    {
        SCOPED_TRACE(Win::ToUtf8(c.szFile));
        CQuillmereDoc* pHost = Open(c.szFile, c.szText);
        ASSERT_NE(pHost, nullptr);
        std::shared_ptr<ISynxDocument> pDocument = m_pManager->OpenDocument(pHost);
        ASSERT_NE(pDocument, nullptr);
        EXPECT_EQ(pDocument->GetFactoryName(), c.sFactory);
        EXPECT_EQ(Components(*pDocument), c.aComponents);
        EXPECT_EQ(Handlers(*pDocument), c.handlers);
        EXPECT_EQ(GetCodeFormats(pDocument.get()), c.aFormats);
        EXPECT_EQ(RealManagers(*pDocument), kRealManagers);

        // Every document parses with what it was given, and its pair highlight follows the
        // parses: a stale pair on the view goes, as there is no pair at the caret.
        QM::Editor::IViewEdit* pEdit = pHost->GetActiveView()->GetViewEdit();
        QM::Editor::CTextIterator begin = pEdit->GetDocBuffer()->Begin();
        QM::Editor::CTextIterator end = begin;
        end.SetPos(1, 0);
        pEdit->GetPairHighlight()->SetPairs(
            {QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(begin, end))});
        EXPECT_NO_THROW(pDocument->Parse(true));
        EXPECT_TRUE(pEdit->GetPairHighlight()->GetPairs().empty());
    }
}

TEST_F(FactoriesTest, APhpDocumentHoldsItsThirtyEightComponentsUnderTheirNames)
{
    CQuillmereDoc* pHost = Open(L"names.php", "<?php\n");
    ASSERT_NE(pHost, nullptr);
    std::shared_ptr<ISynxDocument> pDocument = m_pManager->OpenDocument(pHost);
    ASSERT_NE(pDocument, nullptr);
    const TNames aExpected = {L"IACManager",
                              L"ICommentManager",
                              L"IFunctionHelpTTManager",
                              L"ISemanticAFManager",
                              L"IHighlightManager",
                              L"CCSSInlineSemanticParser",
                              L"IFileBrowserCtrlHandler",
                              L"CStructureTreeUpdater",
                              L"CBracketCodeValidator",
                              L"ISemanticParserBase",
                              L"CBracketSemanticParser",
                              L"ISemanticParserBase",
                              L"CJSObjectItemsKeeper",
                              L"CBracketSemanticParser",
                              L"CJSStringAreasKeeper",
                              L"CStructureTreeUpdater",
                              L"IFileBrowserCtrlHandler",
                              L"CBracketCodeValidator",
                              L"ITodoHandler",
                              L"CJSVarTypeParser",
                              L"ISemanticParserBase",
                              L"CXmlCodeValidator",
                              L"IFileBrowserCtrlHandler",
                              L"CBracketSemanticParser",
                              L"IReader",
                              L"IParser",
                              L"ISemanticParserBase",
                              L"CPhpArrowSemanticParser",
                              L"CPhpArraysSemanticParser",
                              L"CColorizer",
                              L"CStructureTreeUpdater",
                              L"CPhpStringAreasKeeper",
                              L"IFileBrowserCtrlHandler",
                              L"CPhpDocSemanticParser",
                              L"CBracketSemanticParser",
                              L"CPhpVarTypeParser",
                              L"CBracketCodeValidator",
                              L"ITodoHandler"};
    EXPECT_EQ(ComponentNames(*pDocument), aExpected);
    // A lookup by name finds the first: the CSS semantic parser; the PHP one is the fourth.
    std::vector<TNames::value_type> aSemantic;
    for (const auto& p : pDocument->GetComponents(L"ISemanticParserBase"))
        aSemantic.push_back(ClassOf(p.get()));
    EXPECT_EQ(aSemantic, (TNames{L"CCSSSemanticParser", L"CJSSemanticParser", L"CHtmlSemanticParser",
                                 L"CPhpSemanticParser"}));
    EXPECT_EQ(ClassOf(pDocument->GetComponent(L"ISemanticParserBase").get()), L"CCSSSemanticParser");
}

// Which factory takes a text document: by the extension in any letter case, by the first line,
// by the parsing mode learnt for an extension; a forced set-up takes anything with a text.
TEST_F(FactoriesTest, TheFirstFactoryThatRecognisesTheDocumentTakesIt)
{
    // The mode chosen once for ".tplx" files is asked for the next one.
    auto pLearnt = std::make_shared<CSynxDocument>(File(L"first.tplx"), nullptr);
    pLearnt->SetFactoryName(L"PHPSynxDocFactory");
    m_component.GetParserModeResolver()->OnDocumentCreated(pLearnt);

    const std::pair<const wchar_t*, const char*> aFiles[] = {
        {L"INDEX.PHP", "plain"},
        {L"Site.Css", "plain"},
        {L"notes.txt", "<?php echo 1;"},
        {L"page.txt", "<!DOCTYPE html>\n<html></html>"},
        {L"feed.txt", "<?xml version=\"1.0\" ?>\n<rss/>"},
        {L"second.tplx", "plain"},
        {L"plain.txt", "no markup at all"},
    };
    const std::wstring aFactories[] = {L"PHPSynxDocFactory",
                                       L"CSSSynxDocFactory",
                                       L"PHPSynxDocFactory",
                                       L"HTMLSynxDocFactory",
                                       L"XMLSynxDocFactory",
                                       L"PHPSynxDocFactory",
                                       L""};
    for (std::size_t i = 0; i < std::size(aFiles); ++i)
    {
        SCOPED_TRACE(Win::ToUtf8(aFiles[i].first));
        CQuillmereDoc* pHost = Open(aFiles[i].first, aFiles[i].second);
        ASSERT_NE(pHost, nullptr);
        std::shared_ptr<ISynxDocument> pDocument = m_pManager->OpenDocument(pHost);
        EXPECT_EQ(pDocument ? pDocument->GetFactoryName() : L"", aFactories[i]);
    }

    // Forced, the HTML factory takes the plain text and leaves one reader and one parser, over a
    // markup parser, as template plug-ins rely on.
    CQuillmereDoc* pPlain = Open(L"forced.txt", "no markup at all");
    auto pDocument = std::make_shared<CSynxDocument>();
    auto pHtml = m_pManager->FindFactory(L"HTMLSynxDocFactory");
    ASSERT_NE(pHtml, nullptr);
    EXPECT_FALSE(pHtml->SetupDocument(pDocument, pPlain, false));
    EXPECT_EQ(pDocument->GetComponentCount(), 0u);
    EXPECT_TRUE(pHtml->SetupDocument(pDocument, pPlain, true));
    EXPECT_EQ(pDocument->GetComponents(L"IParser").size(), 1u);
    EXPECT_EQ(pDocument->GetComponents(L"IReader").size(), 1u);
    EXPECT_EQ(pDocument->GetFactoryName(), L"HTMLSynxDocFactory");
}

// The texts no view shows: a language word (exact letters) or a reader with a path gets the
// lexer and the semantic parsers only; file documents get the managers and a structure feeder.
TEST_F(FactoriesTest, LanguageReaderAndFileDocumentsGetTheirLighterEquipment)
{
    auto Reader = [](const wchar_t* szText)
    {
        auto pReader = std::make_shared<CSimpleReader>();
        pReader->SetText(szText);
        return pReader;
    };
    struct SLanguage
    {
        const wchar_t* szWord;
        TNames aComponents;
    };
    const SLanguage aLanguages[] = {
        {L"PHP",
         {L"CSemanticParser2CodeStructureHandlerSimpleFile CSS ", L"CCSSSemanticParser", L"CJSSemanticParser",
          L"CJSObjectItemsKeeper", L"CSemanticParser2CodeStructureHandlerSimpleFile JS ", L"CHtmlSemanticParser",
          L"CSimpleReader", L"CParserBase", L"CPhpSemanticParser", L"CPhpDocSemanticParser",
          L"CCSSBracketSemanticParser CSS", L"CJSBracketSemanticParser JS", L"CXmlBracketSemanticParser HTML",
          L"CPhpBracketSemanticParser PHP"}},
        {L"HTML",
         {L"CSemanticParser2CodeStructureHandlerSimpleFile CSS ", L"CCSSSemanticParser", L"CJSSemanticParser",
          L"CJSObjectItemsKeeper", L"CSemanticParser2CodeStructureHandlerSimpleFile JS ", L"CSimpleReader",
          L"CParserBase", L"CHtmlSemanticParser", L"CCSSBracketSemanticParser CSS", L"CJSBracketSemanticParser JS",
          L"CXmlBracketSemanticParser HTML"}},
        {L"CSS", {L"CSimpleReader", L"CParserBase", L"CCSSSemanticParser", L"CCSSBracketSemanticParser CSS"}},
        {L"JS",
         {L"CSimpleReader", L"CParserBase", L"CJSSemanticParser", L"CJSObjectItemsKeeper",
          L"CJSBracketSemanticParser JS"}},
        {L"LESS", {L"CSimpleReader", L"CParserBase", L"CLESSSemanticParser", L"CCSSBracketSemanticParser LESS"}},
        {L"SCSS", {L"CSimpleReader", L"CParserBase", L"CSCSSSemanticParser", L"CCSSBracketSemanticParser SCSS"}},
        {L"XML", {L"CSimpleReader", L"CParserBase", L"CXmlSemanticParser", L"CXmlBracketSemanticParser XML"}},
    };
    for (const SLanguage& language : aLanguages)
    {
        SCOPED_TRACE(Win::ToUtf8(language.szWord));
        std::shared_ptr<ISynxDocument> pDocument =
            m_pManager->CreateLanguageDocument(Reader(L"x"), language.szWord);
        ASSERT_NE(pDocument, nullptr);
        EXPECT_EQ(Components(*pDocument), language.aComponents);
        EXPECT_EQ(pDocument->GetFactoryName(), L"");
        std::wstring sLower = language.szWord;
        for (wchar_t& c : sLower)
            c = static_cast<wchar_t>(std::towlower(c));
        EXPECT_EQ(m_pManager->CreateLanguageDocument(Reader(L"x"), sLower), nullptr);
    }

    // From a reader and a path: the factory's name is written, except by the XML factory.
    const std::pair<const wchar_t*, const wchar_t*> aReaders[] = {{L"/srv/a.php", L"PHPSynxDocFactory"},
                                                                  {L"/srv/a.html", L"HTMLSynxDocFactory"},
                                                                  {L"/srv/a.css", L"CSSSynxDocFactory"},
                                                                  {L"/srv/a.js", L"JSSynxDocFactory"},
                                                                  {L"/srv/a.less", L"LESSSynxDocFactory"},
                                                                  {L"/srv/a.scss", L"SCSSSynxDocFactory"},
                                                                  {L"/srv/a.xml", L""}};
    for (const auto& [szPath, szName] : aReaders)
    {
        std::shared_ptr<ISynxDocument> pDocument = m_pManager->CreateReaderDocument(Reader(L"x"), szPath);
        ASSERT_NE(pDocument, nullptr) << Win::ToUtf8(szPath);
        EXPECT_EQ(pDocument->GetFactoryName(), szName) << Win::ToUtf8(szPath);
    }
    std::shared_ptr<ISynxDocument> pPhp = m_pManager->CreateReaderDocument(Reader(L"<?php"), L"/srv/b.php");
    EXPECT_EQ(Components(*pPhp),
              (TNames{L"CCSSSemanticParser", L"CJSSemanticParser", L"CJSObjectItemsKeeper",
                      L"CHtmlSemanticParser", L"CSimpleReader", L"CParserBase", L"CPhpSemanticParser"}));
    EXPECT_EQ(m_pManager->CreateReaderDocument(Reader(L"plain"), L"/srv/b.txt"), nullptr);

    // A PHP file for the code structure, parsed once; no factory name, no colorizer.
    Win::WriteFileAtomic(File(L"lib.php"), "<?php function f() {}\n");
    std::shared_ptr<ISynxDocument> pFile = m_pManager->GetFileDocument(File(L"lib.php"), nullptr);
    ASSERT_NE(pFile, nullptr);
    EXPECT_EQ(pFile->GetFactoryName(), L"");
    const std::wstring sFeeder = L"CSemanticParser2CodeStructureHandlerSimpleFile ";
    EXPECT_EQ(
        Components(*pFile),
        Join({kManagers,
              {sFeeder + L"CSS " + File(L"lib.php"), L"CCSSSemanticParser", L"CJSSemanticParser",
               L"CJSObjectItemsKeeper", sFeeder + L"JS " + File(L"lib.php"), L"CHtmlSemanticParser",
               L"CSimpleReader", L"CParserBase", L"CPhpSemanticParser", sFeeder + L"PHP " + File(L"lib.php"),
               L"CPhpTodoHandler", L"CPhpDocSemanticParser"}}));
    EXPECT_EQ(Handlers(*pFile)[L"IACManager"], TNames{L"CFilePathACHandler"});
    EXPECT_EQ(RealManagers(*pFile), kRealManagers);
    EXPECT_EQ(GetCodeFormats(pFile.get()), (TNames{L"CPHPCodeFormat", L"CHTMLCodeFormat"}));
    EXPECT_TRUE(m_pManager->GetOpenDocuments().empty());
}

// A text that is only formatted: JavaScript gets the lexer and its bracket parser alone (the
// passes read no JavaScript structure); the other languages, whose pages' islands and later
// passes need their semantic parsers, get their language documents.
TEST_F(FactoriesTest, AFormatDocumentLeavesOutOnlyTheJavaScriptSemanticParser)
{
    auto Reader = [](const wchar_t* szText)
    {
        auto pReader = std::make_shared<CSimpleReader>();
        pReader->SetText(szText);
        return pReader;
    };
    for (const wchar_t* szWord : {L"PHP", L"HTML", L"CSS", L"LESS", L"SCSS", L"XML", L"JS"})
    {
        SCOPED_TRACE(Win::ToUtf8(szWord));
        std::shared_ptr<ISynxDocument> pFormat = m_pManager->CreateFormatDocument(Reader(L"x"), szWord);
        std::shared_ptr<ISynxDocument> pLanguage = m_pManager->CreateLanguageDocument(Reader(L"x"), szWord);
        ASSERT_NE(pFormat, nullptr);
        ASSERT_NE(pLanguage, nullptr);
        if (std::wstring(szWord) == L"JS")
        {
            // The document's stand-in for a missing semantic parser is the only one.
            EXPECT_EQ(Components(*pFormat), (TNames{L"CSimpleReader", L"CParserBase", L"CJSBracketSemanticParser JS",
                                                    L"CEmptySemanticParser"}));
            ASSERT_EQ(pFormat->GetSemanticParsers().size(), 1u);
            EXPECT_EQ(pFormat->GetSemanticParsers()[0]->GetLanguage(), L"empty");
        }
        else
            EXPECT_EQ(Components(*pFormat), Components(*pLanguage));
        EXPECT_EQ(pFormat->GetFactoryName(), L"");
    }
    EXPECT_EQ(m_pManager->CreateFormatDocument(Reader(L"x"), L"js"), nullptr);
    EXPECT_EQ(m_pManager->CreateFormatDocument(Reader(L"x"), L"Python"), nullptr);
    EXPECT_TRUE(m_pManager->GetOpenDocuments().empty());
}

TEST_F(FactoriesTest, TheCommonFactoryTakesNothingAndHasNoName)
{
    CCommonSynxDocFactory common(nullptr);
    auto pDocument = std::make_shared<CSynxDocument>();
    auto pReader = std::make_shared<CSimpleReader>();
    CQuillmereDoc* pHost = Open(L"any.php", "<?php");
    EXPECT_FALSE(common.SetupDocument(pDocument, pHost, true));
    EXPECT_FALSE(common.SetupFileDocument(pDocument, L"/a.php", pReader, nullptr));
    EXPECT_FALSE(common.SetupLanguageDocument(pDocument, pReader, L"PHP"));
    EXPECT_FALSE(common.SetupReaderDocument(pDocument, pReader, L"/a.php", true));
    EXPECT_EQ(common.GetFactoryName(), L"");
    EXPECT_EQ(pDocument->GetComponentCount(), 0u);
    // What it gives plug-in factories: the five managers and the file-path completion.
    common.AddCommonComponents(pDocument);
    EXPECT_EQ(Components(*pDocument), kManagers);
    EXPECT_EQ(RealManagers(*pDocument), kRealManagers);
    EXPECT_EQ(Handlers(*pDocument)[L"IACManager"], TNames{L"CFilePathACHandler"});
}

} // namespace
