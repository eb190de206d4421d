// Bookmarks in the running host: the editor component's list follows the
// edits of each open document, once per edit however many views show it, and
// also when the edited document is not the active one.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Editor/Components/Editor/Bookmarks/Bookmark.h"
#include "Editor/Components/Editor/Bookmarks/BookmarkManager.h"
#include "Editor/Components/Editor/Bookmarks/BookmarkNavigator.h"
#include "Editor/Components/Editor/Bookmarks/BookmarkTab.h"
#include "Editor/Components/Editor/Editor.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocTemplate.h"
#include "Interface/SDK/IMainFrame.h"
#include "Lib/controls/TreeEdit.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/QuillmereDocTemplate.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Image.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace DocTest;
using QM::Editor::CBookmark;
using QM::Editor::CBookmarkManager;

namespace
{

QM::Editor::IEditor* Editor()
{
    return std::dynamic_pointer_cast<QM::Editor::IEditor>(Host().GetComponent(L"IEditor")).get();
}

void InsertAt(CQuillmereDoc* pDoc, int nLine, const std::wstring& sText)
{
    QM::Editor::IDocBuffer* pBuffer = pDoc->GetController()->GetDocBuffer();
    QM::Editor::CTextIterator at = pBuffer->Begin();
    at.SetPos(0, nLine);
    pBuffer->InsertText(at, sText);
}

} // namespace

using BookmarksHostTest = CDocFixture;

TEST_F(BookmarksHostTest, EditsShiftTheEditedDocumentsBookmarksOnce)
{
    ASSERT_NE(Editor(), nullptr);
    auto* pManager = dynamic_cast<CBookmarkManager*>(Editor()->GetBookmarkManager());
    ASSERT_NE(pManager, nullptr);

    CQuillmereDoc* pA = Open(L"a.php", "<?php\n1\n2\n3\n4\n5\n");
    CQuillmereDoc* pB = Open(L"b.php", "<?php\n1\n2\n3\n4\n5\n");
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);
    // A second view of a.php.
    Win::POSITION pos = Host().GetFirstDocTemplatePosition();
    auto* pTemplate = dynamic_cast<CQuillmereDocTemplate*>(Host().GetNextDocTemplate(pos));
    ASSERT_NE(pTemplate, nullptr);
    ASSERT_NE(pTemplate->CreateFrameFor(pA), nullptr);
    Pump();

    pManager->ToggleBookmark(pA, 3);
    pManager->ToggleBookmark(pB, 3);
    EXPECT_TRUE(pManager->HasBookmark(pA, 3));

    InsertAt(pA, 1, L"x\ny\n"); // two views of a.php: still two lines down
    pB->Activate();
    Pump();
    InsertAt(pA, 0, L"z\n"); // a.php edited while b.php is the active document
    EXPECT_TRUE(pManager->HasBookmark(pA, 6));
    EXPECT_TRUE(pManager->HasBookmark(pB, 3));
    EXPECT_EQ(pManager->GetBookmarks().size(), 2u);

    pManager->ClearFile(CBookmarkManager::DocumentKey(pA));
    pManager->ClearFile(CBookmarkManager::DocumentKey(pB));
    EXPECT_FALSE(pManager->HasAny());
}

