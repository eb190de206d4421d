// Text documents in the running host: open in a tab, type, save, save as, reload, rename, close
// with the save question, every encoding through a document, failed saves that keep the old
// file, background opens and the template's own steps.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocTemplate.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IPathNavigator.h"
#include "Kit/MDIFrameWnd.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/ChildFrame/ChildFrame.h"
#include "Quillmere/Crash/CrashReport.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/QuillmereDocTemplate.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <QTest>
#include <QWidget>

#include <sys/resource.h>

#include <csignal>
#include <memory>

using namespace DocTest;

namespace
{

const std::wstring kCannotOpen = L"Cannot open file.\r\nError reason: ";

Kit::CMDIFrameWnd* MainWnd()
{
    return Host().GetMainFrame()->GetFrameWnd();
}

int DocumentCount()
{
    return Manager().GetOpenDocumentCount();
}

// Limits how big a file this process may write, so that a save runs out of room as on a full
// disk; the old limit comes back at the end of the scope.
class CFileSizeLimit
{
public:
    explicit CFileSizeLimit(rlim_t nBytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = nBytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~CFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

using DocumentTest = CDocFixture;

TEST_F(DocumentTest, AFileOpensInATabTakesTypingAndSavesWithItsOwnLineBreaks)
{
    CQuillmereDoc* pDoc = Open(L"page.php", "<?php\necho 1;\n");
    ASSERT_NE(pDoc, nullptr);
    CQuillmereView* pView = ViewOf(pDoc);
    ASSERT_NE(pView, nullptr);
    // A tab of the main frame, titled with the file name, holding the text.
    ASSERT_NE(pDoc->GetFrame(), nullptr);
    const auto aTabs = MainWnd()->GetChildFrames();
    EXPECT_NE(std::find(aTabs.begin(), aTabs.end(), pDoc->GetFrame()), aTabs.end());
    EXPECT_EQ(pDoc->GetFrame()->GetWindowText(), L"page.php");
    EXPECT_EQ(pDoc->GetTitle(), File(L"page.php"));
    EXPECT_EQ(pDoc->GetLineBreak(), L"\n");
    EXPECT_EQ(TextOf(pDoc), L"<?php\necho 1;\n");
    EXPECT_EQ(Host().GetActiveView(), static_cast<QM::SDK::IView*>(pView));

    Type(pView, "ab");
    EXPECT_EQ(TextOf(pDoc), L"ab<?php\necho 1;\n");
    EXPECT_TRUE(pDoc->IsModified());
    EXPECT_EQ(pDoc->GetFrame()->GetWindowText(), L"page.php*");

    int nSaved = 0;
    pDoc->sigSaved.connect([&](QM::SDK::IDocument*) { ++nSaved; });
    pDoc->Save();
    EXPECT_EQ(Read(L"page.php"), "ab<?php\necho 1;\n");
    EXPECT_FALSE(pDoc->IsModified());
    EXPECT_EQ(pDoc->GetFrame()->GetWindowText(), L"page.php");
    EXPECT_EQ(nSaved, 1);
    EXPECT_EQ(m_responder.GetRequests().size(), 0u);
}

TEST_F(DocumentTest, AFileWithoutLineBreaksIsSavedWithTheDefaultOne)
{
    CQuillmereDoc* pDoc = Open(L"one.txt", "single line");
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(pDoc->GetLineBreak(), Host().GetEncoding()->GetDefaultLineBreak());
    pDoc->GetController()->GetDocBuffer()->InsertText(pDoc->GetController()->GetDocBuffer()->End(),
                                                      L"\nnext");
    pDoc->Save();
    EXPECT_EQ(Read(L"one.txt"), "single line" + Win::ToUtf8(pDoc->GetLineBreak()) + "next");
}

TEST_F(DocumentTest, EveryEncodingRoundTripsThroughADocument)
{
    QM::Encoding::IEncoding* pService = Host().GetEncoding();
    int nChecked = 0;
    for (QM::Encoding::IEnc* pEnc : pService->GetEncodings())
    {
        SCOPED_TRACE(Win::ToUtf8(pEnc->GetName()));
        // Letters beyond ASCII where the encoding has them.
        std::wstring sText = L"<?php\r\n// caf\u00e9 \u0436\r\necho 1;\r\n";
        std::unique_ptr<QM::Encoding::IEnc::StringBuffer> pBytes(pEnc->Encode(sText));
        if (pBytes->m_bLossy)
        {
            sText = L"<?php\r\necho 1;\r\n";
            pBytes.reset(pEnc->Encode(sText));
        }
        const std::string bytes = pBytes->ToString();
        const std::wstring sName = L"enc" + std::to_wstring(nChecked) + L".php";
        Win::WriteFileAtomic(File(sName), bytes);
        CQuillmereDoc* pDoc = Doc(Manager().OpenDocument(File(sName), pEnc, true));
        ASSERT_NE(pDoc, nullptr);
        EXPECT_EQ(pDoc->GetEncoding(), pEnc);
        EXPECT_EQ(pDoc->GetLineBreak(), L"\r\n");
        std::wstring sExpected = sText;
        for (std::size_t at = sExpected.find(L"\r\n"); at != std::wstring::npos;
             at = sExpected.find(L"\r\n", at))
            sExpected.erase(at, 1);
        EXPECT_EQ(TextOf(pDoc), sExpected);
        // A save of what was read writes the same bytes.
        ASSERT_TRUE(pDoc->OnSaveDocument(File(sName)));
        EXPECT_EQ(Read(sName), bytes);
        pDoc->Close();
        ++nChecked;
    }
    EXPECT_GE(nChecked, 5);
    EXPECT_EQ(DocumentCount(), 0);
}

TEST_F(DocumentTest, ReloadDecodesWithTheDocumentsOwnEncoding)
{
    QM::Encoding::IEncoding* pService = Host().GetEncoding();
    QM::Encoding::IEnc* p1251 = pService->GetEncoding(1251);
    ASSERT_EQ(p1251->GetCodePage(), 1251);
    const std::string cyrillic = "\xEF\xF0\xE8\xE2\xE5\xF2"; // "привет" in 1251
    Win::WriteFileAtomic(File(L"ru.txt"), cyrillic);
    CQuillmereDoc* pRu = Doc(Manager().OpenDocument(File(L"ru.txt"), p1251, true));
    ASSERT_NE(pRu, nullptr);
    EXPECT_EQ(TextOf(pRu), L"\u043f\u0440\u0438\u0432\u0435\u0442");
    // Another file opens later and is detected as UTF-8.
    ASSERT_NE(Open(L"other.txt", "plain \xC3\xA9"), nullptr);

    Win::WriteFileAtomic(File(L"ru.txt"), cyrillic + "\xE4\xE0"); // + "да"
    pRu->ReloadFromDisk();
    EXPECT_EQ(TextOf(pRu), L"\u043f\u0440\u0438\u0432\u0435\u0442\u0434\u0430");
    EXPECT_EQ(pRu->GetEncoding(), p1251);
    EXPECT_FALSE(pRu->IsModified());
    // Saving keeps the file in its encoding.
    pRu->Save();
    EXPECT_EQ(Read(L"ru.txt"), cyrillic + "\xE4\xE0");
}

TEST_F(DocumentTest, TheCloseQuestionIsAnsweredByTheUser)
{
    CQuillmereDoc* pDoc = Open(L"q.php", "old");
    ASSERT_NE(pDoc, nullptr);
    Type(ViewOf(pDoc), "x");

    m_responder.Push(Win::IDCANCEL);
    EXPECT_FALSE(pDoc->Close());
    EXPECT_EQ(DocumentCount(), 1);
    ASSERT_EQ(m_responder.GetRequests().size(), 1u);
    EXPECT_EQ(m_responder.GetRequests()[0].sText, L"Save changes to q.php?");

    // The tab's close button asks the same.
    m_responder.Push(Win::IDCANCEL);
    pDoc->GetFrame()->SendMessage(Win::WM_CLOSE);
    EXPECT_EQ(DocumentCount(), 1);

    m_responder.Push(Win::IDNO);
    pDoc->GetFrame()->SendMessage(Win::WM_CLOSE);
    Pump();
    EXPECT_EQ(DocumentCount(), 0);
    EXPECT_EQ(Read(L"q.php"), "old");

    CQuillmereDoc* pAgain = Open(L"q.php", "old");
    ASSERT_NE(pAgain, nullptr);
    // The caret comes back where it was when the file was closed; typing goes to the start.
    QTest::keyClick(ViewOf(pAgain)->GetWidget(), Qt::Key_Home);
    Type(ViewOf(pAgain), "y");
    m_responder.Push(Win::IDYES);
    EXPECT_TRUE(pAgain->Close());
    EXPECT_EQ(DocumentCount(), 0);
    EXPECT_EQ(Read(L"q.php"), "yold");
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

TEST_F(DocumentTest, AFailedSaveIsReportedAndTheOldFileStaysWhole)
{
    const std::string old(4000, 'o');
    CQuillmereDoc* pDoc = Open(L"big.php", old);
    ASSERT_NE(pDoc, nullptr);
    pDoc->GetController()->GetDocBuffer()->InsertText(pDoc->GetController()->GetDocBuffer()->End(),
                                                      std::wstring(20000, L'n'));
    Type(ViewOf(pDoc), "x");
    {
        // The disk fills up while the new text is written.
        CFileSizeLimit limit(8192);
        m_responder.Push(Win::IDOK);
        pDoc->Save();
    }
    ASSERT_EQ(m_responder.GetRequests().size(), 1u);
    EXPECT_EQ(m_responder.GetRequests()[0].sText.rfind(kCannotOpen, 0), 0u)
        << Win::ToUtf8(m_responder.GetRequests()[0].sText);
    EXPECT_EQ(Read(L"big.php"), old);
    EXPECT_TRUE(pDoc->IsModified());
    EXPECT_EQ(pDoc->GetFrame()->GetWindowText(), L"big.php*");

    // A folder that takes no files: the path stays, so does the question's answer.
    const std::wstring sReadOnly = L"/proc/qm_save_test.php";
    int nPathChanges = 0;
    pDoc->sigPathChanged.connect([&](QM::SDK::IDocument*, const std::wstring&) { ++nPathChanges; });
    m_responder.PushPaths({sReadOnly});
    m_responder.Push(Win::IDOK);
    EXPECT_FALSE(pDoc->SaveAs());
    EXPECT_EQ(m_responder.GetRequests().size(), 3u);
    EXPECT_EQ(m_responder.GetRequests()[2].sText.rfind(kCannotOpen, 0), 0u);
    EXPECT_EQ(pDoc->GetTitle(), File(L"big.php"));
    EXPECT_EQ(nPathChanges, 0);
    EXPECT_TRUE(pDoc->IsModified());
    EXPECT_FALSE(Win::FileExists(sReadOnly));
}

TEST_F(DocumentTest, SaveAsMovesTheDocumentToTheChosenFile)
{
    QM::SDK::IDocument* pNew = Manager().NewDocument(nullptr);
    CQuillmereDoc* pDoc = Doc(pNew);
    ASSERT_NE(pDoc, nullptr);
    EXPECT_FALSE(pDoc->HasPath());
    EXPECT_EQ(pDoc->GetPathName().rfind(L"QmStudio", 0), 0u);
    Type(ViewOf(pDoc), "new text");
    std::wstring sOld;
    pDoc->sigPathChanged.connect([&](QM::SDK::IDocument*, const std::wstring& s) { sOld = s; });
    m_responder.PushPaths({File(L"saved.php")});
    pDoc->Save();
    EXPECT_EQ(Read(L"saved.php"), "new text");
    EXPECT_EQ(pDoc->GetTitle(), File(L"saved.php"));
    EXPECT_EQ(pDoc->GetFrame()->GetWindowText(), L"saved.php");
    EXPECT_EQ(sOld.rfind(L"QmStudio", 0), 0u);
    EXPECT_EQ(Manager().FindDocument(File(L"saved.php")), pNew);
}

TEST_F(DocumentTest, RenameAsksBeforeReplacingAndNeverLosesTheTarget)
{
    CQuillmereDoc* pDoc = Open(L"a.php", "A");
    ASSERT_NE(pDoc, nullptr);
    Win::WriteFileAtomic(File(L"b.php"), "B");
    Win::CreateFolder(File(L"dir"), false);

    m_responder.Push(Win::IDOK);
    EXPECT_FALSE(pDoc->Rename(File(L"dir")));
    EXPECT_EQ(m_responder.GetRequests().back().sText, L"Cannot rename file\r\nDestination path is folder!");

    m_responder.Push(Win::IDNO);
    EXPECT_FALSE(pDoc->Rename(File(L"b.php")));
    EXPECT_EQ(m_responder.GetRequests().back().sText,
              L"File already exists\r\nDo you want to replace it?\r\n" + File(L"b.php"));
    EXPECT_EQ(Read(L"b.php"), "B");
    EXPECT_EQ(Read(L"a.php"), "A");

    std::wstring sOld;
    pDoc->sigPathChanged.connect([&](QM::SDK::IDocument*, const std::wstring& s) { sOld = s; });
    m_responder.Push(Win::IDYES);
    EXPECT_TRUE(pDoc->Rename(File(L"b.php")));
    EXPECT_EQ(Read(L"b.php"), "A");
    EXPECT_FALSE(Win::FileExists(File(L"a.php")));
    EXPECT_EQ(pDoc->GetTitle(), File(L"b.php"));
    EXPECT_EQ(sOld, File(L"a.php"));

    // A rename that fails keeps both files.
    m_responder.Push(Win::IDOK);
    EXPECT_FALSE(pDoc->Rename(File(L"missing/c.php")));
    EXPECT_EQ(m_responder.GetRequests().back().sText, L"Invalid file name.");
    EXPECT_EQ(Read(L"b.php"), "A");
}

TEST_F(DocumentTest, DirtyFlagsAndHolding)
{
    CQuillmereDoc* pDoc = Open(L"d.php", "d");
    CQuillmereDoc* pHeld = Open(L"h.php", "h");
    ASSERT_TRUE(pDoc && pHeld);
    // key, value given to SetDirty -> the flags of keys 0, 1 and 7 afterwards
    struct SCase
    {
        int nKey;
        bool bDirty;
        bool b0, b1, b7;
    };
    for (const SCase& c : {SCase{5, true, true, true, false}, SCase{1, false, true, false, false},
                           SCase{0, false, false, false, false}})
    {
        pDoc->SetDirty(c.nKey, c.bDirty);
        EXPECT_EQ(pDoc->IsDirty(0), c.b0) << c.nKey;
        EXPECT_EQ(pDoc->IsDirty(1), c.b1) << c.nKey;
        EXPECT_EQ(pDoc->IsDirty(7), c.b7) << c.nKey;
    }
    pDoc->HoldDocument(pHeld);
    pDoc->HoldDocument(pHeld);
    EXPECT_EQ(pHeld->m_nHoldCount, 1);
    EXPECT_FALSE(pHeld->m_bAutoDelete);
    pHeld->SetDirty(1, true);
    EXPECT_TRUE(pDoc->IsDirtyInHeld(1));
    // Closing the holder lets the held document go back to normal.
    EXPECT_TRUE(pDoc->Close());
    EXPECT_EQ(pHeld->m_nHoldCount, 0);
    EXPECT_TRUE(pHeld->m_bAutoDelete);
    EXPECT_EQ(DocumentCount(), 1);
}

TEST_F(DocumentTest, ABackgroundOpenHasAHiddenFrameUntilItIsOpenedVisibly)
{
    Win::WriteFileAtomic(File(L"bg.php"), "<?php");
    int nHidden = 0;
    QM::SDK::IDocument* pDocument = Manager().OpenDocument(File(L"bg.php"), nullptr, false);
    CQuillmereDoc* pDoc = Doc(pDocument);
    ASSERT_NE(pDoc, nullptr);
    pDoc->sigHiddenChanged.connect([&](QM::SDK::IDocument*, bool) { ++nHidden; });
    EXPECT_TRUE(pDoc->IsHiddenClosed());
    EXPECT_TRUE(pDoc->IsBackground());
    ASSERT_NE(pDoc->GetFrame(), nullptr);
    const auto aTabs = MainWnd()->GetChildFrames();
    EXPECT_EQ(std::find(aTabs.begin(), aTabs.end(), pDoc->GetFrame()), aTabs.end());
    // Its view has its edit view all the same.
    EXPECT_NO_THROW(ViewOf(pDoc)->GetViewEdit());

    EXPECT_EQ(Manager().OpenDocument(File(L"bg.php"), nullptr, true), pDocument);
    EXPECT_FALSE(pDoc->IsHiddenClosed());
    EXPECT_EQ(nHidden, 1);
    const auto aShown = MainWnd()->GetChildFrames();
    EXPECT_NE(std::find(aShown.begin(), aShown.end(), pDoc->GetFrame()), aShown.end());

    // A background open of a missing file leaves nothing behind.
    QM::SDK::IDocTemplate* pTemplate = nullptr;
    Win::POSITION pos = Host().GetFirstDocTemplatePosition();
    pTemplate = Host().GetNextDocTemplate(pos);
    const std::size_t nFrames = MainWnd()->GetChildFrames().size();
    m_responder.Push(Win::IDOK);
    EXPECT_EQ(pTemplate->OpenDocumentFile(File(L"missing.php").c_str(), false), nullptr);
    Pump();
    EXPECT_EQ(DocumentCount(), 1);
    EXPECT_EQ(MainWnd()->GetChildFrames().size(), nFrames);
    ASSERT_EQ(m_responder.GetRequests().size(), 1u);
    EXPECT_EQ(m_responder.GetRequests()[0].sText, kCannotOpen + L"The file could not be located");
}

TEST_F(DocumentTest, ActivateBringsUpTheDocumentWhicheverTabGroupIsActive)
{
    // a.php is the front tab of the first group, b.php alone in the second and active.
    CQuillmereDoc* pA = Open(L"a.php", "<?php // a");
    CQuillmereDoc* pB = Open(L"b.php", "<?php // b");
    ASSERT_TRUE(pA && pB);
    ASSERT_EQ(Host().GetMainFrame()->MoveToOtherTabGroup(), 1);
    Pump();
    ASSERT_EQ(MainWnd()->GroupCount(), 2);
    const auto ActiveView = [] { return Host().GetActiveView(); };
    ASSERT_EQ(ActiveView(), static_cast<QM::SDK::IView*>(ViewOf(pB)));

    for (CQuillmereDoc* pDoc : {pA, pB, pA, pA})
    {
        pDoc->Activate();
        Pump();
        EXPECT_EQ(ActiveView(), static_cast<QM::SDK::IView*>(ViewOf(pDoc))) << pDoc->GetTitle();
        EXPECT_EQ(MainWnd()->ActiveChild(), pDoc->GetFrame()) << pDoc->GetTitle();
    }
}

TEST_F(DocumentTest, ANewDocumentTakesThePendingFileTypesExtensionOrTheRequestedOne)
{
    Manager().NewDocumentWithText(L"css", L"a { }");
    CQuillmereDoc* pDoc = Doc(Manager().GetActiveDocument());
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(TextOf(pDoc), L"a { }");
    const std::wstring sTitle = pDoc->GetPathName();
    EXPECT_EQ(sTitle.substr(sTitle.size() - 4), L".css");
    EXPECT_FALSE(pDoc->HasPath());
}

TEST_F(DocumentTest, CloseAllDocumentsClosesDocumentsThatHoldEachOther)
{
    CQuillmereDoc* pA = Open(L"ha.php", "a");
    CQuillmereDoc* pB = Open(L"hb.php", "b");
    ASSERT_TRUE(pA && pB);
    pA->HoldDocument(pB);
    pB->HoldDocument(pA);
    int nHidden = 0;
    pA->sigHiddenChanged.connect([&](QM::SDK::IDocument*, bool) { ++nHidden; });
    pB->sigHiddenChanged.connect([&](QM::SDK::IDocument*, bool) { ++nHidden; });
    Win::POSITION pos = Host().GetFirstDocTemplatePosition();
    Host().GetNextDocTemplate(pos)->CloseAllDocuments(false);
    Pump();
    EXPECT_EQ(DocumentCount(), 0);
    EXPECT_EQ(nHidden, 0);
}

TEST(DocumentStartTest, AFileOnTheCommandLineOpensInATabTakesTypingAndIsSaved)
{
    QM::Testing::CTempFolder folder("qm_docstart");
    const std::wstring sFile = folder.W() + L"/some.php";
    Win::WriteFileAtomic(sFile, "<?php\necho 1;\n");
    if (!SetHostArguments({folder.Path() + "/some.php"}))
        GTEST_SKIP() << "the host of this process started without the file";
    Win::CScriptedResponder responder;
    Host();
    Pump();
    CQuillmereDoc* pDoc = Doc(Manager().GetActiveDocument());
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(pDoc->GetTitle(), sFile);
    EXPECT_EQ(MainWnd()->GetWindowText(), sFile + L" - Quillmere");
    // Typed as a user types, saved as the frame's save command saves.
    Type(ViewOf(pDoc), "// hi");
    QTest::keyClick(ViewOf(pDoc)->GetWidget(), Qt::Key_Return);
    MainWnd()->SendMessage(Win::WM_COMMAND, CMainFrame::kFileSaveCommand);
    EXPECT_EQ(Win::ReadWholeFile(sFile), "// hi\n<?php\necho 1;\n");
    EXPECT_FALSE(pDoc->IsModified());
    EXPECT_EQ(responder.GetRequests().size(), 0u);
}

TEST_F(DocumentTest, AFrameMakesATextViewWhoseDocumentItsOwnDocumentSaves)
{
    CQuillmereDoc* pDoc = Open(L"main.php", "main");
    ASSERT_NE(pDoc, nullptr);
    Type(ViewOf(pDoc), "m");
    QM::SDK::IStandartView* pAuxView = pDoc->GetFrame()->CreateStandartView();
    ASSERT_NE(pAuxView, nullptr);
    auto* pAux = Doc(pAuxView->GetDocument());
    ASSERT_NE(pAux, nullptr);
    EXPECT_TRUE(pAux->IsAuxiliary());
    EXPECT_TRUE(pAux->IsDelegatedSave());
    EXPECT_NO_THROW(pAuxView->GetViewEdit());
    // Saving the auxiliary document saves the frame's document.
    EXPECT_TRUE(pAux->DoSave(File(L"main.php")));
    EXPECT_EQ(Read(L"main.php"), "mmain");
    EXPECT_FALSE(pDoc->IsModified());
}

TEST_F(DocumentTest, ACrashKeepsModifiedDocumentsBesideTheirFilesInTheirOwnEncoding)
{
    QM::Encoding::IEnc* p1251 = Host().GetEncoding()->GetEncoding(1251);
    Win::WriteFileAtomic(File(L"kept.txt"), "\xE4\xE0");
    CQuillmereDoc* pDoc = Doc(Manager().OpenDocument(File(L"kept.txt"), p1251, true));
    CQuillmereDoc* pClean = Open(L"clean.txt", "clean");
    ASSERT_TRUE(pDoc && pClean);
    Type(ViewOf(pDoc), "x");
    EXPECT_EQ(QM::Crash::BackupModifiedDocuments(), 1);
    EXPECT_EQ(Read(L"kept.txt.qmback"), "x\xE4\xE0");
    EXPECT_FALSE(Win::FileExists(File(L"clean.txt.qmback")));
    EXPECT_EQ(m_responder.GetRequests().size(), 0u);
}

// The loop ended by a terminate signal (a session ending, a "kill"): the program shuts down
// without the frame's close, so nobody was asked about the changes, and they are kept.
TEST_F(DocumentTest, ShutDownWithoutTheFramesCloseKeepsChangedDocumentsBesideTheirFiles)
{
    CQuillmereDoc* pDoc = Open(L"unsaved.php", "<?php");
    CQuillmereDoc* pClean = Open(L"clean.php", "clean");
    ASSERT_TRUE(pDoc && pClean);
    Type(ViewOf(pDoc), "x");
    StopHost();
    EXPECT_EQ(Read(L"unsaved.php.qmback"), "x<?php");
    EXPECT_EQ(Read(L"unsaved.php"), "<?php");
    EXPECT_FALSE(Win::FileExists(File(L"clean.php.qmback")));
    EXPECT_EQ(m_responder.GetRequests().size(), 0u);
}

TEST_F(DocumentTest, LinksToFilesOfTheEditorsTypesOpenInTheEditor)
{
    // A Ctrl+click on "inc.php" in a PHP file hands the path to the application's navigator.
    // The parser library registers the editor's file types.
    ASSERT_FALSE(Manager().GetFileTypes().empty());
    QM::SDK::IPathNavigator* pNavigator = Host().GetPathNavigator();
    ASSERT_NE(pNavigator, nullptr);
    ASSERT_NE(Open(L"index.php", "<?php\nrequire 'inc.php';\n"), nullptr);
    Win::WriteFileAtomic(File(L"inc.php"), "<?php\n$a = 1;\n$site = 'demo';\n");
    Win::WriteFileAtomic(File(L"style.css"), "body { margin: 0; }\n");

    QM::SDK::CFileLink toLine;
    toLine.m_sPath = File(L"inc.php");
    toLine.m_nLine = 2;
    toLine.m_nColumn = 1;
    EXPECT_EQ(pNavigator->Navigate(toLine, 1), 1);
    QM::SDK::IDocument* pInc = Manager().FindDocument(File(L"inc.php"));
    ASSERT_NE(pInc, nullptr);
    EXPECT_EQ(pNavigator->GetLastDocument(), pInc);
    EXPECT_EQ(Manager().GetActiveDocument(), pInc);
    EXPECT_EQ(CaretOf(pInc), QM::Base::CTextPoint(1, 2));

    QM::SDK::CFileLink toFile;
    toFile.m_sPath = File(L"style.css");
    EXPECT_EQ(pNavigator->Navigate(toFile, 1), 1);
    EXPECT_NE(Manager().FindDocument(File(L"style.css")), nullptr);
    EXPECT_EQ(DocumentCount(), 3);

    // A file that is not there opens nothing.
    QM::SDK::CFileLink missing;
    missing.m_sPath = File(L"missing.php");
    EXPECT_EQ(pNavigator->Navigate(missing, 1), 0);
    EXPECT_EQ(DocumentCount(), 3);
}
