// Bookmarks in the running host: the editor component's list follows the
// edits of each open document, once per edit however many views show it, and
// also when the edited document is not the active one.
#include "Quillmere/Document/tests/DocHost.h"

#include "Editor/Components/Editor/Bookmarks/Bookmark.h"
#include "Editor/Components/Editor/Bookmarks/BookmarkManager.h"
#include "Editor/Components/Editor/Bookmarks/BookmarkNavigator.h"
#include "Editor/Components/Editor/Editor.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IMainFrame.h"
#include "Win/Gui/CmdUI.h"
#include "Interface/SDK/IDocTemplate.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/Document/QuillmereDoc.h"
#include "Quillmere/Document/QuillmereDocTemplate.h"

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
