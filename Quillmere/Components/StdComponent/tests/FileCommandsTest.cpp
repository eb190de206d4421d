// The file commands in the running program: the entries the standard component puts in the File
// menu, and the open, save, save-as, save-all and close commands carried out through the main
// window as the menu, the toolbar and the hot keys carry them out.
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/Components/StdComponent/Commands/OpenFile.h"
#include "Quillmere/Components/StdComponent/Commands/SaveCommands.h"
#include "Quillmere/Components/StdComponent/Commands/SendMessageCmd.h"
#include "Quillmere/Components/StdComponent/tests/StdTestSupport.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Quillmere/Menus/QMMenu.h"

#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace DocTest;
using namespace StdTest;

using FileCommandsTest = CDocFixture;

TEST_F(FileCommandsTest, TheFileMenuHoldsTheFileCommandsInTheirOrderWithTheirHotKeys)
{
    Open(L"menu.php", "<?php\n"); // the document menu is the one shown now
    const std::vector<std::wstring> aEntries = DocumentMenuEntries(L"&File");
    std::vector<std::wstring> aOurs;
    // The project manager (Projectory.so beside the program) adds its file manager command
    // between two separators of its own.
    const std::vector<std::wstring> aKnown = {L"&New",      L"&Open File...", L"&Close",
                                              L"C&lose All", L"-",             L"&Save",
                                              L"Sav&e All",  L"Save &As...",   L"E&xit",
                                              L"Show in File &Manager"};
    for (const std::wstring& s : aEntries)
        if (std::find(aKnown.begin(), aKnown.end(), s) != aKnown.end())
            aOurs.push_back(s);
    EXPECT_EQ(aOurs, (std::vector<std::wstring>{L"&New", L"&Open File...", L"&Close", L"C&lose All", L"-", L"&Save",
                                                L"Sav&e All", L"Save &As...", L"-", L"Show in File &Manager", L"-",
                                                L"-", L"E&xit", L"-"}));

    // Every command is stored once, whatever number of menus, bars and tab menus placed it.
    struct SExpected
    {
        std::wstring sName, sCaption, sCategory;
        QM::SDK::SHotKey key;
    };
    const std::vector<SExpected> aTable = {
        {L"COpenDocCommand", L"&Open File...", L"File", {79, 2}},
        {L"CSaveCommand", L"&Save", L"File", {83, 2}},
        {L"CSaveAllCommand", L"Sav&e All", L"File", {83, 3}},
        {L"CSaveASCommand", L"Save &As...", L"File", {83, 6}},
        {L"CSendMessageCommand", L"&Close", L"-", {115, 2}},
        {L"CSendMessageCommand", L"E&xit", L"-", {0, 0}},
        {L"CAboutCmd", L"&About", L"-", {0, 0}},
    };
    // The close commands keep no hot key.
    const std::vector<SExpected> aCloseTable = {
        {L"CCloseAllCommand", L"C&lose All", L"File", {}},
        {L"CCloseAllCommand", L"Close All But This", L"File", {}},
        {L"CCloseAllCommand", L"Close All Windows", L"Windows", {}},
        {L"CCloseWindow", L"Close Window", L"Windows", {}},
    };
    const std::vector<QM::SDK::ICommand*> aStored = Host().GetMainFrame()->GetCommandsStorage()->GetCommands();
    for (const SExpected& expected : aCloseTable)
    {
        const auto nFound = std::count_if(aStored.begin(), aStored.end(),
                                          [&](QM::SDK::ICommand* p)
                                          { return p->GetCommandName() == expected.sName && p->GetCaption() == expected.sCaption && p->GetCategory() == expected.sCategory && p->GetDefaultHotKeys().empty(); });
        EXPECT_EQ(nFound, 1) << Win::ToUtf8(expected.sCaption);
    }
    for (const SExpected& expected : aTable)
    {
        const auto nFound = std::count_if(aStored.begin(), aStored.end(),
                                          [&](QM::SDK::ICommand* p)
                                          { return p->GetCommandName() == expected.sName && p->GetCaption() == expected.sCaption; });
        EXPECT_EQ(nFound, 1) << Win::ToUtf8(expected.sCaption);
        for (QM::SDK::ICommand* p : aStored)
            if (p->GetCommandName() == expected.sName && p->GetCaption() == expected.sCaption)
            {
                EXPECT_EQ(p->GetCategory(), expected.sCategory) << Win::ToUtf8(expected.sCaption);
                EXPECT_EQ(p->GetDefaultHotKeys(), std::vector<QM::SDK::SHotKey>{expected.key})
                    << Win::ToUtf8(expected.sCaption);
            }
    }

    // "&About" reaches the main window, which shows the about box.
    CmdPtr<CAboutCmd> pAbout(new CAboutCmd(nullptr));
    m_responder.Push(Win::IDOK);
    pAbout->Execute(0);
    ASSERT_EQ(m_responder.GetRequests().size(), 1u);
    EXPECT_EQ(m_responder.GetRequests()[0].eKind, Win::EDialogKind::Dialog);
    EXPECT_EQ(m_responder.GetRequests()[0].sCaption, L"Quillmere");
}

