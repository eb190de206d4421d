// The shared pickers answered by a scripted responder: the folder rule
// ("selected entry, else the folder shown; must exist; absolute") and the
// joining of several chosen files.
#include "Quillmere/Browse/FIO.h"
#include "Lib/dialogs/FolderDialog.h"

#include "Win/File.h"
#include "Win/Gui/QtConvert.h"
#include "Win/Gui/Responder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Win;

namespace
{

class BrowseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_sRoot = FromQString(m_dir.path());
        CreateFolder(m_sRoot + L"/sub", false);
        WriteFileAtomic(m_sRoot + L"/file.txt", "x");
    }

    QTemporaryDir m_dir;
    std::wstring m_sRoot;
    CScriptedResponder m_responder;
};

} // namespace

TEST_F(BrowseTest, TheRuleTakesTheSelectedEntryElseTheShownFolder)
{
    const std::wstring& r = m_sRoot;
    struct SCase
    {
        std::wstring sShown;
        std::wstring sEntry;
        std::optional<std::wstring> choice;
    };
    const SCase aCases[] = {
        {r, L"sub", r + L"/sub"}, // the selected folder
        {r + L"/", L"sub", r + L"/sub"},
        {r, L"", r + L"/"}, // nothing selected: the folder shown, with one '/'
        {r + L"//", L"", r + L"/"},
        {r + L"\\", L"", r + L"/"},
        {L"/", L"", L"/"},              // the root keeps its single separator
        {r, L"file.txt", std::nullopt}, // a file is not a folder
        {r, L"gone", std::nullopt},     // must exist
        {L"relative/sub", L"", std::nullopt},
        {L"", L"sub", std::nullopt},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(CFolderDialog::ChooseFolder(c.sShown, c.sEntry), c.choice)
            << ToQString(c.sShown).toStdString() << " + " << ToQString(c.sEntry).toStdString();
}

TEST_F(BrowseTest, OkWithAFolderSelectedChoosesIt)
{
    m_responder.PushPaths({m_sRoot, L"sub"});
    CFolderDialog dialog(nullptr, m_sRoot.c_str());
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetFolder(), m_sRoot + L"/sub");
    ASSERT_EQ(m_responder.GetRequests().size(), 1u);
    const SDialogRequest& request = m_responder.GetRequests()[0];
    EXPECT_EQ(request.eKind, EDialogKind::Folder);
    EXPECT_EQ(request.sCaption, L"Select folder");
    EXPECT_EQ(request.sInitialFolder, m_sRoot);
}

TEST_F(BrowseTest, OkWithAFileSelectedKeepsTheDialogOpen)
{
    m_responder.PushPaths({m_sRoot, L"file.txt"});
    m_responder.PushPaths({m_sRoot + L"/sub"}); // the person moved on and pressed OK again
    CFolderDialog dialog(nullptr, L"/");
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetFolder(), m_sRoot + L"/sub/");
    ASSERT_EQ(m_responder.GetRequests().size(), 2u);
    EXPECT_EQ(m_responder.GetRequests()[1].sInitialFolder, m_sRoot);
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

TEST_F(BrowseTest, RelativeOrMissingFoldersAreNeverChosen)
{
    m_responder.PushPaths({L"relative"});
    m_responder.PushPaths({m_sRoot + L"/gone"});
    m_responder.Push(IDCANCEL);
    CFolderDialog dialog(nullptr, m_sRoot.c_str());
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetFolder(), L"");
    EXPECT_EQ(m_responder.GetRequests().size(), 3u);
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

TEST_F(BrowseTest, BrowseFolderGivesTheChoiceOrNothing)
{
    const CFIO fio;
    m_responder.PushPaths({m_sRoot});
    EXPECT_EQ(fio.BrowseFolder(m_sRoot, nullptr), m_sRoot + L"/");
    m_responder.Push(IDCANCEL);
    EXPECT_EQ(fio.BrowseFolder(m_sRoot, nullptr), L"");
}

TEST_F(BrowseTest, BrowseFileJoinsSeveralFilesWithOneSemicolon)
{
    const CFIO fio;
    const wchar_t* pszFilter = L"PHP files (*.php)|*.php|All files (*.*)|*.*||";
    m_responder.PushPaths({m_sRoot + L"/a.php", m_sRoot + L"/b.php"});
    EXPECT_EQ(fio.BrowseFile(L"ignored", true, pszFilter, true, nullptr),
              m_sRoot + L"/a.php;" + m_sRoot + L"/b.php");
    const SDialogRequest& request = m_responder.GetRequests().back();
    EXPECT_EQ(request.eKind, EDialogKind::FileOpen);
    EXPECT_TRUE(request.bMultiSelect);
    EXPECT_EQ(request.sFilter, pszFilter);

    m_responder.PushPaths({m_sRoot + L"/file.txt"});
    EXPECT_EQ(fio.BrowseFile(nullptr, false, nullptr, true, nullptr), m_sRoot + L"/file.txt");
    EXPECT_FALSE(m_responder.GetRequests().back().bMultiSelect);

    m_responder.Push(IDCANCEL);
    EXPECT_EQ(fio.BrowseFile(nullptr, true, pszFilter, false, nullptr), L"");
}
