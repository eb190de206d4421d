// The file templates: how the list is read from the templates folder, what the shipped ones
// become in the running program's menus and toolbar, and the new documents they open.
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Quillmere/Menus/ContextMenu.h"
#include "Quillmere/Menus/QMMenu.h"
#include "Quillmere/Templates/TemplateCommands.h"
#include "Quillmere/Templates/TemplateManager.h"

#include "Interface/Base/Exception.h"
#include "Interface/Controls/IControlService.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IToolBar.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/Menu.h"
#include "Win/Shell.h"

#include <QImage>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace DocTest;

namespace
{

using VS = std::vector<std::wstring>;

class TemplatesTest : public CDocFixture
{
protected:
    std::wstring Shipped() const { return File(L"shipped/"); }
    std::wstring User() const { return File(L"user/"); }
    void Put(const std::wstring& sFolder, const std::wstring& sName, const std::string& bytes)
    {
        Win::CreateFolder(sFolder, true);
        Win::WriteFileAtomic(sFolder + sName, bytes);
    }
    // A manager of the running program reading the test's own folders.
    CTemplateManager& Load()
    {
        m_manager.LoadTemplates(Shipped(), User());
        return m_manager;
    }
    VS Names() const
    {
        VS aNames;
        for (const STemplateEntry& entry : m_manager.GetEntries())
            aNames.push_back(entry.info.sName + L"." + entry.info.sExtension);
        return aNames;
    }

    CTemplateManager m_manager{&Host()};
};

// The entries of a menu ("-" for a separator, the hot key cut off).
VS Entries(Win::HMENU hMenu)
{
    VS aTexts;
    for (int i = 0; i < Win::GetMenuItemCount(hMenu); ++i)
    {
        const std::wstring sText = Win::GetMenuText(hMenu, Win::UINT(i), Win::MF_BYPOSITION);
        aTexts.push_back(sText.empty() ? L"-" : sText.substr(0, sText.find(L'\t')));
    }
    return aTexts;
}

QM::SDK::ICommand* StoredTemplateCommand(const std::wstring& sCaption)
{
    for (QM::SDK::ICommand* pCmd : Host().GetMainFrame()->GetCommandsStorage()->GetCommands())
        if (pCmd->GetCommandName() == L"CTemplateCreateCommand" && pCmd->GetCaption() == sCaption)
            return pCmd;
    return nullptr;
}

} // namespace

TEST_F(TemplatesTest, TheListHasTextFirstThenNamesInCodeUnitOrderWithTheIconOfTheirExactExtension)
{
    for (const char* pszName : {"Zeta.php", "alpha.html", "Index.php", "Index.html", "Page.PHP", "Makefile",
                                "a.b.php", "Text.txt", "Style.css", "Feed.xml", "App.js", "Sheet.xsl"})
        Put(User(), Win::FromUtf8(pszName), "x");
    Win::CreateFolder(User() + L"Folder.php", true); // folders are no templates
    Load();
    EXPECT_EQ(Names(), (VS{L"Text.txt", L"App.js", L"Feed.xml", L"Index.html", L"Index.php", L"Makefile.",
                           L"Page.PHP", L"Sheet.xsl", L"Style.css", L"Zeta.php", L"a.php", L"alpha.html"}));

    // The icon list of the program: text 0, PHP 1, HTML 2, XML 3, JavaScript 4, CSS 5, XSL 6.
    Controls::IIconList* pIcons = Host().GetControlService()->CreateIconList();
    ASSERT_TRUE(pIcons->Load(216, 16, 16, Win::RGB(192, 192, 192)));
    const std::vector<std::pair<std::wstring, int>> aIcons = {
        {L"Text.txt", 0},  {L"App.js", 4},    {L"Feed.xml", 3}, {L"Index.html", 2}, {L"Index.php", 1},
        {L"Makefile.", 0}, {L"Page.PHP", 0},  {L"Sheet.xsl", 6}, {L"Style.css", 5}, {L"a.php", 1}};
    for (const auto& [sName, nIcon] : aIcons)
    {
        const auto& aEntries = m_manager.GetEntries();
        const auto it = std::find_if(aEntries.begin(), aEntries.end(), [&](const STemplateEntry& e)
                                     { return e.info.sName + L"." + e.info.sExtension == sName; });
        ASSERT_NE(it, aEntries.end());
        ASSERT_NE(it->hIcon, nullptr) << Win::ToUtf8(sName);
        EXPECT_EQ(Win::GetIconImage(it->hIcon), Win::GetIconImage(pIcons->GetIcon(nIcon))) << Win::ToUtf8(sName);
    }
    EXPECT_EQ(pIcons->GetIcon(7), nullptr);
    pIcons->Release();

    // Only "Text" has Ctrl+N; every template command is a File command.
    CTemplateCreateCommand text(L"Text", nullptr, &m_manager), index(L"Index", nullptr, &m_manager);
    EXPECT_EQ(text.GetDefaultHotKeys(), (std::vector<QM::SDK::SHotKey>{{78, 2}}));
    EXPECT_TRUE(index.GetDefaultHotKeys().empty());
    EXPECT_EQ(index.GetCategory(), L"File");
}

