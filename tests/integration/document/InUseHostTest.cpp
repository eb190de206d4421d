// Documents as a user meets them in the first hour, in the running program with its real main
// frame, views and settings: Ctrl+Tab through the open documents, leaving (or closing all) with
// a changed document and cancelling, bookmarks while typing in a long file, printing a long file
// with its progress window, and Enter on an indented line.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Editor/Components/Editor/Bookmarks/Bookmark.h"
#include "Editor/Components/Editor/Bookmarks/BookmarkManager.h"
#include "Editor/Components/Editor/Bookmarks/BookmarkTab.h"
#include "Editor/Components/Editor/Commands/PrintCmd.h"
#include "Editor/Components/Editor/Editor.h"
#include "Editor/Print/PrintProgressDlg.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IView.h"
#include "Kit/MDIFrameWnd.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/PrintDialog.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace DocTest;
using QM::Editor::CBookmark;
using QM::Editor::CBookmarkManager;

namespace
{

Kit::CMDIFrameWnd* MainWnd()
{
    return Host().GetMainFrame()->GetFrameWnd();
}

// The main window takes the keyboard, as after a click on it: the window system's keys go to the
// active window, and its shortcuts (the menu bar's Alt+letter) act only there.
void ActivateMainWindow()
{
    QWidget* pWindow = MainWnd()->GetWidget()->window();
    pWindow->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(pWindow));
}

QM::SDK::IDocument* ActiveDocument()
{
    QM::SDK::IView* pView = Host().GetActiveView();
    return pView ? pView->GetDocument() : nullptr;
}

// A key as the window system delivers it: to the window that has the keyboard, through the
// shortcut step, and then to whichever widget has the focus at that moment. A press with
// modifiers presses their keys first; a release with modifiers releases their keys after it.
void SystemKey(Qt::Key key, Qt::KeyboardModifiers mods, bool bRelease = false)
{
    QWindow* pWindow = QGuiApplication::focusWindow();
    if (!pWindow)
        pWindow = MainWnd()->GetWidget()->window()->windowHandle();
    ASSERT_NE(pWindow, nullptr);
    if (bRelease)
        QTest::keyRelease(pWindow, key, mods);
    else
        QTest::keyPress(pWindow, key, mods);
    Pump(5);
}

// A PHP file of about the size of the largest files of a real project.
std::string LongPhpFile(int nFunctions)
{
    std::string s = "<?php\n";
    for (int i = 0; i < nFunctions; ++i)
    {
        const std::string n = std::to_string(i);
        s += "/**\n * Returns the post field " + n + ".\n *\n * @param int $post_id Post ID.\n * @return mixed\n */\n";
        s += "function get_post_field_" + n + "( $post_id, $context = 'display' ) {\n";
        s += "\t$post = get_post( $post_id );\n\tif ( ! $post ) {\n\t\treturn '';\n\t}\n";
        s += "\treturn sanitize_post_field( 'field_" + n + "', $post->field_" + n + ", $post->ID, $context );\n}\n\n";
    }
    return s;
}

QM::SDK::ICommand* Command(const std::wstring& sCaption)
{
    return Host().GetMainFrame()->GetCommandsStorage()->FindCommand(sCaption);
}

} // namespace

using InUseHostTest = CDocFixture;

// With Ctrl held, each Tab goes one document further back in the order of use, reaching every
// open document once before it comes round; with Shift too it walks the same way (the order of
// use, as Tab does). Releasing Ctrl makes the document reached the most recent.
TEST_F(InUseHostTest, CtrlTabVisitsEveryDocumentOnceInTheOrderOfUse)
{
    std::vector<CQuillmereDoc*> aDocs;
    for (int i = 1; i <= 5; ++i)
    {
        aDocs.push_back(Open(L"tab" + std::to_wstring(i) + L".php", "<?php // " + std::to_string(i) + "\n"));
        ASSERT_NE(aDocs.back(), nullptr);
        Pump();
    }
    ActivateMainWindow();
    ViewOf(aDocs[4])->SetFocus();
    Pump();
    ASSERT_EQ(ActiveDocument(), aDocs[4]);
    auto Walk = [&](Qt::Key key, Qt::KeyboardModifiers mods)
    {
        std::vector<QM::SDK::IDocument*> aSeen;
        for (int i = 0; i < 5; ++i)
        {
            SystemKey(key, mods);
            // Without modifiers: a release with them would release Ctrl too.
            SystemKey(key, Qt::NoModifier, true);
            aSeen.push_back(ActiveDocument());
        }
        if (mods & Qt::ShiftModifier)
            SystemKey(Qt::Key_Shift, Qt::NoModifier, true);
        SystemKey(Qt::Key_Control, Qt::NoModifier, true);
        return aSeen;
    };
    const std::vector<QM::SDK::IDocument*> aBack{aDocs[3], aDocs[2], aDocs[1], aDocs[0], aDocs[4]};
    EXPECT_EQ(Walk(Qt::Key_Tab, Qt::ControlModifier), aBack);
    EXPECT_EQ(Walk(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier), aBack);

    // One press and release: the document before is now the most recent, and the next single
    // press comes back.
    std::vector<QM::SDK::IDocument*> aSeen;
    for (int i = 0; i < 2; ++i)
    {
        SystemKey(Qt::Key_Tab, Qt::ControlModifier);
        SystemKey(Qt::Key_Tab, Qt::NoModifier, true);
        SystemKey(Qt::Key_Control, Qt::NoModifier, true);
        aSeen.push_back(ActiveDocument());
    }
    EXPECT_EQ(aSeen, (std::vector<QM::SDK::IDocument*>{aDocs[3], aDocs[4]}));
}

