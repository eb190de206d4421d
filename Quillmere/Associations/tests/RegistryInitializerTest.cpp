// The start-up registration and the page of file associations, over a real
// settings store, preferences manager and desktop files in temporary XDG folders.

#include "Quillmere/Associations/RegistryInitializer.h"
#include "Quillmere/Associations/ExtensionsList.h"
#include "Quillmere/Associations/ResourceManager.h"
#include "Quillmere/Preferences/ASManager.h"
#include "Quillmere/Preferences/PreferenceTab.h"
#include "Quillmere/Settings/DesktopAssociations.h"
#include "Quillmere/Settings/tests/SettingsTestSupport.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/Messages.h"
#include "Win/Gui/Wnd.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <QImage>

using QM::SDK::CDesktopAssociations;
using ::testing::HasSubstr;
using ::testing::Not;

namespace
{

class CRegistryInitializerTest : public SettingsTest::CSettingsTest
{
protected:
    void SetUp() override
    {
        CSettingsTest::SetUp();
        UseTemporaryDesktop("50:application/x-php:*.php\n50:text/css:*.css\n");
        m_pStore = MakeStore();
        m_pStore->SetAssociationHandler(std::make_unique<CDesktopAssociations>(L"/usr/bin/quillmere"));
        m_pPrefs = std::make_unique<QM::SDK::CASManager>(nullptr, m_pStore.get());
    }
    void TearDown() override
    {
        m_pPrefs.reset();
        m_pStore.reset();
        CSettingsTest::TearDown();
    }
    std::string MimeAppsText() const { return Win::ReadWholeFile(m_sFolder + L"/config/mimeapps.list"); }

    std::unique_ptr<CQMRegistryManager> m_pStore;
    std::unique_ptr<QM::SDK::CASManager> m_pPrefs;
};

} // namespace

TEST_F(CRegistryInitializerTest, StartUpOffersTheProgramAndBuildsThePage)
{
    CDesktopAssociations desktop(L"/usr/bin/quillmere");
    CRegistryInitializer init(m_pPrefs.get(), m_pStore.get(), {{L"php", L"phtml"}, {L"php", L"inc"}, {L"css"}});
    ASSERT_NE(init.GetExtensionsList(), nullptr);
    EXPECT_EQ(init.GetExtensionsList()->GetExtensions(),
              (std::vector<std::wstring>{L"php", L"phtml", L"inc", L"css"}));
    // The page and the store's records come first; the desktop's files wait for the second step.
    EXPECT_TRUE(RawKeyExists(Win::HKEY_CLASSES_ROOT, L".inc\\OpenWithList\\QmStudio.exe"));
    EXPECT_FALSE(Win::IsFile(desktop.GetDesktopFilePath()));
    EXPECT_FALSE(m_pStore->IsExtensionAssociated(L"qmpprj"));
    CRegistryInitializer::RegisterWithDesktop(m_pStore.get(), init.GetExtensions(), &desktop);

    // "Open With": every known type in the desktop entry, every extension in the store's records.
    EXPECT_THAT(Win::ReadWholeFile(desktop.GetDesktopFilePath()),
                HasSubstr("\nMimeType=application/x-php;text/css;application/x-quillmere-qmpprj;\n"));
    EXPECT_TRUE(RawKeyExists(Win::HKEY_CLASSES_ROOT, L".inc\\OpenWithList\\QmStudio.exe"));
    // Project files open with the program; nothing else became its files.
    EXPECT_TRUE(m_pStore->IsExtensionAssociated(L"qmpprj"));
    EXPECT_FALSE(m_pStore->IsExtensionAssociated(L"php"));

    auto* pTab =
        dynamic_cast<QM::SDK::CPreferenceTab*>(m_pPrefs->GetPreferenceTab(CRegistryInitializer::kPage));
    ASSERT_NE(pTab, nullptr);
    ASSERT_EQ(pTab->GetGroups().size(), 1u);
    EXPECT_EQ(pTab->GetGroups()[0].m_sCaption, L"File Associations:");
    EXPECT_EQ(pTab->GetCustomControls(), (std::vector<QM::SDK::IPFCustomControl*>{init.GetExtensionsList()}));
    // The Windows option for Internet Explorer's source editor has nothing to act on here.
    EXPECT_EQ(m_pPrefs->GetVariable(L"qm_setasdefaulteditor"), nullptr);
}