TEST_F(TemplatesTest, WithoutATextTemplateTheListIsPurelyByName)
{
    Put(User(), L"text.txt", "lower-case name");
    Put(User(), L"Beta.php", "");
    Load();
    EXPECT_EQ(Names(), (VS{L"Beta.php", L"text.txt"}));
}

TEST_F(TemplatesTest, TheTextIsReadAsLinesAndFoundByTheLowerCasedName)
{
    Put(User(), L"Text.txt", "one\r\ntwo\r\n\r\n");
    Put(User(), L"Page.php", "\xEF\xBB\xBF<?php\n// caf\xC3\xA9\n");
    Put(User(), L"Empty.css", "");
    Load();
    EXPECT_EQ(m_manager.GetTemplateContent(L"text"), L"one\ntwo\n");
    EXPECT_EQ(m_manager.GetTemplateContent(L"page"), L"<?php\n// caf\u00e9");
    EXPECT_EQ(m_manager.GetTemplateContent(L"empty"), L"");
    EXPECT_EQ(m_manager.GetTemplateExt(L"page"), L"php");
    // The caller passes the name in lower case; anything else is not found.
    EXPECT_THROW(m_manager.GetTemplateContent(L"Text"), QM::Base::CCriticalError);
    EXPECT_THROW(m_manager.GetTemplateExt(L"nothing"), QM::Base::CCriticalError);
    EXPECT_EQ(m_manager.GetEntries().size(), 3u);
}

TEST_F(TemplatesTest, ShippedTemplatesAreCopiedOnlyWhereTheUserHasNone)
{
    Put(Shipped(), L"Text.txt", "shipped text");
    Put(Shipped(), L"PHP.php", "<?php\n");
    Put(User(), L"Text.txt", "my own text");
    Load();
    // Listed with the shipped text at once; the copy is written by a worker.
    EXPECT_EQ(Names(), (VS{L"Text.txt", L"PHP.php"}));
    EXPECT_EQ(m_manager.GetTemplateContent(L"php"), L"<?php");
    m_manager.FinishCopying();
    EXPECT_EQ(Win::ReadWholeFile(User() + L"Text.txt"), "my own text");
    EXPECT_EQ(Win::ReadWholeFile(User() + L"PHP.php"), "<?php\n");
    EXPECT_EQ(Names(), (VS{L"Text.txt", L"PHP.php"}));
}

TEST_F(TemplatesTest, AnyEntryOfTheUsersFolderKeepsItsNameFromTheShippedTemplates)
{
    Put(Shipped(), L"PHP.php", "<?php\n");
    Put(Shipped(), L"CSS.css", "a { }");
    Put(Shipped(), L"HTML.html", "<p>");
    Put(User(), L"Text.txt", "mine");
    // A link to nowhere and a folder hold their names as a file would.
    ASSERT_EQ(::symlink("nowhere.php", Win::ToUtf8(User() + L"PHP.php").c_str()), 0);
    Win::CreateFolder(User() + L"CSS.css", true);
    Load();
    m_manager.FinishCopying();
    EXPECT_FALSE(Win::FileExists(User() + L"PHP.php")); // still the dangling link
    EXPECT_TRUE(Win::EntryExists(User() + L"PHP.php"));
    EXPECT_TRUE(Win::IsDirectory(User() + L"CSS.css"));
    EXPECT_EQ(Win::ReadWholeFile(User() + L"HTML.html"), "<p>");
    EXPECT_EQ(Win::ReadWholeFile(User() + L"Text.txt"), "mine");
    // The copy is listed at once; the link offers no text and the folder is no template.
    EXPECT_EQ(Names(), (VS{L"Text.txt", L"HTML.html"}));
}

TEST_F(TemplatesTest, MissingFoldersGiveAnEmptyListAndNoToolbarButton)
{
    Load(); // neither folder exists: the user's is made, nothing is listed
    EXPECT_TRUE(m_manager.GetTemplates().empty());
    EXPECT_TRUE(Win::IsDirectory(User()));
    // The running frame's toolbar is not touched (a change outside its fill would throw).
    EXPECT_NO_THROW(m_manager.FillToolBar(Host().GetMainFrame()->GetMainToolBar()));
    auto pMenu = boost::make_shared<CMenuItem>(Win::CreatePopupMenu(), Host().GetMainFrame()->GetCommandsStorage());
    m_manager.FillMenu(pMenu);
    EXPECT_TRUE(Entries(pMenu->GetHandle()).empty());
}

