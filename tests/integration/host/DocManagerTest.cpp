// The document manager against stand-ins for the documents, template, views and frames that
// later work builds; files, encodings and message boxes are real (answered by a script).

#include "Quillmere/DocManager/DocManager.h"

#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "tests/integration/host/DocFakes.h"
#include "Quillmere/Encoding/Encoding.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Messages.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace DocFakes;
using QM::SDK::CCloseDocumentsSession;
using QM::SDK::CNoSuchDocumentException;
using QM::SDK::CQMDocManager;

namespace
{

const auto* g_pUserData = ::testing::AddGlobalTestEnvironment(new QM::Testing::CTempUserData);

class DocManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_app.m_aTemplates.push_back(&m_template);
        m_app.m_pEncoding = &m_encoding;
        CFakeDocTemplate::s_ppOpenEncoding = &CQMDocManager::s_pOpenEncoding;
        CFakeDocTemplate::s_pNewExtension = &CQMDocManager::s_sNewDocExtension;
        m_app.sigFileOpening.connect([this](std::wstring s) { m_aOpening.push_back(s); });
        m_manager.sigFileOpened.connect([this](QM::SDK::IDocument* p) { m_aOpened.push_back(p); });
    }
    std::wstring File(const std::wstring& sName, const std::string& bytes = "text")
    {
        const std::wstring sPath = m_sFolder + L"/" + sName;
        Win::WriteFileAtomic(sPath, bytes);
        return sPath;
    }
    CFakeDocument* Doc(QM::SDK::IDocument* p) { return dynamic_cast<CFakeDocument*>(p); }

    QM::Testing::CTempFolder m_folder{"qm_docs"};
    const std::wstring m_sFolder = Win::FromUtf8(m_folder.Path());
    QM::Encoding::CEncoding m_encoding;
    CFakeApplication m_app;
    CFakeDocTemplate m_template;
    CQMDocManager m_manager{&m_app};
    std::vector<std::wstring> m_aOpening;
    std::vector<QM::SDK::IDocument*> m_aOpened;
    Win::CScriptedResponder m_responder;
};

} // namespace

TEST_F(DocManagerTest, OpensThroughTheTemplateWithEncodingFileTypeAndSignals)
{
    auto* pPhp = new CFakeFileType(L"php", L"PHP (*.php)|*.php|");
    auto* pTxt = new CFakeFileType(L"txt", L"Text (*.txt)|*.txt|");
    m_manager.AddFileType(pPhp);
    m_manager.AddFileType(pTxt);
    const std::wstring sPath = File(L"index.php");
    QM::Encoding::IEnc* pEnc = m_encoding.GetEncoding(1251);

    QM::SDK::IDocument* pDocument = m_manager.OpenDocument(sPath, pEnc, true);
    ASSERT_NE(pDocument, nullptr);
    EXPECT_EQ(pDocument->GetPathName(), sPath);
    EXPECT_EQ(m_aOpening, std::vector<std::wstring>{sPath});
    EXPECT_EQ(m_aOpened, std::vector<QM::SDK::IDocument*>{pDocument});
    ASSERT_EQ(m_template.m_aOpens.size(), 1u);
    EXPECT_TRUE(m_template.m_aOpens[0].second);
    // The encoding reached the loading code and was taken back afterwards.
    EXPECT_EQ(m_template.m_aEncodingsSeen[0], pEnc);
    EXPECT_EQ(CQMDocManager::s_pOpenEncoding, nullptr);
    // The file type chosen by path, as the document's own copy.
    auto* pType = dynamic_cast<CFakeFileType*>(Doc(pDocument)->GetFileType());
    ASSERT_NE(pType, nullptr);
    EXPECT_EQ(pType->m_pOrigin, pPhp);
    // The reopen check was held off while the file loaded, and let go again.
    EXPECT_EQ(m_app.m_reopen.m_nSuspends, 1);
    EXPECT_EQ(m_app.m_reopen.m_nResumes, 1);
    EXPECT_EQ(m_manager.GetOpenDocumentCount(), 1);
    EXPECT_EQ(m_manager.GetDocumentPaths(), std::vector<std::wstring>{sPath});

    // A template that makes no document: null, and the check is let go again.
    m_template.m_bFail = true;
    EXPECT_EQ(m_manager.OpenDocument(File(L"other.txt"), nullptr, true), nullptr);
    EXPECT_EQ(m_app.m_reopen.m_nResumes, 2);
    EXPECT_EQ(m_aOpened.size(), 1u);
    delete pPhp;
    delete pTxt;
}