TEST_F(CRegistryInitializerTest, TheListShowsAndAppliesTheAssociations)
{
    CRegistryInitializer init(m_pPrefs.get(), m_pStore.get(), {{L"php", L"css"}});
    CRegistryInitializer::RegisterWithDesktop(m_pStore.get(), init.GetExtensions(), nullptr);
    CExtensionsList* pList = init.GetExtensionsList();
    EXPECT_EQ(pList->Create(nullptr, 0), 0);
    EXPECT_EQ(pList->GetItemCount(), 0);

    m_pStore->AssociateExtension(L"css");
    Win::CWnd page;
    ASSERT_TRUE(page.Create(nullptr, 0, Win::RECT{0, 0, 400, 600}, Win::WS_OVERLAPPEDWINDOW));
    ASSERT_EQ(pList->Create(&page, 7), 2);
    EXPECT_EQ(pList->GetItemText(0), L"*.php");
    EXPECT_EQ(pList->GetItemText(1), L"*.css");
    EXPECT_FALSE(pList->GetCheck(0));
    EXPECT_TRUE(pList->GetCheck(1));

    // Applying without a change writes nothing.
    const std::string sBefore = MimeAppsText();
    pList->Apply();
    EXPECT_EQ(MimeAppsText(), sBefore);

    pList->SetCheck(0, true);
    pList->SetCheck(1, false);
    pList->Apply();
    EXPECT_TRUE(m_pStore->IsExtensionAssociated(L"php"));
    EXPECT_FALSE(m_pStore->IsExtensionAssociated(L"css"));
    EXPECT_THAT(MimeAppsText(), Not(HasSubstr("text/css")));
    page.DestroyWindow();
}

TEST(ResourceManagerTest, TheTwoIconListsAndTheirBounds)
{
    CResourceManager resources;
    EXPECT_THROW(resources.GetMainIcon(0), QM::Base::CWorkError); // empty until loaded
    ASSERT_TRUE(resources.LoadImages());
    EXPECT_EQ(resources.GetMainIconCount(), 30);
    EXPECT_EQ(resources.GetTextEditIconCount(), 11);

    Win::HICON hLast = resources.GetMainIcon(29);
    ASSERT_TRUE(Win::IsIcon(hLast));
    EXPECT_EQ(Win::GetIconSize(hLast).cx, 16);
    // The grey of the strip is transparent; the drawing is not (wherever its picture puts it:
    // the desktop theme may stand in for the cell).
    const QImage image = Win::GetIconImage(hLast);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    int nOpaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            nOpaque += qAlpha(image.pixel(x, y)) == 255 ? 1 : 0;
    EXPECT_GT(nOpaque, 16);
    Win::DestroyIcon(hLast);
    Win::HICON hText = resources.GetTextEditIcon(10);
    EXPECT_TRUE(Win::IsIcon(hText));
    Win::DestroyIcon(hText);

    // The cells of fixed meaning (undo to paste, the search commands; indents, back and forward) are the icon theme's
    // symbolic pictures, in its text colour; the drawn letters around them are not.
    auto ThemePixels = [&resources](bool bTextEdit, int nIcon)
    {
        Win::HICON hIcon = bTextEdit ? resources.GetTextEditIcon(nIcon) : resources.GetMainIcon(nIcon);
        const QImage icon = Win::GetIconImage(hIcon);
        Win::DestroyIcon(hIcon);
        int nCount = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                nCount += qAlpha(icon.pixel(x, y)) == 255 && (icon.pixel(x, y) & 0xFFFFFF) == 0x2e3436;
        return nCount;
    };
    for (const auto& [bTextEdit, nIcon] : std::vector<std::pair<bool, int>>{{false, 6},
                                                                            {false, 7},
                                                                            {false, 8},
                                                                            {false, 9},
                                                                            {false, 10},
                                                                            {false, 13},
                                                                            {false, 14},
                                                                            {false, 17},
                                                                            {false, 28},
                                                                            {false, 29},
                                                                            {true, 0},
                                                                            {true, 1},
                                                                            {true, 9},
                                                                            {true, 10}})
        EXPECT_GT(ThemePixels(bTextEdit, nIcon), 8) << (bTextEdit ? "text-edit " : "main ") << nIcon;
    EXPECT_EQ(ThemePixels(false, 5), 0);
    EXPECT_EQ(ThemePixels(true, 8), 0);

    for (int nBad : {30, -1})
    {
        try
        {
            resources.GetMainIcon(nBad);
            ADD_FAILURE() << nBad;
        }
        catch (const QM::Base::CWorkError& e)
        {
            EXPECT_THAT(Win::ToUtf8(e.GetMessage()),
                        HasSubstr("(0 <= nPos) && (nPos < m_MainIconList.GetImageCount())"));
        }
    }
    EXPECT_THROW(resources.GetTextEditIcon(11), QM::Base::CWorkError);
}

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    Win::CApp app(argc, argv);
    return RUN_ALL_TESTS();
}
