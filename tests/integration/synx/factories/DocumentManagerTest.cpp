// The parser-document manager over the program's documents: one parser document per host, found
// by host and by file name, following renames, dropped with its host; plug-in factories after
// the built-in ones; documents for files and texts; the re-parse after a colour change.
#include "tests/integration/synx/factories/FactoryKit.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/ISynxDocumentFactory.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/pluginkit/LanguageDocFactory.h"
#include "Lib/pluginkit/template/GuestDocFactory.h"
#include "Lib/pluginkit/template/GuestStatesSystem.h"
#include "Lib/testing/ListeningFactory.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Lib/testing/LexKit.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Components/SynxDocument/Factories/CommonSynxDocFactory.h"
#include "Synx/Components/SynxDocument/Factories/LanguageSynxDocFactory.h"
#include "Synx/Parser/ParserBase.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace FactoryKit;

namespace
{

// A template plug-in's factory: takes the documents whose path ends in its suffix, lets the
// HTML factory equip them as such plug-ins do, and refuses every text given as a reader, even
// forced.
class CPluginFactory : public CCommonSynxDocFactory
{
public:
    CPluginFactory(ISynxDocumentManager* pManager, std::wstring sName, std::wstring sSuffix)
        : CCommonSynxDocFactory(nullptr), m_pManager(pManager), m_sName(std::move(sName)),
          m_sSuffix(std::move(sSuffix))
    {
    }
    bool SetupDocument(std::shared_ptr<ISynxDocument> pDocument, QM::SDK::IDocument* pHost, bool bForced) override
    {
        const std::wstring sPath = pHost->GetPathName();
        if (!bForced && (sPath.size() < m_sSuffix.size() || sPath.substr(sPath.size() - m_sSuffix.size()) != m_sSuffix))
            return false;
        m_pManager->FindFactory(L"HTMLSynxDocFactory")->SetupDocument(pDocument, pHost, true);
        pDocument->SetFactoryName(m_sName);
        return true;
    }
    void OnDocumentOpened(std::shared_ptr<ISynxDocument>, QM::SDK::IDocument*) override { ++m_nOpened; }
    std::wstring GetFactoryName() override { return m_sName; }