// Leaving the program, or closing all documents, with one changed document in the first of two
// tab groups: the question comes before anything closes, and Cancel leaves every document, both
// groups and the change as they were.
TEST_F(InUseHostTest, CancelWhenLeavingOrClosingAllKeepsEveryDocumentAndBothGroups)
{
    CQuillmereDoc* pA = Open(L"a.php", "<?php // a\n");
    CQuillmereDoc* pB = Open(L"b.php", "<?php // b\n");
    CQuillmereDoc* pC = Open(L"c.php", "<?php // c\n");
    CQuillmereDoc* pD = Open(L"d.php", "<?php // d\n");
    ASSERT_TRUE(pA && pB && pC && pD);
    ASSERT_EQ(Host().GetMainFrame()->MoveToOtherTabGroup(), 1); // d.php alone in the second group
    Pump();
    ASSERT_EQ(MainWnd()->GroupCount(), 2);
    pB->Activate();
    Pump();
    ViewOf(pB)->SetFocus();
    Type(ViewOf(pB), "x");
    Pump();
    ASSERT_TRUE(pB->IsModified());

    const struct
    {
        const char* szName;
        const wchar_t* szCaption;
    } aWays[] = {{"File > Exit", L"E&xit"}, {"Close All", L"C&lose All"}};
    for (const auto& way : aWays)
    {
        SCOPED_TRACE(way.szName);
        QM::SDK::ICommand* pCmd = Command(way.szCaption);
        ASSERT_NE(pCmd, nullptr);
        const std::size_t nAsked = m_responder.GetRequests().size();
        m_responder.Push(Win::IDCANCEL);
        pCmd->Execute(0);
        Pump();
        ASSERT_EQ(m_responder.GetRequests().size(), nAsked + 1);
        EXPECT_EQ(m_responder.GetRequests().back().sText, L"Save changes to b.php?");
        EXPECT_EQ(Manager().GetOpenDocumentCount(), 4);
        EXPECT_EQ(MainWnd()->GroupCount(), 2);
        EXPECT_EQ(MainWnd()->GetChildFrames().size(), 4u);
        EXPECT_TRUE(pB->IsModified());
        EXPECT_EQ(TextOf(pB), L"x<?php // b\n");
        EXPECT_TRUE(MainWnd()->IsWindow());
    }

    // Close All answered No: every document goes, the file keeps its text.
    m_responder.Push(Win::IDNO);
    Command(L"C&lose All")->Execute(0);
    Pump();
    EXPECT_EQ(Manager().GetOpenDocumentCount(), 0);
    EXPECT_EQ(Read(L"b.php"), "<?php // b\n");
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

// Forty bookmarks in a long file and two hundred Enters near its top: the bookmarks and the
// tab's Line column follow each edit, but the store is written only when the document is saved
// and when it closes.
TEST_F(InUseHostTest, BookmarksFollowTypingInMemoryAndAreStoredOnSaveAndClose)
{
    auto* pEditor = dynamic_cast<QM::Editor::CEditor*>(
        std::dynamic_pointer_cast<QM::Editor::IEditor>(Host().GetComponent(L"IEditor")).get());
    ASSERT_NE(pEditor, nullptr);
    CBookmarkManager& manager = pEditor->Bookmarks();
    QM::SDK::IQMRegistryManager* pStore = Host().GetRegistryManager();
    ASSERT_NE(pStore, nullptr);
    CQuillmereDoc* pDoc = Open(L"post.php", LongPhpFile(600));
    ASSERT_NE(pDoc, nullptr);
    ASSERT_GT(pDoc->GetController()->GetDocBuffer()->GetLinesCount(), 8000);
    const std::wstring sKey = CBookmarkManager::DocumentKey(pDoc);

    const int nBefore = manager.GetSaveCount();
    for (int i = 0; i < 40; ++i)
        manager.ToggleBookmark(pDoc, 100 + i * 200);
    // What the user does is stored at once.
    EXPECT_EQ(manager.GetSaveCount(), nBefore + 40);
    auto StoredLines = [&]
    {
        std::vector<int> aLines;
        const int nCount = std::stoi(pStore->ReadString(L"Bookmarks", L"Count"));
        for (int i = 0; i < nCount; ++i)
            if (pStore->ReadString(L"Bookmarks\\" + std::to_wstring(i), L"File") == sKey)
                aLines.push_back(std::stoi(pStore->ReadString(L"Bookmarks\\" + std::to_wstring(i), L"Line")));
        return aLines;
    };
    auto Lines = [&]
    {
        std::vector<int> aLines;
        for (const CBookmark* p : manager.GetBookmarks())
            if (p->GetFile() == sKey)
                aLines.push_back(p->GetLine());
        return aLines;
    };
    auto Expected = [](int nShift)
    {
        std::vector<int> aLines;
        for (int i = 0; i < 40; ++i)
            aLines.push_back(100 + i * 200 + nShift);
        return aLines;
    };
    ASSERT_EQ(StoredLines(), Expected(0));

    // The tab shows the bookmarks and is repainted when an edit moves them.
    QM::Editor::CBookmarkTab* pTab = pEditor->BookmarkTab();
    ASSERT_NE(pTab, nullptr);
    using TModel = QM::Editor::CBookmarkTab::TModel;
    TModel::iterator file = pTab->Model().begin();
    while (file.node && file->text != sKey)
        file = TModel::next_sibling(file);
    ASSERT_TRUE(file.node);
    TModel::iterator firstRow = TModel::first_child(file);
    auto LineColumn = [&] { return pTab->Control().GetAdapter().GetColumnTexts(*firstRow)[1]; };
    EXPECT_EQ(LineColumn(), L"101");
    int nRefreshes = 0;
    boost::signals2::scoped_connection moved = manager.sigBookmarksMoved.connect([&] { ++nRefreshes; });

    CQuillmereView* pView = ViewOf(pDoc);
    PutCaret(pDoc, 0, 10);
    pView->SetFocus();
    Pump();
    for (int i = 0; i < 200; ++i)
        QTest::keyClick(pView->GetWidget(), Qt::Key_Return);
    Pump();
    EXPECT_EQ(Lines(), Expected(200));
    EXPECT_EQ(LineColumn(), L"301");
    EXPECT_EQ(nRefreshes, 200);
    EXPECT_EQ(manager.GetSaveCount(), nBefore + 40) << "typing wrote the bookmarks";
    EXPECT_EQ(StoredLines(), Expected(0));

    // Ctrl+S: one write, with the lines as they are now.
    QTest::keyClick(pView->GetWidget(), Qt::Key_S, Qt::ControlModifier);
    Pump();
    ASSERT_FALSE(pDoc->IsModified());
    EXPECT_EQ(manager.GetSaveCount(), nBefore + 41);
    EXPECT_EQ(StoredLines(), Expected(200));
    // Saving again with nothing moved writes nothing.
    QTest::keyClick(pView->GetWidget(), Qt::Key_S, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(manager.GetSaveCount(), nBefore + 41);

    // Lines deleted above them, then the document closed without saving: one write at the close.
    PutCaret(pDoc, 0, 15);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(pView->GetWidget(), Qt::Key_Backspace);
    Pump();
    EXPECT_EQ(Lines(), Expected(195));
    EXPECT_EQ(manager.GetSaveCount(), nBefore + 41);
    m_responder.Push(Win::IDNO);
    ASSERT_TRUE(pDoc->Close());
    Pump();
    EXPECT_EQ(manager.GetSaveCount(), nBefore + 42);
    EXPECT_EQ(StoredLines(), Expected(195));

    manager.ClearFile(sKey);
}

// Printing a long file shows the page being printed out of how many in a window with a Cancel
// button, while the program's windows go on painting; Cancel leaves no file behind.
TEST_F(InUseHostTest, PrintingShowsItsPagesKeepsPaintingAndCancelsWithoutAFile)
{
    CQuillmereDoc* pDoc = Open(L"post.php", LongPhpFile(300));
    ASSERT_NE(pDoc, nullptr);
    QM::Editor::CPrintCmd cmd(&Host());
    auto ChoosePdf = [this](const std::wstring& sPdf)
    {
        m_responder.PushHandler(
            [sPdf](const Win::SDialogRequest& request)
            {
                Win::CDialog* pDlg = request.pDialog;
                auto* pPrinters = pDlg->GetControl<Win::CComboBox>(Win::cmb4);
                pPrinters->SetCurSel(pPrinters->FindStringExact(-1, Win::CPrintDialog::PdfEntryName()));
                pDlg->SendMessage(Win::WM_COMMAND, Win::MAKEWPARAM(Win::cmb4, Win::CBN_SELCHANGE), 0);
                pDlg->SetDlgItemText(Win::edt3, sPdf);
                pDlg->GetControl<Win::CButton>(Win::rad1)->Click(); // All
                pDlg->ClickButton(Win::IDOK);
                return std::optional<Win::SDialogAnswer>(Win::SDialogAnswer{Win::IDOK, {}});
            });
    };
    // Watches the progress window while the job runs: what it shows, and (from page nCancelAt
    // on) presses its Cancel button as a user would. Meanwhile the document's window is asked
    // to repaint, and its paints are counted.
    struct SWatch
    {
        std::vector<std::wstring> aShown;
        int nCancelAt = 0;
        int nPaints = 0;
    };
    auto Run = [&](SWatch& watch)
    {
        QWidget* pEditWidget = ViewOf(pDoc)->GetWidget();
        struct CPaintCounter : QObject
        {
            int* pnPaints;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint)
                    ++*pnPaints;
                return false;
            }
        } counter;
        counter.pnPaints = &watch.nPaints;
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout,
                         [&]
                         {
                             for (QWidget* pTop : QApplication::topLevelWidgets())
                             {
                                 if (!pTop->isVisible() || pTop->windowTitle() != QStringLiteral("Printing"))
                                     continue;
                                 EXPECT_TRUE(pTop->isModal());
                                 for (QLabel* pLabel : pTop->findChildren<QLabel*>())
                                     if (pLabel->text().startsWith(QStringLiteral("Page ")))
                                     {
                                         const std::wstring sText = pLabel->text().toStdWString();
                                         if (watch.aShown.empty() || watch.aShown.back() != sText)
                                         {
                                             watch.aShown.push_back(sText);
                                             pEditWidget->installEventFilter(&counter);
                                             pEditWidget->update();
                                         }
                                     }
                                 if (watch.nCancelAt > 0 && int(watch.aShown.size()) >= watch.nCancelAt)
                                     for (QPushButton* pButton : pTop->findChildren<QPushButton*>())
                                         if (pButton->isEnabled())
                                             QTest::mouseClick(pButton, Qt::LeftButton);
                             }
                         });
        timer.start();
        cmd.Execute(0);
        timer.stop();
        pEditWidget->removeEventFilter(&counter);
    };

    const std::wstring sPdf = File(L"post.pdf");
    ChoosePdf(sPdf);
    SWatch whole;
    Run(whole);
    ASSERT_TRUE(Win::IsFile(sPdf));
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {QString::fromStdWString(sPdf)});
    ASSERT_TRUE(pdfinfo.waitForFinished(60000));
    const QString sInfo = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    const int nPagesAt = int(sInfo.indexOf(QStringLiteral("Pages:")));
    ASSERT_GE(nPagesAt, 0) << sInfo.toStdString();
    const int nPages = sInfo.mid(nPagesAt + 6).trimmed().section(QLatin1Char('\n'), 0, 0).toInt();
    ASSERT_GT(nPages, 20);
    // The pages were shown in order, from the first to the last, out of the number the file has.
    ASSERT_FALSE(whole.aShown.empty());
    EXPECT_EQ(whole.aShown.front(), QM::Editor::CPrintProgressDlg::PageText(1, nPages));
    EXPECT_EQ(whole.aShown.back(), QM::Editor::CPrintProgressDlg::PageText(nPages, nPages));
    int nLast = 0;
    for (const std::wstring& sShown : whole.aShown)
    {
        int nPage = 0;
        for (int n = nLast + 1; n <= nPages && !nPage; ++n)
            if (sShown == QM::Editor::CPrintProgressDlg::PageText(n, nPages))
                nPage = n;
        EXPECT_GT(nPage, nLast) << Win::ToUtf8(sShown);
        nLast = std::max(nLast, nPage);
    }
    EXPECT_GT(whole.nPaints, 0) << "the document's window did not paint while the job ran";

    // Cancel at page 3: no file, no temporary file beside it, and no message.
    const std::wstring sCancelled = File(L"cancelled.pdf");
    const QStringList aBefore = QDir(QString::fromStdWString(m_folder.W())).entryList(QDir::Files);
    ChoosePdf(sCancelled);
    const std::size_t nRequests = m_responder.GetRequests().size();
    SWatch cancelled;
    cancelled.nCancelAt = 3;
    Run(cancelled);
    EXPECT_FALSE(Win::IsFile(sCancelled));
    EXPECT_EQ(QDir(QString::fromStdWString(m_folder.W())).entryList(QDir::Files), aBefore);
    ASSERT_GE(cancelled.aShown.size(), 3u);
    EXPECT_LT(cancelled.aShown.size(), 6u);
    EXPECT_EQ(cancelled.aShown[2], QM::Editor::CPrintProgressDlg::PageText(3, nPages));
    EXPECT_EQ(m_responder.GetRequests().size(), nRequests + 1); // the print dialog only
    // The window is gone with the job.
    for (QWidget* pTop : QApplication::topLevelWidgets())
        EXPECT_FALSE(pTop->isVisible() && pTop->windowTitle() == QStringLiteral("Printing"));
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