TEST_F(FileCommandsTest, SaveFollowsTheActiveDocumentAndSavesThroughTheMainWindow)
{
    CmdPtr<CSaveCommand> pSave(new CSaveCommand(&Host()));
    CmdPtr<CSaveASCommand> pSaveAs(new CSaveASCommand(&Host()));
    // No document: neither is enabled.
    EXPECT_FALSE(IsEnabled(*pSave));
    EXPECT_FALSE(IsEnabled(*pSaveAs));

    CQuillmereDoc* pDoc = Open(L"save.php", "<?php\n");
    ASSERT_NE(pDoc, nullptr);
    EXPECT_FALSE(IsEnabled(*pSave)); // not modified
    EXPECT_TRUE(IsEnabled(*pSaveAs)); // any open document
    Type(ViewOf(pDoc), "x");
    EXPECT_TRUE(IsEnabled(*pSave));
    pSave->Execute(0);
    EXPECT_EQ(Read(L"save.php"), "x<?php\n");
    EXPECT_FALSE(pDoc->IsModified());
    EXPECT_FALSE(IsEnabled(*pSave));

    // Save As asks for the name and moves the document there; the old file is left as it was.
    Type(ViewOf(pDoc), "y");
    m_responder.PushPaths({File(L"other.php")});
    pSaveAs->Execute(0);
    EXPECT_EQ(Read(L"other.php"), "xy<?php\n");
    EXPECT_EQ(Read(L"save.php"), "x<?php\n");
    EXPECT_EQ(pDoc->GetPathName(), File(L"other.php"));
    // Cancelled: nothing is written.
    Type(ViewOf(pDoc), "z");
    m_responder.Push(Win::IDCANCEL);
    pSaveAs->Execute(0);
    EXPECT_EQ(Read(L"other.php"), "xy<?php\n");
    EXPECT_TRUE(pDoc->IsModified());
}

TEST_F(FileCommandsTest, SaveAllSavesEveryModifiedDocumentAndIsEnabledOnlyWhenOneIs)
{
    CmdPtr<CSaveAllCommand> pSaveAll(new CSaveAllCommand(&Host()));
    EXPECT_FALSE(IsEnabled(*pSaveAll));
    CQuillmereDoc* pA = Open(L"a.php", "a");
    CQuillmereDoc* pB = Open(L"b.php", "b");
    CQuillmereDoc* pC = Open(L"c.php", "c");
    ASSERT_TRUE(pA && pB && pC);
    EXPECT_FALSE(IsEnabled(*pSaveAll));
    Type(ViewOf(pA), "1");
    Type(ViewOf(pC), "3");
    EXPECT_TRUE(IsEnabled(*pSaveAll));
    pSaveAll->Execute(0);
    EXPECT_EQ(Read(L"a.php"), "1a");
    EXPECT_EQ(Read(L"b.php"), "b");
    EXPECT_EQ(Read(L"c.php"), "3c");
    EXPECT_FALSE(IsEnabled(*pSaveAll));
}

TEST_F(FileCommandsTest, OpenOpensEveryChosenFileAndCloseAsksAboutAModifiedOne)
{
    const std::string cyrillic = "\xef\xbb\xbf<?php echo '\xd0\xaf';\n"; // UTF-8 with its mark
    const std::wstring sFirst = File(L"one.php"), sSecond = File(L"two.php");
    Win::WriteFileAtomic(sFirst, cyrillic);
    Win::WriteFileAtomic(sSecond, "<?php\n");
    CmdPtr<COpenDocCommand> pOpen(new COpenDocCommand(&Host()));
    m_responder.PushPaths({sFirst, sSecond});
    pOpen->Execute(0);
    ASSERT_EQ(Manager().GetOpenDocumentCount(), 2);
    CQuillmereDoc* pFirst = Doc(Manager().FindDocument(sFirst));
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(TextOf(pFirst), L"<?php echo '\u042f';\n");
    // The last one chosen is the active one.
    EXPECT_EQ(Manager().GetActiveDocument(), Manager().FindDocument(sSecond));

    // A cancelled dialog opens nothing.
    m_responder.Push(Win::IDCANCEL);
    pOpen->Execute(0);
    EXPECT_EQ(Manager().GetOpenDocumentCount(), 2);

    // "&Close" closes the active document, asking first when it is modified.
    CmdPtr<CSendMessageCommand> pClose(new CSendMessageCommand(L"&Close", kCmdFileClose, 115, 2));
    Type(ViewOf(Doc(Manager().GetActiveDocument())), "q");
    m_responder.Push(Win::IDCANCEL);
    pClose->Execute(0);
    Pump();
    EXPECT_EQ(Manager().GetOpenDocumentCount(), 2);
    m_responder.Push(Win::IDNO);
    pClose->Execute(0);
    Pump();
    EXPECT_EQ(Manager().GetOpenDocumentCount(), 1);
    EXPECT_EQ(Read(L"two.php"), "<?php\n");
    const std::size_t nAsked = m_responder.GetRequests().size();
    pClose->Execute(0); // not modified: no question
    Pump();
    EXPECT_EQ(Manager().GetOpenDocumentCount(), 0);
    pClose->Execute(0); // nothing open: nothing happens
    EXPECT_EQ(m_responder.GetRequests().size(), nAsked);
}