    int m_nOpened = 0;

private:
    ISynxDocumentManager* m_pManager;
    std::wstring m_sName, m_sSuffix;
};

using QM::Testing::CListeningFactory;

std::wstring ErrorOf(const std::function<void()>& fn)
{
    try
    {
        fn();
    }
    catch (const QM::Base::CCriticalError& e)
    {
        // The message without the class's prefix.
        const std::wstring sMessage = e.GetMessage();
        const std::wstring sPrefix = L"Critical error: ";
        return sMessage.rfind(sPrefix, 0) == 0 ? sMessage.substr(sPrefix.size()) : sMessage;
    }
    return L"(no error)";
}

using DocumentManagerTest = CFactoryFixture;

// The head of a PNG file: a file no language takes, with line-break bytes and NULs in it.
std::string PngBytes()
{
    static const char kPng[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe";
    return std::string(kPng, sizeof kPng - 1);
}

TEST_F(DocumentManagerTest, OneParserDocumentPerHostFoundByHostAndNameUntilItCloses)
{
    CQuillmereDoc* pHost = Open(L"one.php", "<?php echo 1;\n");
    ASSERT_NE(pHost, nullptr);
    std::vector<std::wstring> aSignals;
    m_pManager->sigDocumentCreated.connect([&](std::shared_ptr<ISynxDocument> p)
                                           { aSignals.push_back(L"created " + p->GetFactoryName()); });
    m_pManager->sigDocumentInitialized.connect([&](std::shared_ptr<ISynxDocument>) { aSignals.push_back(L"initialized"); });

    std::shared_ptr<ISynxDocument> pFirst = m_pManager->OpenDocument(pHost);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetDocument(), pHost);
    // Opening again gives the same document: two would write their colours into one buffer.
    EXPECT_EQ(m_pManager->OpenDocument(pHost), pFirst);
    EXPECT_EQ(m_pManager->GetOpenDocuments().size(), 1u);
    EXPECT_EQ(aSignals, (std::vector<std::wstring>{L"created PHPSynxDocFactory", L"initialized"}));
    EXPECT_EQ(m_pManager->GetDocument(pHost), pFirst);
    EXPECT_EQ(m_pManager->GetDocumentByName(File(L"one.php")), pFirst);

    EXPECT_EQ(ErrorOf([&] { m_pManager->GetDocument(nullptr); }), L"There is no opened document");
    EXPECT_EQ(ErrorOf([&] { m_pManager->GetDocumentByName(L""); }), L"There is no opened document ");
    EXPECT_EQ(ErrorOf([&] { m_pManager->GetDocumentByName(File(L"ONE.php")); }),
              L"There is no opened document " + File(L"ONE.php"));
    CQuillmereDoc* pText = Open(L"notes.txt", "plain words");
    EXPECT_EQ(m_pManager->OpenDocument(pText), nullptr);
    EXPECT_EQ(ErrorOf([&] { m_pManager->GetDocument(pText); }), L"There is no opened document " + File(L"notes.txt"));

    // After a rename and a Save As the document answers to the host's new path.
    EXPECT_TRUE(pHost->Rename(File(L"two.php")));
    EXPECT_EQ(pFirst->GetFileName(), File(L"two.php"));
    EXPECT_EQ(m_pManager->GetDocumentByName(File(L"two.php")), pFirst);
    EXPECT_EQ(ErrorOf([&] { m_pManager->GetDocumentByName(File(L"one.php")); }),
              L"There is no opened document " + File(L"one.php"));
    m_responder.PushPaths({File(L"three.php")});
    EXPECT_TRUE(pHost->SaveAs());
    EXPECT_EQ(m_pManager->GetDocumentByName(File(L"three.php")), pFirst);

    // The file on disk is not read again while it is open.
    EXPECT_EQ(m_pManager->GetFileDocument(File(L"three.php"), nullptr), pFirst);

    // Closing the host drops its document; a background pass reported late is ignored.
    int nParsed = 0;
    pFirst->sigParsed.connect([&](ISynxDocument*) { ++nParsed; });
    m_pManager->OnCacheDone(pFirst.get());
    EXPECT_EQ(nParsed, 1);
    EXPECT_TRUE(pHost->Close());
    DocTest::Pump(10);
    EXPECT_TRUE(m_pManager->GetOpenDocuments().empty());
    EXPECT_EQ(pFirst->GetDocument(), nullptr);
    m_pManager->OnCacheDone(pFirst.get());
    EXPECT_EQ(nParsed, 1);
}

TEST_F(DocumentManagerTest, PluginFactoriesComeAfterTheBuiltInOnesAndAreFoundByName)
{
    std::vector<std::wstring> aNames;
    for (const auto& pFactory : m_pManager->GetFactories())
        aNames.push_back(pFactory->GetFactoryName());
    EXPECT_EQ(aNames, (std::vector<std::wstring>{L"SCSSSynxDocFactory", L"LESSSynxDocFactory", L"PHPSynxDocFactory",
                                                 L"JSSynxDocFactory", L"CSSSynxDocFactory", L"HTMLSynxDocFactory",
                                                 L"XMLSynxDocFactory"}));
    // A plug-in that would take PHP files too comes after the PHP factory; it is told of every
    // host document some factory took.
    auto pPlugin = std::make_shared<CPluginFactory>(m_pManager, L"VoltSynxDocFactory", L".php");
    m_pManager->AddFactory(pPlugin);
    m_pManager->AddFactory(pPlugin);
    EXPECT_EQ(m_pManager->GetFactories().size(), 9u);
    EXPECT_EQ(m_pManager->FindFactory(L"VoltSynxDocFactory"), pPlugin);
    EXPECT_EQ(m_pManager->FindFactory(L"voltsynxdocfactory"), nullptr);

    CQuillmereDoc* pHost = Open(L"view.php", "<?php\n");
    std::shared_ptr<ISynxDocument> pDocument = m_pManager->OpenDocument(pHost);
    ASSERT_NE(pDocument, nullptr);
    EXPECT_EQ(pDocument->GetFactoryName(), L"PHPSynxDocFactory");
    EXPECT_EQ(pPlugin->m_nOpened, 2);

    // The parsing-mode command rebuilds the document with the chosen factory.
    m_pManager->CloseDocument(pHost);
    EXPECT_TRUE(m_pManager->GetOpenDocuments().empty());
    m_pManager->CloseDocument(pHost);
    m_pManager->OpenDocumentWith(pHost, pPlugin);
    EXPECT_EQ(m_pManager->GetDocument(pHost)->GetFactoryName(), L"VoltSynxDocFactory");

    // A factory that refuses a text is not reported as having made its document.
    auto pReader = std::make_shared<CSimpleReader>();
    EXPECT_EQ(m_pManager->CreateReaderDocumentWith(pReader, L"/srv/a.php", L"VoltSynxDocFactory"), nullptr);
    EXPECT_EQ(m_pManager->CreateReaderDocumentWith(pReader, L"/srv/a.php", L"NoSuchFactory"), nullptr);
    std::shared_ptr<ISynxDocument> pForced =
        m_pManager->CreateReaderDocumentWith(pReader, L"/srv/a.txt", L"CSSSynxDocFactory");
    ASSERT_NE(pForced, nullptr);
    EXPECT_EQ(pForced->GetFactoryName(), L"CSSSynxDocFactory");

    // Plug-in factories equip their documents with the common managers through the manager.
    auto pOwn = std::make_shared<CSynxDocument>();
    m_pManager->AddCommonComponents(pOwn);
    EXPECT_EQ(pOwn->GetComponentCount(), 5u);
}

TEST_F(DocumentManagerTest, FilesAreReadDecodedAndParsedOnceAndUnreadableFilesGiveNoDocument)
{
    // Windows and old Mac line breaks both read as "\n".
    Win::WriteFileAtomic(File(L"crlf.css"), "a {\r\n color: red;\r}\r\n");
    EXPECT_EQ(m_pManager->ReadFileText(File(L"crlf.css")), L"a {\n color: red;\n}\n");
    EXPECT_EQ(m_pManager->ReadFileText(File(L"missing.css")), L"");

    std::shared_ptr<ISynxDocument> pFile = m_pManager->CreateFileDocument(File(L"crlf.css"));
    ASSERT_NE(pFile, nullptr);
    EXPECT_EQ(pFile->GetFactoryName(), L"CSSSynxDocFactory");
    EXPECT_EQ(m_pManager->CreateFileDocument(File(L"missing.css")), nullptr);
    EXPECT_EQ(m_pManager->CreateFileDocument(m_folder.W()), nullptr);

    // A file document is parsed at once and kept by its caller alone: asked again, it is new.
    std::shared_ptr<ISynxDocument> pA = m_pManager->GetFileDocument(File(L"crlf.css"), nullptr);
    ASSERT_NE(pA, nullptr);
    EXPECT_EQ(pA->GetFileName(), File(L"crlf.css"));
    EXPECT_NE(m_pManager->GetFileDocument(File(L"crlf.css"), nullptr), pA);
    EXPECT_EQ(ErrorOf([&] { m_pManager->GetDocumentByName(File(L"crlf.css")); }),
              L"There is no opened document " + File(L"crlf.css"));
    // An unreadable file is offered to the factories as an empty text.
    std::shared_ptr<ISynxDocument> pMissing = m_pManager->GetFileDocument(File(L"gone.js"), nullptr);
    ASSERT_NE(pMissing, nullptr);
    EXPECT_EQ(m_pManager->GetFileDocument(File(L"gone.txt"), nullptr), nullptr);
}

TEST_F(DocumentManagerTest, AListenerThatTakesNoFilesHearsOfTheTakenOnesAndMakesNoOtherFileRead)
{
    // Beside it, a file no language takes is not decoded and offered to anyone: a project's run
    // meets thousands (images, fonts, archives).
    auto pListener = std::make_shared<CListeningFactory>();
    m_pManager->AddFactory(pListener);
    Win::WriteFileAtomic(File(L"image.png"), PngBytes());
    Win::WriteFileAtomic(File(L"font.woff2"), "wOF2\x01\x02");
    Win::WriteFileAtomic(File(L"a.css"), "a { color: red; }\n");
    EXPECT_EQ(m_pManager->GetFileDocument(File(L"image.png"), nullptr), nullptr);
    EXPECT_EQ(m_pManager->GetFileDocument(File(L"font.woff2"), nullptr), nullptr);
    std::shared_ptr<ISynxDocument> pCss = m_pManager->GetFileDocument(File(L"a.css"), nullptr);
    ASSERT_NE(pCss, nullptr);
    EXPECT_EQ(pListener->m_aAsked, std::vector<std::wstring>{}) << "the CSS factory took its file first";
    EXPECT_EQ(pListener->m_aOpened, std::vector<std::wstring>{File(L"a.css")});
}

TEST_F(DocumentManagerTest, WithTheProgramsEncodingAFileNoLanguageTakesIsNotDecodedAndOneTakenByItsFirstLineIs)
{
    // The manager as the program starts it, with the application's encoding component: a
    // project's images and fonts are not decoded and offered round either, and the first line a
    // language knows a file by is read as that component decodes the file (here UTF-16).
    m_pManager->Init(&DocTest::Host());
    auto pListener = std::make_shared<CListeningFactory>();
    m_pManager->AddFactory(pListener);
    Win::WriteFileAtomic(File(L"image.png"), PngBytes());
    Win::WriteFileAtomic(File(L"font.woff2"), "wOF2\x01\x02");
    std::string sUtf16 = "\xff\xfe";
    for (const char ch : std::string("<html>\r\n<body>x</body></html>\n"))
        sUtf16 += std::string{ch, '\0'};
    Win::WriteFileAtomic(File(L"page.view"), sUtf16);
    EXPECT_EQ(m_pManager->GetFileDocument(File(L"image.png"), nullptr), nullptr);
    EXPECT_EQ(m_pManager->GetFileDocument(File(L"font.woff2"), nullptr), nullptr);
    EXPECT_NE(m_pManager->GetFileDocument(File(L"page.view"), nullptr), nullptr);
    EXPECT_EQ(pListener->m_aAsked, std::vector<std::wstring>{});
    EXPECT_EQ(pListener->m_aOpened, std::vector<std::wstring>{File(L"page.view")});
}

// A plug-in language with a lexer of its own, through the kit's shared steps (as the MySQL
// plug-in's SQL factory): it equips editor documents and texts of its language only.
class CKitLanguageFactory final : public QM::PluginKit::CLanguageDocFactory
{
public:
    CKitLanguageFactory() : CLanguageDocFactory(nullptr, nullptr) {}
    bool SetupDocument(std::shared_ptr<ISynxDocument>, QM::SDK::IDocument*, bool) override { return false; }
    bool SetupLanguageDocument(std::shared_ptr<ISynxDocument>, std::shared_ptr<IReader>, const std::wstring&) override
    {
        return false;
    }
    std::wstring GetFactoryName() override { return L"KitLanguage"; }
};

// A template language inside HTML pages, through the kit's guest factory (as Volt's).
class CKitTemplateFactory final : public QM::PluginKit::CGuestDocFactory
{
public:
    CKitTemplateFactory() : CGuestDocFactory(nullptr, L"KitTemplate", L"KitTemplate") {}

protected:
    std::unique_ptr<QM::PluginKit::CGuestStatesSystem> CreateStatesSystem() override { return nullptr; }
    bool IsGuestHost(QM::SDK::IDocument*) override { return false; }
    void AddGuestComponents(const std::shared_ptr<ISynxDocument>&) override {}
};

TEST_F(DocumentManagerTest, APlugInsLanguageOrTemplateFactoryMakesNoFileReadThatNoLibraryLanguageTakes)
{
    // Neither kind of the kit's plug-in factories takes a file of a project's run (a template
    // language's files are HTML's): beside either, the files no library language takes are not
    // decoded and offered round, as beside a listener alone.
    Win::WriteFileAtomic(File(L"image.png"), PngBytes());
    Win::WriteFileAtomic(File(L"dump.sql"), "SELECT 1;\n");
    Win::WriteFileAtomic(File(L"font.woff2"), "wOF2\x01\x02");
    m_pManager->AddFactory(std::make_shared<CKitLanguageFactory>());
    m_pManager->AddFactory(std::make_shared<CKitTemplateFactory>());
    auto pListener = std::make_shared<CListeningFactory>();
    m_pManager->AddFactory(pListener);
    for (const wchar_t* szName : {L"image.png", L"dump.sql", L"font.woff2"})
        EXPECT_EQ(m_pManager->GetFileDocument(File(szName), nullptr), nullptr) << Win::ToUtf8(szName);
    EXPECT_EQ(pListener->m_aAsked, std::vector<std::wstring>{});
}

TEST_F(DocumentManagerTest, TheTimerTickParsesEveryOpenDocumentOnce)
{
    int nParsed = 0;
    std::vector<CQuillmereDoc*> aHosts;
    for (const wchar_t* szName : {L"a.css", L"b.js"})
    {
        aHosts.push_back(Open(szName, "a"));
        std::shared_ptr<ISynxDocument> pDocument = m_pManager->OpenDocument(aHosts.back());
        ASSERT_NE(pDocument, nullptr);
        pDocument->sigParsed.connect([&](ISynxDocument*) { ++nParsed; });
    }
    m_pManager->OnTimer();
    EXPECT_EQ(nParsed, 2);
    // With nothing open the tick parses nothing.
    for (CQuillmereDoc* pHost : aHosts)
        EXPECT_TRUE(pHost->Close());
    DocTest::Pump(10);
    EXPECT_TRUE(m_pManager->GetOpenDocuments().empty());
    m_pManager->OnTimer();
    EXPECT_EQ(nParsed, 2);
}

// The documents the checks of open documents parse: six PHP pages, parsed again and again on
// three threads at once with their texts changing, each hold the regions a parser of their own
// gives the text; lexers are made for the checks that ran at once, not for each document, and
// none for the editor documents.
TEST_F(DocumentManagerTest, CheckDocumentsRunOnLexersMadeForTheChecksThatRunAtOnce)
{
    auto pFactory = std::dynamic_pointer_cast<CLanguageSynxDocFactory>(m_pManager->FindFactory(L"PHPSynxDocFactory"));
    ASSERT_NE(pFactory, nullptr);
    const std::size_t nEditorLexers = pFactory->GetEditorLexerCount();
    constexpr int kDocs = 6;
    constexpr int kThreads = 3;
    const auto Page = [](int nDoc, int nRound)
    {
        std::wstring s = L"<?php\nnamespace Site" + std::to_wstring(nDoc) + L";\n";
        for (int i = 0; i < 30 + 7 * nRound; ++i)
            s += L"function f" + std::to_wstring(i) + L"($a = '" + std::to_wstring(nRound) + L"') { /* c */ return \"$a{$i}\"; }\n";
        s += nRound % 2 ? L"?>\n<p class=\"x\"><?= $v ?></p><script>var s = 1;</script>\n" : L"// end\n";
        return s;
    };
    const auto Regions = [](IParser& parser)
    {
        QM::Testing::Lex::CRegionLog log;
        dynamic_cast<CParserBase&>(parser).ReplayCache(&log);
        return log.m_aSeen;
    };
    std::vector<std::shared_ptr<CSimpleReader>> aReaders;
    std::vector<std::shared_ptr<ISynxDocument>> aDocs;
    for (int i = 0; i < kDocs; ++i)
    {
        aReaders.push_back(std::make_shared<CSimpleReader>());
        aDocs.push_back(m_pManager->CreateReaderCheckDocument(aReaders.back(), File(L"check" + std::to_wstring(i) + L".php"),
                                                              L"PHPSynxDocFactory"));
        ASSERT_NE(aDocs.back(), nullptr);
    }
    std::vector<std::string> aFailures(kThreads);
    std::vector<std::thread> aThreads;
    for (int t = 0; t < kThreads; ++t)
        aThreads.emplace_back(
            [&, t]
            {
                for (int nRound = 0; nRound < 4; ++nRound)
                    for (int nDoc = t; nDoc < kDocs && aFailures[t].empty(); nDoc += kThreads)
                    {
                        const std::wstring sText = Page(nDoc, nRound);
                        aReaders[nDoc]->SetText(sText);
                        aDocs[nDoc]->Parse(true);
                        auto pReader = std::make_shared<CSimpleReader>();
                        pReader->SetText(sText);
                        CParserBase fresh(pReader, new CXmlPhpParser(m_component.GetDefRegions(), false));
                        fresh.Parse(true);
                        auto pParser = std::dynamic_pointer_cast<IParser>(aDocs[nDoc]->GetComponent(L"IParser"));
                        if (!pParser || Regions(*pParser).size() < 100 || Regions(*pParser) != Regions(fresh))
                            aFailures[t] = "document " + std::to_string(nDoc) + ", round " + std::to_string(nRound);
                    }
            });
    for (std::thread& thread : aThreads)
        thread.join();
    for (const std::string& sFailure : aFailures)
        EXPECT_EQ(sFailure, "") << "a check's document does not hold the regions of its text";
    EXPECT_GE(pFactory->GetCheckLexerCount(), 1u);
    EXPECT_LE(pFactory->GetCheckLexerCount(), std::size_t(kThreads)) << "a lexer for each check's document";
    EXPECT_EQ(pFactory->GetEditorLexerCount(), nEditorLexers);
    for (const auto& pDoc : aDocs)
        pDoc->Close();
}

} // namespace