TEST_F(TemplatesTest, AddTemplateKeepsTheFirstEntryAndInsertsByName)
{
    Put(User(), L"Text.txt", "");
    Put(User(), L"B.php", "");
    Put(User(), L"D.php", "");
    Load();
    m_manager.AddTemplate(L"C", L"", L"css", L"", nullptr);
    m_manager.AddTemplate(L"A", L"", L"js", L"", nullptr); // still after "Text"
    m_manager.AddTemplate(L"D", L"", L"xml", L"", nullptr); // after the existing D
    m_manager.AddTemplate(L"Zed", L"", L"txt", L"", nullptr);
    EXPECT_EQ(Names(), (VS{L"Text.txt", L"A.js", L"B.php", L"C.css", L"D.php", L"D.xml", L"Zed.txt"}));

    CTemplateManager empty(&Host());
    empty.AddTemplate(L"Only", L"", L"txt", L"", nullptr);
    ASSERT_EQ(empty.GetTemplates().size(), 1u);
    EXPECT_EQ(empty.GetTemplates()[0].first, L"Only");
}

TEST_F(TemplatesTest, AComponentsTemplateOutlivesEachReadOfTheFoldersUnlessTheUserHasAFileOfIt)
{
    // Added at the component's start, before the frame reads the folders.
    m_manager.AddTemplate(L"SQL", L"", L"sql", L"", nullptr);
    m_manager.AddTemplate(L"Note", L"", L"txt", L"", nullptr);
    Put(User(), L"Text.txt", "");
    Put(User(), L"PHP.php", "");
    Load();
    EXPECT_EQ(Names(), (VS{L"Text.txt", L"Note.txt", L"PHP.php", L"SQL.sql"}));
    // The user's file of one of them is that template: one entry, with the file's text.
    Put(User(), L"SQL.sql", "-- mine");
    Load();
    EXPECT_EQ(Names(), (VS{L"Text.txt", L"Note.txt", L"PHP.php", L"SQL.sql"}));
    EXPECT_EQ(m_manager.GetTemplateContent(L"sql"), L"-- mine");
}

TEST_F(TemplatesTest, SwitchingPortableModeOffKeepsTheUsersEditedTemplates)
{
    // The program's own manager reads the per-user folder of this run.
    const std::wstring sUserTemplates = Host().GetDataFolder() + L"Templates/";
    auto* pManager = dynamic_cast<CTemplateManager*>(Host().GetMainFrame()->GetTemplateManager());
    ASSERT_NE(pManager, nullptr);
    // The user edits the copies the start made (on a worker) once they are there.
    pManager->FinishCopying();
    Win::WriteFileAtomic(sUserTemplates + L"Text.txt", "edited by the user");
    Win::RemoveFile(sUserTemplates + L"PHP.php");
    // Leaving portable mode brings the program's templates back into the per-user folder.
    pManager->OnPortableModeChanged(0);
    EXPECT_EQ(Win::ReadWholeFile(sUserTemplates + L"Text.txt"), "edited by the user");
    EXPECT_EQ(Win::ReadWholeFile(sUserTemplates + L"PHP.php"),
              Win::ReadWholeFile(Host().GetProgramFolder() + L"Data/Templates/PHP.php"));
}

TEST_F(TemplatesTest, TheNewMenuAndTheToolbarOfferTheShippedTemplates)
{
    Open(L"menu.php", "<?php\n"); // the document menu is the one shown now
    auto pNew = boost::dynamic_pointer_cast<CMenuItem>(
        Host().GetMainFrame()->GetDocumentMenu()->GetItem({L"&File", L"&New"}));
    ASSERT_TRUE(pNew);
    // The project manager's "&Project..." comes first; the Strata plug-in adds its "YAML".
    EXPECT_EQ(Entries(pNew->GetHandle()), (VS{L"&Project...", L"Text", L"CSS", L"HTML", L"JavaScript", L"LESS", L"PHP",
                                              L"SCSS", L"SQL", L"XML", L"XSL", L"YAML", L"-", L"Edit templates..."}));
    // The toolbar's first button is the "Text" template, with every template in its drop-down.
    EXPECT_NE(Host().GetMainFrame()->GetMainToolBar()->FindMenuButton(L"Text"), nullptr);
    ASSERT_NE(StoredTemplateCommand(L"Text"), nullptr);
    EXPECT_EQ(StoredTemplateCommand(L"Text")->GetDefaultHotKeys(), (std::vector<QM::SDK::SHotKey>{{78, 2}}));
    ASSERT_NE(StoredTemplateCommand(L"PHP"), nullptr);
    EXPECT_TRUE(StoredTemplateCommand(L"PHP")->GetDefaultHotKeys().empty());
}