// Enter at the end of an indented line of a real view, with the default settings: the new line
// starts under the text of the line it was broken from.
TEST_F(InUseHostTest, EnterAtTheEndOfAnIndentedLineKeepsItsIndentation)
{
    CQuillmereDoc* pDoc = Open(L"indent.php", LongPhpFile(300));
    ASSERT_NE(pDoc, nullptr);
    CQuillmereView* pView = ViewOf(pDoc);
    // Line 8 is "\t$post = get_post( $post_id );", line 10 "\t\treturn '';".
    for (const int nLine : {10, 8})
    {
        PutCaret(pDoc, pDoc->GetController()->GetDocBuffer()->Begin().GetLineLength(nLine), nLine);
        pView->SetFocus();
        Pump();
        QTest::keyClick(pView->GetWidget(), Qt::Key_Return);
        Type(pView, "x");
        Pump();
    }
    const std::wstring sText = TextOf(pDoc);
    EXPECT_NE(sText.find(L"\t$post = get_post( $post_id );\n\tx\n\tif ( ! $post ) {\n\t\treturn '';\n\t\tx\n"),
              std::wstring::npos);
    EXPECT_EQ(CaretOf(pDoc), QM::Base::CTextPoint(2, 9));
    m_responder.Push(Win::IDNO);
}