TEST_F(DocManagerTest, AHandlerMayTakeTheFileOver)
{
    const std::wstring sPath = File(L"site.qmpprj");
    int nCalls = 0;
    m_manager.sigPreOpenFile.connect(
        [&](const std::wstring&)
        {
            ++nCalls;
            return 7;
        });
    m_manager.sigPreOpenFile.connect(
        [&](const std::wstring&)
        {
            ++nCalls;
            return 0;
        });
    EXPECT_EQ(m_manager.OpenDocument(sPath, nullptr, true), nullptr);
    EXPECT_EQ(nCalls, 2);
    EXPECT_TRUE(m_template.m_aOpens.empty());
    EXPECT_EQ(m_aOpening, std::vector<std::wstring>{sPath}); // announced before the veto
    // OpenAndShowDocument does not ask.
    EXPECT_NE(m_manager.OpenAndShowDocument(sPath, nullptr), nullptr);
    EXPECT_EQ(nCalls, 2);
}

TEST_F(DocManagerTest, AnOpenDocumentIsReusedShownOrKeptInTheBackground)
{
    const std::wstring sPath = File(L"a.php");
    QM::SDK::IDocument* pDocument = m_manager.OpenDocument(sPath, nullptr, false);
    ASSERT_NE(pDocument, nullptr);
    CFakeDocument* pDoc = Doc(pDocument);
    EXPECT_TRUE(pDoc->IsHiddenClosed());
    EXPECT_FALSE(m_template.m_aOpens[0].second);

    // Again in the background: one more background use, still hidden, nothing loaded.
    EXPECT_EQ(m_manager.OpenDocument(sPath, nullptr, false), pDocument);
    EXPECT_EQ(pDoc->m_nBackgroundOpens, 1);
    EXPECT_TRUE(pDoc->IsHiddenClosed());
    EXPECT_EQ(m_template.m_aOpens.size(), 1u);

    // Shown: the hidden state ends with one signal, the frame shows, the view is activated and
    // the menu rebuilt.
    int nHiddenSignals = 0;
    pDoc->sigHiddenChanged.connect([&](QM::SDK::IDocument*, bool bHidden)
                                   { nHiddenSignals += bHidden ? 100 : 1; });
    EXPECT_EQ(m_manager.OpenDocument(sPath, nullptr, true), pDocument);
    EXPECT_FALSE(pDoc->IsHiddenClosed());
    EXPECT_EQ(nHiddenSignals, 1);
    EXPECT_EQ(pDoc->m_pFrame->m_aSetHidden, (std::vector<std::pair<bool, bool>>{{false, true}}));
    EXPECT_EQ(pDoc->m_pView->m_nActivations, 1);
    EXPECT_EQ(m_app.m_frame.m_nMenuRebuilds, 1);
    EXPECT_EQ(m_template.m_aOpens.size(), 1u);

    // Opened in the background while visible: stays visible.
    EXPECT_EQ(m_manager.OpenDocument(sPath, nullptr, false), pDocument);
    EXPECT_FALSE(pDoc->IsHiddenClosed());
    EXPECT_EQ(pDoc->m_nBackgroundOpens, 2);
    EXPECT_EQ(m_aOpened.size(), 1u); // only the first open made a document

    // OpenAndShowDocument shows a hidden document with its frame, then brings it up.
    pDoc->m_bHidden = true;
    pDoc->m_pFrame->m_aSetHidden.clear();
    EXPECT_EQ(m_manager.OpenAndShowDocument(sPath, nullptr), pDocument);
    EXPECT_FALSE(pDoc->IsHiddenClosed());
    EXPECT_EQ(pDoc->m_pFrame->m_aSetHidden,
              (std::vector<std::pair<bool, bool>>{{false, false}, {false, true}}));
    EXPECT_EQ(m_app.m_frame.m_nMenuRebuilds, 1);
}