TEST_F(TemplatesTest, ATemplateCommandOpensANewDocumentWithItsTextAndTheCaretAtTheStart)
{
    const int nBefore = Manager().GetOpenDocumentCount();
    QM::SDK::ICommand* pPhp = StoredTemplateCommand(L"HTML");
    ASSERT_NE(pPhp, nullptr);
    pPhp->Execute(0);
    ASSERT_EQ(Manager().GetOpenDocumentCount(), nBefore + 1);
    QM::SDK::IDocument* pDocument = Manager().GetActiveDocument();
    const std::wstring sShipped = CTemplateManager::ReadTemplateFile(Host().GetProgramFolder() + L"Data/Templates/HTML.html");
    EXPECT_EQ(TextOf(Doc(pDocument)), sShipped);
    EXPECT_NE(sShipped.find(L"<!DOCTYPE html>"), std::wstring::npos);
    EXPECT_EQ(CaretOf(pDocument), (QM::Base::CTextPoint{0, 0}));
    EXPECT_FALSE(Win::FileExists(pDocument->GetPathName())); // untitled
    EXPECT_NE(pDocument->GetTitle().find(L".html"), std::wstring::npos);
}

TEST_F(TemplatesTest, TemplatesSharingANameOpenOneDocumentEachFromTheirCurrentText)
{
    Put(User(), L"Index.php", "<?php echo 1;\n");
    Put(User(), L"Index.html", "<p>at start-up</p>");
    Put(User(), L"Gone.css", "a { }");
    Load();
    Put(User(), L"Index.html", "<p>edited since</p>");
    Win::RemoveFile(User() + L"Gone.css");

    std::vector<QM::SDK::IDocument*> aMade;
    boost::signals2::scoped_connection made = Host().sigDocumentReady.connect(
        [&aMade](QM::SDK::IDocument* pDocument, int) { aMade.push_back(pDocument); });
    const int nBefore = Manager().GetOpenDocumentCount();
    m_manager.CreateDocuments(L"Index");
    made.disconnect();
    ASSERT_EQ(Manager().GetOpenDocumentCount(), nBefore + 2);
    ASSERT_EQ(aMade.size(), 2u);
    // In list order, each from its file as it is now; the last one is active.
    EXPECT_EQ(TextOf(Doc(aMade[0])), L"<p>edited since</p>");
    EXPECT_EQ(TextOf(Doc(aMade[1])), L"<?php echo 1;");
    EXPECT_EQ(Manager().GetActiveDocument(), aMade[1]);

    m_manager.CreateDocuments(L"Gone"); // the file went: the text read at start-up
    EXPECT_EQ(TextOf(Doc(Manager().GetActiveDocument())), L"a { }");
    m_manager.CreateDocuments(L"index"); // names match exactly
    EXPECT_EQ(Manager().GetOpenDocumentCount(), nBefore + 3);
}

TEST_F(TemplatesTest, HiddenFilesAreNoTemplatesAndANameSharedByTwoIsOneMenuEntry)
{
    Put(User(), L"Index.php", "<?php\n");
    Put(User(), L"Index.html", "<p></p>");
    // What a copy killed while it wrote leaves behind, and a hidden file of the user's.
    Put(User(), L".PHP.php.Ab12Cd.tmp", "<?ph");
    Put(User(), L".CSS.css.Ef34Gh.tmp", "");
    Put(User(), L".directory", "[Desktop Entry]");
    Load();
    EXPECT_EQ(Names(), (VS{L"Index.html", L"Index.php"}));
    ASSERT_EQ(m_manager.GetTemplates().size(), 1u);
    EXPECT_EQ(m_manager.GetTemplates()[0].first, L"Index");

    // A context menu refuses a caption twice: the project bar's "New File" list and the New
    // menu are filled from the same names.
    auto pRoot = boost::make_shared<CContextMenuItem>(Host().GetMainFrame()->GetCommandsStorage(), L"");
    ASSERT_NO_THROW(m_manager.FillMenu(pRoot));
    ASSERT_EQ(pRoot->GetSubItems().size(), 1u);
    EXPECT_EQ(pRoot->GetSubItems()[0]->GetCaption(), L"Index");
}

TEST_F(TemplatesTest, EditTemplatesOpensTheTemplatesFolder)
{
    Load();
    std::vector<std::wstring> aOpened;
    Win::ShellLauncher previous = Win::SetShellLauncher(
        [&](const std::wstring&, const std::wstring& sTarget)
        {
            aOpened.push_back(sTarget);
            return true;
        });
    CEditTemplatesCmd edit(&m_manager);
    edit.Execute(0);
    Win::SetShellLauncher(previous);
    EXPECT_EQ(edit.GetCaption(), L"Edit templates...");
    EXPECT_EQ(aOpened, (VS{User()}));
}