TEST_F(BookmarksHostTest, WalksJumpAndPassOverWhatCannotBeReached)
{
    auto* pManager = dynamic_cast<CBookmarkManager*>(Editor()->GetBookmarkManager());
    ASSERT_NE(pManager, nullptr);
    std::vector<std::wstring> aErrors;
    QM::Editor::CBookmarkNavigator navigator(*pManager, &Host(),
                                             [&](const std::wstring& s) { aErrors.push_back(s); });

    CQuillmereDoc* pA = Open(L"a.php", "<?php\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
    CQuillmereDoc* pB = Open(L"b.php", "<?php\n1\n2\n");
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);
    const std::wstring sA = CBookmarkManager::DocumentKey(pA), sB = CBookmarkManager::DocumentKey(pB);
    const std::wstring sGone = File(L"deleted.php"); // never written
    pManager->ToggleBookmarkAt(sA, 3);
    pManager->ToggleBookmarkAt(sA, 10);
    pManager->ToggleBookmarkAt(sB, 1);
    pManager->ToggleBookmarkAt(sB, 40); // beyond the end of b.php
    pManager->ToggleNamedBookmarkAt(sGone, 0, 4);

    auto Where = [&]
    {
        QM::SDK::IStandartDocument* pDoc = nullptr;
        int nLine = -1;
        EXPECT_TRUE(navigator.GetActiveDocumentLine(pDoc, nLine));
        return std::make_pair(pDoc ? CBookmarkManager::DocumentKey(pDoc) : std::wstring(), nLine);
    };
    ASSERT_TRUE(navigator.GoTo(pManager->GetBookmarks()[1], true)); // a.php line 10
    Pump();
    EXPECT_EQ(Where(), std::make_pair(sA, 10));
    navigator.Walk(true);
    Pump();
    EXPECT_EQ(Where(), std::make_pair(sB, 1));
    // b.php line 40 and the deleted file are passed over, the walk wraps to a.php line 3.
    navigator.Walk(true);
    Pump();
    EXPECT_EQ(Where(), std::make_pair(sA, 3));
    navigator.Walk(false);
    Pump();
    EXPECT_EQ(Where(), std::make_pair(sB, 1));
    EXPECT_TRUE(aErrors.empty());
    EXPECT_EQ(pManager->GetBookmarks().size(), 5u);

    // Asked for directly: the missing file is told and kept, the lost line told and removed.
    EXPECT_FALSE(navigator.GoTo(pManager->FindNamed(4), true));
    EXPECT_TRUE(pManager->HasNamed(4));
    CBookmark* pLost = nullptr;
    for (CBookmark* p : pManager->GetBookmarks())
        if (p->GetLine() == 40)
            pLost = p;
    ASSERT_NE(pLost, nullptr);
    EXPECT_FALSE(navigator.GoTo(pLost, true));
    EXPECT_EQ(aErrors, (std::vector<std::wstring>{L"Can not open file " + sGone,
                                                  L"The bookmark is no longer exist. It will be removed."}));
    EXPECT_FALSE(pManager->HasBookmarkAt(sB, 40));

    for (const std::wstring& s : {sA, sB, sGone})
        pManager->ClearFile(s);
}

TEST_F(BookmarksHostTest, CommandsActAtTheCaretOfTheActiveDocument)
{
    auto* pManager = dynamic_cast<CBookmarkManager*>(Editor()->GetBookmarkManager());
    ASSERT_NE(pManager, nullptr);
    QM::SDK::ICommandsStorage* pStorage = Host().GetMainFrame()->GetCommandsStorage();
    auto Run = [&](const std::wstring& sCaption)
    {
        QM::SDK::ICommand* pCmd = pStorage->FindCommand(sCaption);
        ASSERT_NE(pCmd, nullptr) << sCaption;
        pCmd->Execute(0);
        Pump();
    };
    auto Enabled = [&](const std::wstring& sCaption)
    {
        Win::CCmdUI ui;
        pStorage->FindCommand(sCaption)->UpdateUI(&ui);
        return ui.m_bEnabled;
    };
    CQuillmereDoc* pA = Open(L"a.php", "<?php\n1\n2\n3\n");
    ASSERT_NE(pA, nullptr);
    const std::wstring sA = CBookmarkManager::DocumentKey(pA);
    EXPECT_FALSE(Enabled(L"Next bookmark"));
    EXPECT_EQ(pStorage->FindCommand(L"Toggle bookmark")->GetDefaultHotKeys(),
              (std::vector<QM::SDK::SHotKey>{{'B', QM::SDK::kHotKeyCtrl}}));

    Run(L"Toggle bookmark"); // caret on line 0
    EXPECT_TRUE(pManager->HasBookmarkAt(sA, 0));
    EXPECT_TRUE(Enabled(L"Next bookmark"));
    Run(L"Toggle bookmark 7");
    EXPECT_EQ(pManager->FindNamed(7)->GetLine(), 0);
    EXPECT_EQ(pManager->GetBookmarks().size(), 1u); // the named one took the plain one's place
    pManager->ToggleBookmarkAt(sA, 3);
    auto* pEditor = dynamic_cast<QM::Editor::CEditor*>(Editor());
    ASSERT_NE(pEditor, nullptr);
    auto CaretLine = [&]
    {
        QM::SDK::IStandartDocument* pDoc = nullptr;
        int nLine = -1;
        EXPECT_TRUE(pEditor->BookmarkNavigator()->GetActiveDocumentLine(pDoc, nLine));
        return nLine;
    };
    Run(L"Next bookmark");
    EXPECT_EQ(CaretLine(), 3);
    Run(L"Go to bookmark 7");
    EXPECT_EQ(CaretLine(), 0);
    Run(L"Previous bookmark"); // wraps round
    EXPECT_EQ(CaretLine(), 3);
    Run(L"Clear all bookmarks");
    EXPECT_FALSE(pManager->HasAny());
}

