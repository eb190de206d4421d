// Bookmarks in the running host: the editor component's list follows the
// edits of each open document, once per edit however many views show it, and
// also when the edited document is not the active one.
#include "Quillmere/Document/tests/DocHost.h"

#include "Editor/Components/Editor/Bookmarks/Bookmark.h"
#include "Editor/Components/Editor/Bookmarks/BookmarkManager.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocTemplate.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/Document/QuillmereDoc.h"
#include "Quillmere/Document/QuillmereDocTemplate.h"

#include <gtest/gtest.h>

using namespace DocTest;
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
