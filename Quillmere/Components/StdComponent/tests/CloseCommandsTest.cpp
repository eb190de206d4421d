// The close commands in the running program: closing every document, every document but the
// active one and the active view, the questions about modified documents, and the "&Windows"
// menu.
#include "Quillmere/Components/StdComponent/Commands/CloseAll.h"
#include "Quillmere/Components/StdComponent/tests/StdTestSupport.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"

#include "Interface/SDK/IDocManager.h"

#include <gtest/gtest.h>

using namespace DocTest;
using namespace StdTest;

using CloseCommandsTest = CDocFixture;

TEST_F(CloseCommandsTest, TheCommandsAreEnabledAsTheirMenusNeed)
{
    CmdPtr<CCloseAllCommand> pAll(new CCloseAllCommand(&Host()));
    CmdPtr<CCloseAllButThisCommand> pAllBut(new CCloseAllButThisCommand(&Host()));
    CmdPtr<CCloseWindow> pWindow(new CCloseWindow(&Host()));
    CmdPtr<CCloseAllWnd> pAllWnd(new CCloseAllWnd(&Host()));
    ASSERT_EQ(Manager().GetOpenDocumentCount(), 0);
    EXPECT_TRUE(IsEnabled(*pAll));
    EXPECT_TRUE(IsEnabled(*pAllBut));
    EXPECT_FALSE(IsEnabled(*pWindow));
    EXPECT_FALSE(IsEnabled(*pAllWnd));
    pWindow->Execute(0); // nothing open: nothing happens
    pAll->Execute(0);
    ASSERT_NE(Open(L"one.php", "1"), nullptr);
    EXPECT_TRUE(IsEnabled(*pWindow));
    EXPECT_TRUE(IsEnabled(*pAllWnd));

    // "&Windows" holds exactly its two commands and a separator.
    EXPECT_EQ(DocumentMenuEntries(L"&Windows"),
              (std::vector<std::wstring>{L"Close Window", L"Close All Windows", L"-"}));
}

TEST_F(CloseCommandsTest, CloseAllAsksAboutModifiedDocumentsAndStopsWhenCancelled)
{
    CQuillmereDoc* pA = Open(L"a.php", "a");
    CQuillmereDoc* pB = Open(L"b.php", "b");
    ASSERT_TRUE(pA && pB);
    Type(ViewOf(pA), "1");
    CmdPtr<CCloseAllCommand> pAll(new CCloseAllCommand(&Host()));
    m_responder.Push(Win::IDCANCEL);
    pAll->Execute(0);
    Pump();
    EXPECT_EQ(Manager().FindDocument(File(L"a.php")), static_cast<QM::SDK::IDocument*>(pA));
    EXPECT_EQ(m_responder.GetRequests().size(), 1u);

    m_responder.Push(Win::IDYES);
    pAll->Execute(0);
    Pump();
    EXPECT_EQ(Manager().GetOpenDocumentCount(), 0);
    EXPECT_EQ(Read(L"a.php"), "1a");
    EXPECT_EQ(Read(L"b.php"), "b");
}

TEST_F(CloseCommandsTest, CloseAllButThisKeepsTheActiveDocumentAndCloseWindowClosesIt)
{
    CmdPtr<CCloseAllButThisCommand> pAllBut(new CCloseAllButThisCommand(&Host()));
    ASSERT_NE(Open(L"only.php", "o"), nullptr);
    pAllBut->Execute(0); // the one document is the active one
    EXPECT_EQ(Manager().GetOpenDocumentCount(), 1);

    ASSERT_NE(Open(L"x.php", "x"), nullptr);
    CQuillmereDoc* pLast = Open(L"y.php", "y");
    ASSERT_NE(pLast, nullptr);
    pAllBut->Execute(0);
    Pump();
    ASSERT_EQ(Manager().GetOpenDocumentCount(), 1);
    EXPECT_EQ(Manager().GetActiveDocument(), static_cast<QM::SDK::IDocument*>(pLast));

    CmdPtr<CCloseWindow> pWindow(new CCloseWindow(&Host()));
    pWindow->Execute(0);
    Pump();
    EXPECT_EQ(Manager().GetOpenDocumentCount(), 0);
    EXPECT_TRUE(m_responder.GetRequests().empty());
}

TEST_F(CloseCommandsTest, TheActiveDocumentIsTheOneWorkedOnInEitherTabGroup)
{
    // a.php stays the front tab of the first group; b.php goes to a second group and is active.
    CQuillmereDoc* pA = Open(L"a.php", "a");
    CQuillmereDoc* pB = Open(L"b.php", "b");
    ASSERT_TRUE(pA && pB);
    ASSERT_EQ(Host().GetMainFrame()->MoveToOtherTabGroup(), 1);
    Pump();
    const QM::SDK::IDocument* pDocA = pA;
    const QM::SDK::IDocument* pDocB = pB;
    EXPECT_EQ(Manager().GetActiveDocument(), pDocB);
    // What every editing command works on.
    EXPECT_EQ(Host().GetActiveViewEdit(), ViewOf(pB)->GetViewEdit());
    pA->Activate();
    Pump();
    EXPECT_EQ(Manager().GetActiveDocument(), pDocA);
    EXPECT_EQ(Host().GetActiveViewEdit(), ViewOf(pA)->GetViewEdit());
    pB->Activate();
    Pump();

    // "Close Window" closes the tab in front of the user, not the first group's.
    CmdPtr<CCloseWindow> pWindow(new CCloseWindow(&Host()));
    pWindow->Execute(0);
    Pump();
    EXPECT_EQ(Manager().GetOpenDocumentCount(), 1);
    EXPECT_EQ(Manager().FindDocument(File(L"a.php")), pDocA);
}