TEST_F(BookmarksHostTest, TabListsFilesAndBookmarksInOrderAndRenamesInPlace)
{
    auto* pEditor = dynamic_cast<QM::Editor::CEditor*>(Editor());
    ASSERT_NE(pEditor, nullptr);
    CBookmarkManager& manager = pEditor->Bookmarks();
    QM::Editor::CBookmarkTab* pTab = pEditor->BookmarkTab();
    ASSERT_NE(pTab, nullptr);
    EXPECT_TRUE(pTab->IsWindow()); // shown in the "Bookmarks" docking bar

    CQuillmereDoc* pA = Open(L"a.php", "<?php\n$one = 1;\n$two = 2;\n$three = 3;\n4\n5\n6\n7\n8\n9\n");
    ASSERT_NE(pA, nullptr);
    const std::wstring sA = CBookmarkManager::DocumentKey(pA), sB = File(L"b.php");
    manager.ToggleBookmarkAt(sB, 9);
    manager.ToggleBookmarkAt(sA, 9);
    manager.ToggleBookmarkAt(sA, 2);
    manager.ToggleBookmarkAt(sA, 5); // between the rows of lines 2 and 9

    using TModel = QM::Editor::CBookmarkTab::TModel;
    TModel& model = pTab->Model();
    auto& adapter = pTab->Control().GetAdapter();
    std::vector<std::wstring> aFiles;
    std::vector<int> aLinesOfA;
    for (TModel::iterator file = model.begin(); file.node; file = TModel::next_sibling(file))
    {
        aFiles.push_back(file->text);
        if (file->text == sA)
            for (TModel::iterator row = TModel::first_child(file); row.node; row = TModel::next_sibling(row))
                aLinesOfA.push_back(row->bookmark->GetLine());
    }
    EXPECT_EQ(aFiles, (std::vector<std::wstring>{sA, sB}));
    EXPECT_EQ(aLinesOfA, (std::vector<int>{2, 5, 9}));

    TModel::iterator fileA = model.begin();
    TModel::iterator row2 = TModel::first_child(fileA);
    CBookmark* p2 = row2->bookmark;
    // Name, 1-based line and the line's current text.
    EXPECT_EQ(adapter.GetColumnTexts(*row2), (std::vector<std::wstring>{p2->GetName(), L"3", L"$two = 2;"}));
    EXPECT_EQ(adapter.GetColumnTexts(*fileA), (std::vector<std::wstring>{sA, L"", L""}));
    // Icons: the plain bookmark, a named bookmark's digit, the document page of a file row;
    // the margin asks the manager for the same.
    manager.ToggleNamedBookmarkAt(sA, 7, 4);
    Win::HICON hPlain = manager.GetBookmarkIcon(pA, 2);
    Win::HICON hFour = manager.GetBookmarkIcon(pA, 7);
    EXPECT_TRUE(Win::IsIcon(hPlain));
    EXPECT_TRUE(Win::IsIcon(hFour));
    EXPECT_NE(hPlain, hFour);
    EXPECT_EQ(manager.GetBookmarkIcon(pA, 3), nullptr);
    EXPECT_EQ(adapter.GetIcon(false, *row2), hPlain);
    EXPECT_TRUE(Win::IsIcon(adapter.GetIcon(false, *fileA)));
    manager.RemoveBookmarkAt(sA, 7);

    // Rename in place: the edit box opens on the selected bookmark and its text becomes the name.
    pTab->SelectBookmark(p2);
    pTab->RenameSelected();
    CTreeEdit* pEdit = pTab->Control().GetEditor();
    ASSERT_NE(pEdit, nullptr);
    pEdit->SetWindowText(L"Second line");
    pTab->Control().EndEdit(true);
    EXPECT_EQ(p2->GetName(), L"Second line");

    // Delete on a file row does nothing; on a bookmark row it removes the bookmark.
    EXPECT_FALSE(adapter.OnKey(fileA, 0x2E));
    EXPECT_EQ(manager.GetBookmarks().size(), 4u);
    TModel::iterator fileB = TModel::next_sibling(fileA);
    EXPECT_TRUE(adapter.OnKey(TModel::first_child(fileB), 0x2E));
    EXPECT_FALSE(manager.HasBookmarkAt(sB, 9));
    // b.php's last bookmark went, and its file row with it.
    EXPECT_FALSE(TModel::next_sibling(model.begin()).node);

    manager.ClearFile(sA);
    EXPECT_TRUE(model.empty());
}