TEST_F(DocManagerTest, PathsCompareAsThePlatformDoes)
{
    const std::wstring sUpper = File(L"README.md");
    const std::wstring sLower = File(L"readme.md");
    QM::SDK::IDocument* pUpper = m_manager.OpenDocument(sUpper, nullptr, true);
    QM::SDK::IDocument* pLower = m_manager.OpenDocument(sLower, nullptr, true);
    ASSERT_TRUE(pUpper && pLower);
    EXPECT_NE(pUpper, pLower);
    EXPECT_EQ(m_manager.FindDocument(sLower), pLower);
    EXPECT_EQ(m_manager.FindDocument(m_sFolder + L"/./README.md"), pUpper);
    try
    {
        m_manager.FindDocument(m_sFolder + L"/Readme.md");
        ADD_FAILURE() << "found a document under another name";
    }
    catch (const CNoSuchDocumentException& e)
    {
        EXPECT_EQ(e.GetMessage(), L"No Such Document: " + m_sFolder + L"/Readme.md");
    }
    EXPECT_EQ(m_manager.FindStandartDocument(sUpper), Doc(pUpper));
}

TEST_F(DocManagerTest, PathsStayWholeAndFileUrlsAreDecoded)
{
    // A Linux name may hold quotes, backslashes and any length.
    const std::wstring sOdd = File(L"say \"hi\" \\ there.php");
    QM::SDK::IDocument* pOdd = m_manager.OpenDocument(sOdd, nullptr, true);
    ASSERT_NE(pOdd, nullptr);
    EXPECT_EQ(pOdd->GetPathName(), sOdd);

    std::filesystem::create_directories(
        Win::ToUtf8(m_sFolder + L"/" + std::wstring(120, L'd') + L"/" + std::wstring(120, L'e')));
    const std::wstring sLong = File(std::wstring(120, L'd') + L"/" + std::wstring(120, L'e') + L"/f.php");
    ASSERT_GT(sLong.size(), 259u);
    QM::SDK::IDocument* pLong = m_manager.OpenDocument(sLong, nullptr, true);
    ASSERT_NE(pLong, nullptr);
    EXPECT_EQ(pLong->GetPathName(), sLong);

    std::filesystem::create_directories(Win::ToUtf8(m_sFolder + L"/My Site"));
    const std::wstring sSite = File(L"My Site/caf\u00E9 #1.php");
    const std::string sUrlFolder = Win::ToUtf8(m_sFolder);
    QM::SDK::IDocument* pSite = m_manager.OpenDocument(
        Win::FromUtf8("file://" + sUrlFolder + "/My%20Site/caf%C3%A9%20%231.php"), nullptr, true);
    ASSERT_NE(pSite, nullptr);
    EXPECT_EQ(pSite->GetPathName(), sSite);
    // The other spellings of a local URL find the same document.
    EXPECT_EQ(m_manager.OpenDocument(
                  Win::FromUtf8("file:" + sUrlFolder + "/My%20Site/caf\xC3\xA9%20%231.php"), nullptr, true),
              pSite);
    EXPECT_EQ(
        m_manager.OpenDocument(Win::FromUtf8("FILE://localhost" + sUrlFolder + "/My Site/caf%c3%a9 %231.php"),
                               nullptr, true),
        pSite);

    const std::pair<std::wstring, std::wstring> aCases[] = {
        {L"file:///a%2Fb%zz%4", L"/a/b%zz%4"},
        {L"file://server/share/x", L"//server/share/x"},
        {L"/plain/%20path", L"/plain/%20path"},
        {L"relative\\name", L"relative\\name"},
    };
    for (const auto& [sIn, sOut] : aCases)
        EXPECT_EQ(CQMDocManager::NormalizePath(sIn), sOut) << Win::ToUtf8(sIn);

    // Nothing is opened for a missing file or a folder.
    EXPECT_EQ(m_manager.OpenDocument(m_sFolder + L"/missing.php", nullptr, true), nullptr);
    EXPECT_EQ(m_manager.OpenDocument(m_sFolder + L"/My Site", nullptr, true), nullptr);
    EXPECT_EQ(m_template.m_aOpens.size(), 3u);
}