// Alt+E opens the Edit menu every time, also right after Ctrl+Shift+arrows in a changed document
// (whose enabled "Save All" toolbar button once took every other Alt+E).
TEST_F(InUseHostTest, AltEOpensTheEditMenuAfterCtrlShiftArrows)
{
    CQuillmereDoc* pDoc = Open(L"keys.php", LongPhpFile(20));
    ASSERT_NE(pDoc, nullptr);
    CQuillmereView* pView = ViewOf(pDoc);
    ActivateMainWindow();
    pView->SetFocus();
    Pump();
    Type(pView, "x");
    Win::CApp::PumpMessages(200); // the idle pass enables "Save" and "Save All""
    ASSERT_TRUE(pDoc->IsModified());
    const Qt::Key aArrows[] = {Qt::Key_Down, Qt::Key_Up, Qt::Key_Right};
    int nOpened = 0;
    for (int i = 0; i < 10; ++i)
    {
        SystemKey(aArrows[i % 3], Qt::ControlModifier | Qt::ShiftModifier);
        SystemKey(aArrows[i % 3], Qt::ControlModifier | Qt::ShiftModifier, true);
        Win::CApp::PumpMessages(50);
        SystemKey(Qt::Key_E, Qt::AltModifier);
        SystemKey(Qt::Key_E, Qt::AltModifier, true);
        PumpUntil([] { return QApplication::activePopupWidget() != nullptr; }, 2000);
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (pMenu && pMenu->title() == QStringLiteral("&Edit"))
            ++nOpened;
        if (QApplication::activePopupWidget())
            QApplication::activePopupWidget()->close();
        Pump();
        pView->SetFocus();
        Pump();
    }
    EXPECT_EQ(nOpened, 10);
    m_responder.Push(Win::IDNO);
}