// Real key events, through the application, to the label editor in the docked "Bookmarks" bar of
// the real main frame: the list's surface and the tab see them on the way and must let them by.
// The document's own keys (a hot key and plain typing) keep working around the rename.
TEST_F(BookmarksHostTest, TypedKeysRenameInTheDockedBarAndTheViewKeepsItsKeys)
{
    auto* pEditor = dynamic_cast<QM::Editor::CEditor*>(Editor());
    ASSERT_NE(pEditor, nullptr);
    CBookmarkManager& manager = pEditor->Bookmarks();
    QM::Editor::CBookmarkTab* pTab = pEditor->BookmarkTab();
    ASSERT_NE(pTab, nullptr);
    CQuillmereDoc* pA = Open(L"a.php", "<?php\n$one = 1;\n");
    ASSERT_NE(pA, nullptr);
    const std::wstring sA = CBookmarkManager::DocumentKey(pA);
    CQuillmereView* pView = ViewOf(pA);
    ASSERT_NE(pView, nullptr);

    pView->SetFocus();
    Pump();
    QTest::keyClick(pView->GetWidget(), Qt::Key_B, Qt::ControlModifier); // "Toggle bookmark"
    Pump();
    ASSERT_TRUE(manager.HasBookmarkAt(sA, 0));
    CBookmark* pMark = manager.GetBookmarks().front();

    pTab->SelectBookmark(pMark);
    pTab->RenameSelected();
    CTreeEdit* pEdit = pTab->Control().GetEditor();
    ASSERT_NE(pEdit, nullptr);
    QWidget* pEditWidget = pEdit->GetWidget();
    // The whole old name is selected: typing replaces it, Backspace and Left edit as usual.
    QTest::keyClicks(pEditWidget, QStringLiteral("Entyr"));
    QTest::keyClick(pEditWidget, Qt::Key_Backspace);
    QTest::keyClick(pEditWidget, Qt::Key_Left);
    QTest::keyClicks(pEditWidget, QStringLiteral("r"));
    Pump();
    EXPECT_EQ(pEdit->GetWindowText(), L"Entry");
    QTest::keyClick(pEditWidget, Qt::Key_Return);
    Pump();
    EXPECT_EQ(pMark->GetName(), L"Entry");
    EXPECT_EQ(pTab->Control().GetEditor(), nullptr);

    // Escape drops a second edit.
    pTab->RenameSelected();
    ASSERT_NE(pTab->Control().GetEditor(), nullptr);
    QTest::keyClicks(pTab->Control().GetEditor()->GetWidget(), QStringLiteral("Other"));
    QTest::keyClick(pTab->Control().GetEditor()->GetWidget(), Qt::Key_Escape);
    Pump();
    EXPECT_EQ(pMark->GetName(), L"Entry");

    pView->SetFocus();
    Pump();
    Type(pView, "z");
    Pump();
    EXPECT_EQ(TextOf(pA).substr(0, 6), L"z<?php");
    QTest::keyClick(pView->GetWidget(), Qt::Key_B, Qt::ControlModifier);
    Pump();
    EXPECT_FALSE(manager.HasAny());
}