TEST_F(DocManagerTest, FilesOverTheQuestionSizeAreAskedAbout)
{
    const std::wstring sQuestion =
        L" is too long.\r\nQuillmere will work with it very slowly.\r\nContinue anyway?";
    const std::size_t nDefault = CQMDocManager::kMaxQuietSize;
    const std::wstring sExact = File(L"exact.sql", std::string(nDefault, 'x'));
    const std::wstring sBig = File(L"big.sql", std::string(nDefault + 1, 'x'));
    const std::wstring sSmall = File(L"small.sql", std::string(2000001, 'x'));
    EXPECT_NE(m_manager.OpenDocument(sExact, nullptr, true), nullptr);
    // A file of some megabytes opens in well under the time the question is for.
    EXPECT_NE(m_manager.OpenDocument(sSmall, nullptr, true), nullptr);
    EXPECT_TRUE(m_responder.GetRequests().empty());

    m_responder.Push(Win::IDNO);
    EXPECT_EQ(m_manager.OpenDocument(sBig, nullptr, true), nullptr);
    ASSERT_EQ(m_responder.GetRequests().size(), 1u);
    const Win::SDialogRequest& request = m_responder.GetRequests()[0];
    EXPECT_EQ(request.sText, L"The file " + sBig + sQuestion);
    EXPECT_EQ(request.nType & 0xF, Win::MB_YESNO);
    EXPECT_EQ(m_template.m_aOpens.size(), 2u);

    m_responder.Push(Win::IDYES);
    EXPECT_NE(m_manager.OpenDocument(sBig, nullptr, true), nullptr);
    EXPECT_EQ(m_template.m_aOpens.size(), 3u);

    // The setting lowers the size for those who want the question sooner; a value that is no
    // size leaves the default.
    const std::wstring sLowered = File(L"lowered.sql", std::string(2000001, 'x'));
    m_app.WriteProfileInt(CQMDocManager::kSizeSection, CQMDocManager::kSizeEntry, 2000000);
    m_responder.Push(Win::IDNO);
    EXPECT_EQ(m_manager.OpenDocument(sLowered, nullptr, true), nullptr);
    ASSERT_EQ(m_responder.GetRequests().size(), 3u);
    EXPECT_EQ(m_responder.GetRequests()[2].sText, L"The file " + sLowered + sQuestion);
    for (int nNoSize : {0, -5})
    {
        m_app.WriteProfileInt(CQMDocManager::kSizeSection, CQMDocManager::kSizeEntry, nNoSize);
        const std::wstring sPath = File(L"nosize" + std::to_wstring(-nNoSize) + L".sql", std::string(2000001, 'x'));
        EXPECT_NE(m_manager.OpenDocument(sPath, nullptr, true), nullptr) << nNoSize;
        EXPECT_EQ(m_responder.GetRequests().size(), 3u) << nNoSize;
    }
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

TEST_F(DocManagerTest, PathsBeingOpenedAreRefused)
{
    const std::wstring sPath = File(L"busy.php");
    m_manager.BeginOpening(sPath);
    m_manager.BeginOpening(sPath);
    EXPECT_EQ(m_manager.OpenDocument(sPath, nullptr, true), nullptr);
    EXPECT_TRUE(m_aOpening.empty());
    m_manager.EndOpening(m_sFolder + L"/other.php"); // not listed: nothing changes
    m_manager.EndOpening(sPath);                     // blanks the first entry only
    EXPECT_EQ(m_manager.OpenDocument(sPath, nullptr, true), nullptr);
    m_manager.EndOpening(sPath);
    EXPECT_NE(m_manager.OpenDocument(sPath, nullptr, true), nullptr);
}

TEST_F(DocManagerTest, NewDocumentWithTextFillsTheNewDocument)
{
    auto* pPhp = new CFakeFileType(L"php", L"PHP|*.php|", L"<?php");
    auto* pTxt = new CFakeFileType(L"txt", L"Text|*.txt|");
    m_manager.AddFileType(pPhp);
    m_manager.AddFileType(pTxt);
    // Another document is open and would be the active one.
    CFakeDocument* pOther = Doc(m_manager.OpenDocument(File(L"open.txt", "keep"), nullptr, true));
    ASSERT_NE(pOther, nullptr);
    m_app.m_frame.m_pActive = pOther->m_pFrame;

    m_manager.NewDocumentWithText(L"php", L"<?php\necho 1;");
    ASSERT_EQ(m_template.m_aDocuments.size(), 2u);
    CFakeDocument* pNew = m_template.m_aDocuments[1];
    EXPECT_EQ(pNew->Text(), L"<?php\necho 1;");
    EXPECT_EQ(pOther->Text(), L"");
    EXPECT_EQ(m_aOpening.back(), L".php");
    EXPECT_EQ(m_template.m_aExtensionsSeen.back(), L"php");
    EXPECT_EQ(CQMDocManager::s_sNewDocExtension, L"");
    auto* pType = dynamic_cast<CFakeFileType*>(pNew->GetFileType());
    ASSERT_NE(pType, nullptr);
    EXPECT_EQ(pType->m_pOrigin, pPhp); // by content: the untitled title has no extension

    // No document made: the text goes nowhere.
    m_template.m_bFail = true;
    m_manager.NewDocumentWithText(L"php", L"lost");
    EXPECT_EQ(pOther->Text(), L"");
    EXPECT_EQ(CQMDocManager::s_sNewDocExtension, L"");

    // NewDocument hands its file type to the template for the one call.
    m_template.m_bFail = false;
    EXPECT_NE(m_manager.NewDocument(pTxt), nullptr);
    EXPECT_EQ(m_template.m_aPendingSeen.back(), pTxt);
    EXPECT_EQ(m_template.m_pPending, nullptr);
    delete pPhp;
    delete pTxt;
}

TEST_F(DocManagerTest, FileTypesAndTheFilter)
{
    EXPECT_EQ(m_manager.GetFileFilter(), L"All Files (*.*)|*.*|");
    QM::SDK::IDocument* pDocument = m_manager.OpenDocument(File(L"x.unknown"), nullptr, true);
    ASSERT_NE(pDocument, nullptr);
    EXPECT_EQ(m_manager.AttachFileType(pDocument), nullptr);

    CFakeFileType php(L"php", L"PHP (*.php)|*.php|");
    CFakeFileType css(L"css", L"CSS (*.css)|*.css|");
    m_manager.AddFileType(&php);
    m_manager.AddFileType(nullptr);
    m_manager.AddFileType(&css);
    EXPECT_EQ(m_manager.GetFileTypes().size(), 2u);
    EXPECT_EQ(m_manager.GetFileFilter(), L"All Files (*.*)|*.*|PHP (*.php)|*.php|CSS (*.css)|*.css|");
    // Claimed by nobody: the last registered type.
    QM::SDK::IFileType* pType = m_manager.AttachFileType(pDocument);
    ASSERT_NE(pType, nullptr);
    EXPECT_EQ(dynamic_cast<CFakeFileType&>(*pType).m_pOrigin, &css);
    pType->Release();
}

TEST_F(DocManagerTest, WriteTextFileNormalisesLineBreaksAndReportsFailure)
{
    const std::wstring sPath = m_sFolder + L"/out.txt";
    EXPECT_EQ(m_manager.WriteTextFile(sPath, L"a\r\nb\nc\rd\u00E9"), 0);
    // The default here: UTF-8 without a mark, Linux line breaks.
    EXPECT_EQ(Win::ReadWholeFile(sPath), "a\nb\nc\nd\xC3\xA9");

    EXPECT_EQ(m_manager.WriteTextFile(m_sFolder + L"/no/such/folder/x.txt", L"x"), -1);
    EXPECT_EQ(m_manager.WriteTextFile(m_sFolder, L"x"), -1); // a folder
    EXPECT_TRUE(m_responder.GetRequests().empty());          // nothing is shown
    EXPECT_EQ(Win::ReadWholeFile(sPath), "a\nb\nc\nd\xC3\xA9");
}

TEST_F(DocManagerTest, CloseSessionsAskFirstThenCloseInOrderAndLeaveHiddenDocumentsOpen)
{
    std::vector<std::wstring> aLog;
    std::vector<CFakeDocument*> aDocs;
    for (const wchar_t* pszName : {L"1.php", L"2.php", L"3.php", L"4.php"})
    {
        aDocs.push_back(Doc(m_manager.OpenDocument(File(pszName), nullptr, true)));
        aDocs.back()->m_aLog = &aLog;
    }
    aDocs[1]->m_bHidden = true;
    aDocs[1]->m_bModified = true;
    const std::vector<std::wstring> aPaths = m_manager.GetDocumentPaths();

    std::shared_ptr<QM::SDK::ICloseDocumentsSession> pSession = m_manager.CloseAll();
    EXPECT_EQ(m_manager.GetLastClosedPaths(), aPaths); // hidden ones included, before anything closes
    EXPECT_TRUE(pSession->Close());
    EXPECT_EQ(aLog,
              (std::vector<std::wstring>{L"ask " + aPaths[0], L"ask " + aPaths[2], L"ask " + aPaths[3]}));
    EXPECT_FALSE(aDocs[1]->m_bClosed);

    // Modified documents are asked about before anything closes: a Cancel closes nothing.
    for (CFakeDocument* pDoc : aDocs)
        pDoc->m_bClosed = false;
    aLog.clear();
    aDocs[2]->m_bModified = true;
    aDocs[2]->m_bRefuseClose = true;
    EXPECT_FALSE(m_manager.CloseAll()->Close());
    EXPECT_EQ(aLog, (std::vector<std::wstring>{L"question " + aPaths[2]}));
    EXPECT_FALSE(aDocs[0]->m_bClosed);
    EXPECT_TRUE(aDocs[2]->m_bModified);
    // A close that a document itself refuses still stops the rest.
    aLog.clear();
    aDocs[2]->m_bModified = false;
    EXPECT_FALSE(m_manager.CloseAll()->Close());
    EXPECT_EQ(aLog, (std::vector<std::wstring>{L"ask " + aPaths[0], L"ask " + aPaths[2]}));

    // At shut-down a modified hidden document is asked about too (and stays open), with the
    // others' questions, before any closes; "No" lets its changes go.
    aLog.clear();
    aDocs[2]->m_bRefuseClose = false;
    aDocs[3]->m_bModified = true;
    EXPECT_TRUE(m_manager.CloseAllAtShutDown()->Close());
    EXPECT_EQ(aLog, (std::vector<std::wstring>{L"question " + aPaths[1], L"question " + aPaths[3],
                                               L"ask " + aPaths[0], L"ask " + aPaths[2], L"ask " + aPaths[3]}));
    EXPECT_FALSE(aDocs[1]->m_bModified);
    aLog.clear();
    aDocs[1]->m_bModified = true;
    aDocs[3]->m_bModified = true;
    aDocs[1]->m_bRefuseClose = true; // Cancel on the hidden document's question keeps the program open
    EXPECT_FALSE(m_manager.CloseAllAtShutDown()->Close());
    EXPECT_EQ(aLog, (std::vector<std::wstring>{L"question " + aPaths[1]}));
    EXPECT_TRUE(aDocs[3]->m_bModified);

    // Sessions by path and by hand.
    auto pOne = m_manager.CloseDocument(aPaths[3]);
    auto pNone = m_manager.CloseDocument(m_sFolder + L"/not-open.php");
    EXPECT_EQ(dynamic_cast<CCloseDocumentsSession&>(*pOne).GetDocuments().size(), 1u);
    EXPECT_TRUE(dynamic_cast<CCloseDocumentsSession&>(*pNone).GetDocuments().empty());
    auto pHand = m_manager.CreateCloseSession();
    pHand->AddDocument(aDocs[0]);
    pHand->AddDocument(aDocs[0]);
    EXPECT_EQ(pHand->AddAll(), 4);
    EXPECT_EQ(dynamic_cast<CCloseDocumentsSession&>(*pHand).GetDocuments().size(), 4u);
}

TEST_F(DocManagerTest, ActiveDocumentComesFromTheActiveFrame)
{
    try
    {
        m_manager.GetActiveDocument();
        ADD_FAILURE() << "no active frame, yet a document";
    }
    catch (const CNoSuchDocumentException& e)
    {
        EXPECT_EQ(e.GetMessage(), L"No Such Document: current doc");
    }
    EXPECT_THROW(m_manager.CloseAllButActive(), CNoSuchDocumentException);

    CFakeDocument* pA = Doc(m_manager.OpenDocument(File(L"a.php"), nullptr, true));
    CFakeDocument* pB = Doc(m_manager.OpenDocument(File(L"b.php"), nullptr, true));
    CFakeDocument* pC = Doc(m_manager.OpenDocument(File(L"c.php"), nullptr, true));
    pC->m_bDelegated = true;
    m_app.m_frame.m_pActive = pB->m_pFrame;
    EXPECT_EQ(m_manager.GetActiveDocument(), pB);
    EXPECT_EQ(m_manager.GetActiveStandartDocument(), pB);
    auto pSession = m_manager.CloseAllButActive();
    EXPECT_EQ(dynamic_cast<CCloseDocumentsSession&>(*pSession).GetDocuments(),
              std::vector<QM::SDK::IDocument*>{pA});

    // A frame whose document the manager does not know.
    CFakeDocument stranger(L"/elsewhere.php");
    m_app.m_frame.m_pActive = stranger.m_pFrame;
    EXPECT_THROW(m_manager.GetActiveDocument(), CNoSuchDocumentException);
}

TEST_F(DocManagerTest, SavingAtExitAndBackupsSkipUntitledDocumentsAndSurviveFailures)
{
    std::vector<std::wstring> aLog;
    CFakeDocument* pFailing = Doc(m_manager.OpenDocument(File(L"fail.php"), nullptr, true));
    CFakeDocument* pUntitled = Doc(m_manager.NewDocument(nullptr));
    CFakeDocument* pGood = Doc(m_manager.OpenDocument(File(L"good.php"), nullptr, true));
    for (CFakeDocument* p : {pFailing, pUntitled, pGood})
    {
        p->m_aLog = &aLog;
        p->m_bModified = true;
    }
    pFailing->m_bSaveThrows = true;
    QM::Testing::CTempUserData::ClearSpecialLog();

    m_manager.SaveEveryDocument();
    EXPECT_EQ(aLog,
              (std::vector<std::wstring>{L"save to " + pFailing->m_sPath, L"save to " + pGood->m_sPath}));
    EXPECT_TRUE(m_responder.GetRequests().empty());
    const std::string sSpecial = QM::Testing::CTempUserData::SpecialLog();
    EXPECT_NE(sSpecial.find("Not saved at exit, the document has no path: QmStudio1"), std::string::npos)
        << sSpecial;

    aLog.clear();
    pGood->m_bModified = false;
    m_manager.BackupModifiedDocuments();
    EXPECT_EQ(aLog, std::vector<std::wstring>{L"write " + pFailing->m_sPath + L".qmback"});

    aLog.clear();
    pGood->m_bModified = true;
    m_manager.SaveAllModified();
    EXPECT_EQ(aLog, (std::vector<std::wstring>{L"save " + pFailing->m_sPath, L"save QmStudio1",
                                               L"save " + pGood->m_sPath}));
}

TEST_F(DocManagerTest, SecondTemplateOpensWhatIsNotOpenYet)
{
    int nAlreadyOpen = 0;
    EXPECT_EQ(m_manager.OpenWithSecondTemplate(File(L"t.sql"), &nAlreadyOpen), nullptr); // one template only
    CFakeDocTemplate second;
    m_app.m_aTemplates.push_back(&second);
    QM::SDK::IDocument* pDocument = m_manager.OpenWithSecondTemplate(m_sFolder + L"/t.sql", &nAlreadyOpen);
    ASSERT_NE(pDocument, nullptr);
    EXPECT_EQ(nAlreadyOpen, 0);
    EXPECT_EQ(second.m_aOpens.size(), 1u);
    EXPECT_EQ(m_manager.OpenWithSecondTemplate(m_sFolder + L"/t.sql", &nAlreadyOpen), pDocument);
    EXPECT_EQ(nAlreadyOpen, 1);
    EXPECT_EQ(Doc(pDocument)->m_pView->m_nActivations, 1);
    m_app.m_aTemplates.pop_back();
}

TEST_F(DocManagerTest, WithoutDocumentTemplatesTheProgramSaysSo)
{
    m_app.m_aTemplates.clear();
    const std::wstring sPath = File(L"page.php");
    m_responder.Push(Win::IDOK);
    EXPECT_EQ(m_manager.OpenDocument(sPath, nullptr, true), nullptr);
    ASSERT_EQ(m_responder.GetRequests().size(), 1u);
    EXPECT_EQ(m_responder.GetRequests()[0].sText, CQMDocManager::NoDocumentsText(sPath));
    EXPECT_EQ(m_responder.GetRequests()[0].sCaption, L"Documents not available yet");
    EXPECT_NE(m_responder.GetRequests()[0].sText.find(L"cannot open documents yet"), std::wstring::npos);
    EXPECT_EQ(m_manager.GetOpenDocumentCount(), 0);
    EXPECT_EQ(m_manager.NewDocument(nullptr), nullptr);
}

TEST_F(DocManagerTest, DeadObjectsAreRefused)
{
    EXPECT_THROW(CQMDocManager(nullptr), QM::Base::CAccessViolation);
    EXPECT_THROW(m_manager.AttachFileType(nullptr), QM::Base::CAccessViolation);
}
