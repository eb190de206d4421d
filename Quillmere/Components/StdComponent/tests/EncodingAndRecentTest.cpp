// Change Encoding, the recent-files menu and the copy-path commands in the running program.
#include "Lib/navigator/FileLink.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/Components/StdComponent/Commands/ChangeEncoding.h"
#include "Quillmere/Components/StdComponent/Commands/CloseAll.h"
#include "Quillmere/Components/StdComponent/Commands/CopyPath.h"
#include "Quillmere/Components/StdComponent/tests/StdTestSupport.h"
#include "Quillmere/FileDialogs/ChangeEncDlg.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Quillmere/View/QuillmereView.h"

#include "Interface/Editor/IClipboard.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/ICodeColapsingManager.h"
#include "Lib/testing/ParserComponentStub.h"
#include "Quillmere/View/CodeColapsing/tests/FoldingStandIns.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IRecentFilesManager.h"
#include "Interface/SDK/IView.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Dialog.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace DocTest;
using namespace StdTest;

namespace
{

const std::string kCp1251 = "<?php\n// \xcf\xf0\xe8\xe2\xe5\xf2\n$a = 1;\n";
const std::wstring kCyrillic = L"<?php\n// \u041f\u0440\u0438\u0432\u0435\u0442\n$a = 1;\n";

QM::SDK::IRecentFilesManager* Recent()
{
    return Host().GetRegistryManager()->GetRecentFilesManager();
}

QM::Editor::IViewEdit* EditOf(QM::SDK::IDocument* pDocument)
{
    return pDocument->GetActiveView()->GetViewEdit();
}

using EncodingAndRecentTest = CDocFixture;

// Works the change-encoding dialog: picks the encoding by name and the line break, then OK.
Win::DialogResponder ChangeTo(const std::wstring& sEncoding, const std::wstring& sLineBreak,
                              std::wstring* pPreview = nullptr)
{
    return [=](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
    {
        auto* pDialog = dynamic_cast<CChangeEncDlg*>(request.pDialog);
        EXPECT_NE(pDialog, nullptr);
        if (!pDialog)
            return Win::SDialogAnswer{Win::IDCANCEL, {}};
        auto* pList = pDialog->GetControl<Win::CComboBox>(CChangeEncDlg::kEncodingList);
        pList->SetCurSel(pList->FindStringExact(-1, sEncoding));
        pDialog->SendMessage(Win::WM_COMMAND,
                             Win::MAKEWPARAM(int(CChangeEncDlg::kEncodingList), Win::CBN_SELCHANGE), 0);
        if (pPreview)
            *pPreview = pDialog->GetDlgItemText(CChangeEncDlg::kPreview);
        auto* pBreaks = pDialog->GetControl<Win::CComboBox>(CChangeEncDlg::kLineBreakList);
        pBreaks->SetCurSel(pBreaks->FindStringExact(-1, sLineBreak));
        pDialog->ClickButton(Win::IDOK);
        return Win::SDialogAnswer{Win::IDOK, {}};
    };
}

} // namespace

TEST_F(EncodingAndRecentTest, ChangeEncodingRereadsTheFileAndKeepsTheCaret)
{
    CQuillmereDoc* pDoc = Open(L"ru.php", kCp1251);
    ASSERT_NE(pDoc, nullptr);
    ASSERT_NE(pDoc->GetEncoding()->GetCodePage(), 1251);
    PutCaret(pDoc, 4, 2);
    CmdPtr<CChangeEncoding> pChange(new CChangeEncoding(&Host()));
    EXPECT_TRUE(IsEnabled(*pChange));
    EXPECT_EQ(pChange->GetDefaultHotKeys().at(0).m_nKey, 79);

    // The dialog shows the document's line break; the preview follows the pick.
    std::wstring sPreview;
    const std::wstring sName1251 = Host().GetEncoding()->GetEncoding(1251)->GetName();
    m_responder.PushHandler(ChangeTo(sName1251, L"Unix", &sPreview));
    pChange->Execute(0);
    EXPECT_EQ(sPreview, L"<?php\r\n// \u041f\u0440\u0438\u0432\u0435\u0442\r\n$a = 1;\r\n\r\n");
    CQuillmereDoc* pReopened = Doc(Manager().FindDocument(File(L"ru.php")));
    ASSERT_NE(pReopened, nullptr);
    EXPECT_EQ(pReopened->GetEncoding()->GetCodePage(), 1251);
    EXPECT_EQ(TextOf(pReopened), kCyrillic);
    EXPECT_EQ(CaretOf(pReopened).x, 4);
    EXPECT_EQ(CaretOf(pReopened).y, 2);
    EXPECT_EQ(Recent()->GetLastEncoding(), 1251); // the next open dialog starts there

    // A new line break is saved first, in the old encoding, with the edits; then reread.
    pReopened->GetController()->GetDocBuffer()->InsertText(
        pReopened->GetController()->GetDocBuffer()->Begin(), L"// x\n");
    m_responder.PushHandler(ChangeTo(sName1251, L"Windows"));
    pChange->Execute(0);
    EXPECT_EQ(Read(L"ru.php"), "// x\r\n<?php\r\n// \xcf\xf0\xe8\xe2\xe5\xf2\r\n$a = 1;\r\n");
    CQuillmereDoc* pThird = Doc(Manager().FindDocument(File(L"ru.php")));
    ASSERT_NE(pThird, nullptr);
    EXPECT_EQ(pThird->GetLineBreak(), L"\r\n");
    EXPECT_FALSE(pThird->IsModified());

    // Unsaved edits: the close asks; "No" loses them and the file is read as it is on disk.
    pThird->GetController()->GetDocBuffer()->InsertText(pThird->GetController()->GetDocBuffer()->Begin(),
                                                        L"lost");
    m_responder.PushHandler(ChangeTo(sName1251, L"Windows"));
    m_responder.Push(Win::IDNO);
    pChange->Execute(0);
    CQuillmereDoc* pFourth = Doc(Manager().FindDocument(File(L"ru.php")));
    ASSERT_NE(pFourth, nullptr);
    EXPECT_EQ(TextOf(pFourth).substr(0, 5), L"// x\n");

    // Cancel changes nothing.
    m_responder.Push(Win::IDCANCEL);
    pChange->Execute(0);
    EXPECT_EQ(Doc(Manager().FindDocument(File(L"ru.php"))), pFourth);
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

// Lines that end differently: the dialog shows no line break, and OK without one keeps them all;
// a line break picked there becomes every line's.
TEST_F(EncodingAndRecentTest, ChangeEncodingKeepsMixedLineBreaksUnlessOneIsPicked)
{
    CQuillmereDoc* pDoc = Open(L"mixed.php", "a\r\nb\nc\n");
    ASSERT_NE(pDoc, nullptr);
    const std::wstring sEncoding = pDoc->GetEncoding()->GetName();
    CmdPtr<CChangeEncoding> pChange(new CChangeEncoding(&Host()));
    int nShown = -2;
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            auto* pDialog = dynamic_cast<CChangeEncDlg*>(request.pDialog);
            if (!pDialog)
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            nShown = pDialog->GetControl<Win::CComboBox>(CChangeEncDlg::kLineBreakList)->GetCurSel();
            pDialog->ClickButton(Win::IDOK);
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    pChange->Execute(0);
    EXPECT_EQ(nShown, -1);
    EXPECT_EQ(Read(L"mixed.php"), "a\r\nb\nc\n");
    CQuillmereDoc* pReopened = Doc(Manager().FindDocument(File(L"mixed.php")));
    ASSERT_NE(pReopened, nullptr);
    EXPECT_TRUE(pReopened->HasMixedLineBreaks());

    m_responder.PushHandler(ChangeTo(sEncoding, L"Unix"));
    pChange->Execute(0);
    EXPECT_EQ(Read(L"mixed.php"), "a\nb\nc\n");
    CQuillmereDoc* pUnix = Doc(Manager().FindDocument(File(L"mixed.php")));
    ASSERT_NE(pUnix, nullptr);
    EXPECT_FALSE(pUnix->HasMixedLineBreaks());
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

TEST_F(EncodingAndRecentTest, TheRecentMenuFollowsOpensAndReopensInTheRecordedEncoding)
{
    CQuillmereDoc* pDoc = Open(L"recent.php", kCp1251);
    ASSERT_NE(pDoc, nullptr);
    // Recorded as if it had been opened in windows-1251 before.
    QM::SDK::SRecentFileInfo info = Recent()->GetRecentFileInfo(File(L"recent.php"));
    ASSERT_EQ(info.fileName, File(L"recent.php"));
    info.encoding = 1251;
    Manager().CloseAll()->Close();
    Recent()->AddRecentFile(info);
    Recent()->sigRecentFilesChanged();

    // The submenu and the open button's drop-down list full paths, most recent first.
    auto pStorage = Host().GetMainFrame()->GetCommandsStorage();
    QM::SDK::ICommand* pEntry = pStorage->FindCommand(File(L"recent.php"));
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pEntry->GetCommandName(), L"CRecentCmd");
    const std::vector<std::wstring> aFileMenu = DocumentMenuEntries(L"&File");
    // The submenus read in English, not as their keys "RecentFiles" and "RecentProjects".
    EXPECT_NE(std::find(aFileMenu.begin(), aFileMenu.end(), L"Recent Files"), aFileMenu.end());
    EXPECT_NE(std::find(aFileMenu.begin(), aFileMenu.end(), L"Recent Projects"), aFileMenu.end());

    pEntry->Execute(0);
    CQuillmereDoc* pReopened = Doc(Manager().FindDocument(File(L"recent.php")));
    ASSERT_NE(pReopened, nullptr);
    EXPECT_EQ(pReopened->GetEncoding()->GetCodePage(), 1251);
    EXPECT_EQ(TextOf(pReopened), kCyrillic);
    Manager().CloseAll()->Close();

    // A file that is gone says so and leaves the menu; the list keeps it.
    Win::RemoveFile(File(L"recent.php"));
    m_responder.Push(Win::IDOK);
    pEntry->Execute(0);
    ASSERT_EQ(m_responder.GetRequests().size(), 1u);
    EXPECT_EQ(m_responder.GetRequests()[0].sText, L"File doesn't exist!");
    EXPECT_EQ(Manager().GetOpenDocumentCount(), 0);
    EXPECT_EQ(Recent()->GetRecentFiles().at(0).fileName, File(L"recent.php"));
}

// A file reopened from the recent list shows its stored caret, scrolled only as far as the view's
// real size needs: a new tab's view is made at a stand-in size before its group shows it.
TEST_F(EncodingAndRecentTest, AReopenedFileIsScrolledOnlyAsFarAsItsShownViewNeeds)
{
    std::string sText = "<?php\n";
    for (int i = 0; i < 300; ++i)
        sText += "$line" + std::to_string(i) + " = '" + std::string(150, 'x') + "';\n";
    CQuillmereDoc* pDoc = Open(L"long.php", sText);
    ASSERT_NE(pDoc, nullptr);
    ShowMainWindow(pDoc, 200);
    QM::Editor::ISettings* pSettings = EditOf(pDoc)->GetSettings();
    const bool bWrap = pSettings->GetWordWrap();
    struct SCase
    {
        const char* szName;
        bool bWrap;
        int nLine;
        bool bAtTop; // the caret fits without scrolling
    };
    const SCase aCases[] = {
        {"fits, no wrap", false, 5, true},
        {"fits, wrap", true, 5, true},
        {"far down, no wrap", false, 250, false},
        {"far down, wrap", true, 250, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        pSettings->SetWordWrap(c.bWrap);
        QM::SDK::SRecentFileInfo info = Recent()->GetRecentFileInfo(File(L"long.php"));
        Manager().CloseAll()->Close();
        info.cursorX = 30;
        info.cursorY = c.nLine;
        Recent()->AddRecentFile(info);
        Recent()->sigRecentFilesChanged();
        QM::SDK::ICommand* pEntry =
            Host().GetMainFrame()->GetCommandsStorage()->FindCommand(File(L"long.php"));
        ASSERT_NE(pEntry, nullptr);
        pEntry->Execute(0);
        Pump(200);
        CQuillmereDoc* pReopened = Doc(Manager().FindDocument(File(L"long.php")));
        ASSERT_NE(pReopened, nullptr);
        EXPECT_EQ(CaretOf(pReopened), QM::Base::CTextPoint(30, c.nLine));
        QM::Editor::IVisible* pVisible = EditOf(pReopened)->GetTextProcessor()->GetVisible();
        const Win::RECT rc = pVisible->GetTextRect();
        ASSERT_GT(rc.Width(), 400) << "the view has its real size";
        const Win::POINT caret = pVisible->GetCaretClientPos();
        EXPECT_TRUE(caret.x >= rc.left && caret.x <= rc.right && caret.y >= rc.top && caret.y < rc.bottom)
            << "the caret is in sight";
        if (c.bAtTop)
        {
            EXPECT_EQ(pVisible->GetOffset().x, 0);
            EXPECT_EQ(pVisible->GetOffset().y, 0);
        }
    }
    pSettings->SetWordWrap(bWrap);
}

TEST_F(EncodingAndRecentTest, CopyCommandsPutTheActiveDocumentsNameFolderAndPath)
{
    CQuillmereDoc* pDoc = Open(L"Makefile", "all:\n");
    ASSERT_NE(pDoc, nullptr);
    QM::Editor::IClipboard* pClipboard = EditOf(pDoc)->GetClipboard();
    struct SCase
    {
        QM::SDK::ICommand* pCmd;
        std::wstring sExpected;
    };
    CmdPtr<CCopyFileNameCommand> pName(new CCopyFileNameCommand(&Host()));
    CmdPtr<CCopyFilePathCommand> pFolder(new CCopyFilePathCommand(&Host()));
    CmdPtr<CCopyFileNameNPathCommand> pPath(new CCopyFileNameNPathCommand(&Host()));
    // A name without an extension still has its folder copied, not itself.
    for (const SCase& c : {SCase{pName.get(), L"Makefile"}, SCase{pFolder.get(), m_folder.W()},
                           SCase{pPath.get(), File(L"Makefile")}})
    {
        pClipboard->SetText(L"before", false);
        c.pCmd->Execute(0);
        std::wstring sText;
        bool bBlock = true;
        ASSERT_TRUE(pClipboard->GetText(sText, bBlock));
        EXPECT_EQ(sText, c.sExpected) << Win::ToUtf8(c.pCmd->GetCaption());
        EXPECT_FALSE(bBlock);
        EXPECT_TRUE(IsEnabled(*c.pCmd));
    }

    // A relative link in the document resolves next to it, and only when the file is there.
    Win::CreateFolder(File(L"img"), false);
    Win::WriteFileAtomic(File(L"img/a b.png"), "png");
    const QM::SDK::CFileLink link =
        QM::SDK::MakeFileLink(L" ./img/a%20b.png#top ", QM::SDK::EFileLinkMode::Parse, &Manager());
    EXPECT_EQ(link.m_sPath, File(L"img/a b.png"));
    EXPECT_EQ(link.m_sAnchor, L"top");
    EXPECT_EQ(
        QM::SDK::MakeFileLink(L"img/../img/a%20b.png", QM::SDK::EFileLinkMode::Relative, &Manager()).m_sPath,
        File(L"img/a b.png"));
    EXPECT_EQ(QM::SDK::MakeFileLink(L"img/none.png", QM::SDK::EFileLinkMode::Parse, &Manager()).m_sPath, L"");

    // Nothing open: nothing copied, nothing raised.
    Manager().CloseAll()->Close();
    pPath->Execute(0);
}

// The caret a file had when its tab was closed comes back when it is opened from the recent
// list, wherever it stood (a blank line, a line end, far below the first screen), clamped to
// what the file holds when it changed on disk meanwhile, and in sight; a folded block stays
// folded.
TEST_F(EncodingAndRecentTest, AFileReopenedFromTheRecentListGetsItsCaretBackAndInSight)
{
    const int kMethods = 25; // 310 lines; the last, after the closing brace, is empty
    struct SCase
    {
        const char* szName;
        QM::Base::CTextPoint caret;    // where the keys put it before the close
        int nMethodsOnDisk;            // the file as rewritten while closed (0: unchanged)
        bool bFoldAbove;               // a method above the caret folded before the close
        QM::Base::CTextPoint expected; // where it stands after the reopen
    };
    const SCase aCases[] = {
        {"first screen", {2, 12}, 0, false, {2, 12}},
        {"far down", {1, 200}, 0, false, {1, 200}},
        {"far down, a blank line", {0, 206}, 0, false, {0, 206}},
        {"far down, a line's end", {2, 211}, 0, false, {2, 211}},
        {"the closing brace", {1, 308}, 0, false, {1, 308}},
        {"the empty last line", {0, 309}, 0, false, {0, 309}},
        {"past the end of the shortened file", {1, 250}, 10, false, {0, 129}},
        {"past the end of its shortened line", {3, 200}, 16, false, {1, 200}},
        {"below a folded block", {1, 200}, 0, true, {1, 200}},
    };
    // The blocks come from a plain bracket matcher over the file as it is on disk.
    auto pParser = std::make_shared<FoldingTest::CStandInParser>();
    QM::Testing::CParserComponentSwap swap(Host(), pParser);
    auto fnParsed = [&](const std::string& sText)
    {
        pParser->m_brackets[L"PHP"] = FoldingTest::BracketsOf(std::wstring(sText.begin(), sText.end()));
        pParser->Parsed();
    };
    CmdPtr<CCloseWindow> pClose(new CCloseWindow(&Host()));
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        CQuillmereDoc* pDoc = Open(L"Catalogue.php", PhpClassSource(kMethods));
        ASSERT_NE(pDoc, nullptr);
        ShowMainWindow(pDoc, 100);
        QM::SDK::ICodeColapsingManager* pFolding = ViewOf(pDoc)->GetCodeColapsingManager();
        ASSERT_NE(pFolding, nullptr);
        int nFoldedAt = -1;
        if (c.bFoldAbove)
        {
            fnParsed(PhpClassSource(kMethods));
            ASSERT_TRUE(PumpUntil([&] { return !pFolding->GetBlocks().empty(); }));
            // A block of method 5 (lines 68 to 79), as its margin's box folds it.
            for (const QM::SDK::CccBlock& block : pFolding->GetBlocks())
                if (block.nStartY >= 68 && block.nEndY <= 79 && block.nEndY > block.nStartY && nFoldedAt < 0)
                {
                    nFoldedAt = block.nStartY;
                    pFolding->CollapseStoredRanges(
                        {QM::SDK::SFoldRange{block.nStartX, block.nStartY, block.nEndX, block.nEndY}});
                }
            ASSERT_GE(nFoldedAt, 0);
            ASSERT_EQ(pFolding->GetCollapsedRanges().size(), 1u);
        }
        WalkCaretTo(ViewOf(pDoc), c.caret.x, c.caret.y);
        ASSERT_EQ(CaretOf(pDoc), c.caret);
        pClose->Execute(0); // Ctrl+F4
        Pump(50);
        ASSERT_EQ(Manager().GetOpenDocumentCount(), 0);
        if (c.nMethodsOnDisk > 0)
            Win::WriteFileAtomic(File(L"Catalogue.php"), PhpClassSource(c.nMethodsOnDisk));

        QM::SDK::ICommand* pEntry =
            Host().GetMainFrame()->GetCommandsStorage()->FindCommand(File(L"Catalogue.php"));
        ASSERT_NE(pEntry, nullptr);
        pEntry->Execute(0);
        Pump(200);
        CQuillmereDoc* pReopened = Doc(Manager().FindDocument(File(L"Catalogue.php")));
        ASSERT_NE(pReopened, nullptr);
        EXPECT_EQ(CaretOf(pReopened), c.expected);
        EXPECT_TRUE(CaretInSight(pReopened));
        if (c.bFoldAbove)
        {
            // The folds come back once the parse has found the blocks; the caret stays.
            QM::SDK::ICodeColapsingManager* pReFolding = ViewOf(pReopened)->GetCodeColapsingManager();
            fnParsed(PhpClassSource(kMethods));
            ASSERT_TRUE(PumpUntil([&] { return !pReFolding->GetCollapsedRanges().empty(); }));
            ASSERT_EQ(pReFolding->GetCollapsedRanges().size(), 1u);
            EXPECT_EQ(pReFolding->GetCollapsedRanges()[0].nStartY, nFoldedAt);
            Pump(100);
            EXPECT_EQ(CaretOf(pReopened), c.expected);
            EXPECT_TRUE(CaretInSight(pReopened));
        }
        CloseAllDocuments();
    }
}

// Seeded rounds of open, caret put anywhere, close and, now and then, the file rewritten shorter
// or longer on disk: each reopen from the recent list puts the caret where a plain model of the
// last close and the file's lines says.
TEST_F(EncodingAndRecentTest, RandomClosesAndRewritesKeepTheReopenedCaretWhereAModelSays)
{
    std::mt19937 random(20270103);
    auto fnLines = [](const std::string& sText)
    {
        std::vector<int> aLengths{0};
        for (char ch : sText)
            ch == '\n' ? aLengths.push_back(0) : void(++aLengths.back());
        return aLengths;
    };
    std::string sOnDisk = PhpClassSource(20);
    CQuillmereDoc* pDoc = Open(L"Rounds.php", sOnDisk);
    ASSERT_NE(pDoc, nullptr);
    ShowMainWindow(pDoc, 50);
    CmdPtr<CCloseWindow> pClose(new CCloseWindow(&Host()));
    QM::Base::CTextPoint expected(0, 0);
    for (int nRound = 0; nRound < 30; ++nRound)
    {
        SCOPED_TRACE("round " + std::to_string(nRound));
        ASSERT_EQ(CaretOf(pDoc), expected);
        std::vector<int> aLengths = fnLines(sOnDisk);
        // Anywhere in the text, line ends and blank lines included.
        const int nLine = std::uniform_int_distribution<int>(0, int(aLengths.size()) - 1)(random);
        const int nColumn = std::uniform_int_distribution<int>(0, aLengths[nLine])(random);
        PutCaret(pDoc, nColumn, nLine);
        pClose->Execute(0);
        Pump(10);
        ASSERT_EQ(Manager().GetOpenDocumentCount(), 0);
        if (std::uniform_int_distribution<int>(0, 2)(random) == 0)
        {
            sOnDisk = PhpClassSource(std::uniform_int_distribution<int>(1, 30)(random));
            Win::WriteFileAtomic(File(L"Rounds.php"), sOnDisk);
            aLengths = fnLines(sOnDisk);
        }
        const int nExpectedLine = std::min(nLine, int(aLengths.size()) - 1);
        expected = QM::Base::CTextPoint(std::min(nColumn, aLengths[nExpectedLine]), nExpectedLine);
        QM::SDK::ICommand* pEntry = Host().GetMainFrame()->GetCommandsStorage()->FindCommand(File(L"Rounds.php"));
        ASSERT_NE(pEntry, nullptr);
        pEntry->Execute(0);
        Pump(20);
        pDoc = Doc(Manager().FindDocument(File(L"Rounds.php")));
        ASSERT_NE(pDoc, nullptr);
        EXPECT_TRUE(CaretInSight(pDoc));
    }
    EXPECT_EQ(CaretOf(pDoc), expected);
}
