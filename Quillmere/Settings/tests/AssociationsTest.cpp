// File associations through the settings store and the desktop's files, in
// temporary XDG folders: made, restored to the previous owner, and never
// touching another program's entry.

#include "Quillmere/Preferences/ASManager.h"
#include "Quillmere/Settings/DesktopAssociations.h"
#include "Quillmere/Settings/PoVerManager.h"
#include "SettingsTestSupport.h"

#include "Win/File.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

using QM::SDK::CDesktopAssociations;
using SettingsTest::CSettingsTest;
using ::testing::HasSubstr;
using ::testing::Not;

namespace
{

// What another program and the system set up before this one came.
const std::string kMimeApps = "[Default Applications]\n"
                              "application/x-php=other-editor.desktop;\n"
                              "text/html=firefox.desktop;\n"
                              "\n"
                              "[Added Associations]\n"
                              "application/x-php=other-editor.desktop;\n";

// Counts the files opened in some folders (by name), from its making to Counts().
class COpenCounter
{
public:
    explicit COpenCounter(const std::vector<std::wstring>& aFolders)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(m_fd, 0);
        for (const std::wstring& sFolder : aFolders)
            EXPECT_GE(::inotify_add_watch(m_fd, Win::ToUtf8(sFolder).c_str(), IN_OPEN), 0) << Win::ToUtf8(sFolder);
    }
    ~COpenCounter() { ::close(m_fd); }
    COpenCounter(const COpenCounter&) = delete;
    COpenCounter& operator=(const COpenCounter&) = delete;

    std::map<std::string, int> Counts()
    {
        alignas(inotify_event) char buf[4096];
        ssize_t n;
        while ((n = ::read(m_fd, buf, sizeof buf)) > 0)
            for (char* p = buf; p < buf + n;)
            {
                const auto* pEvent = reinterpret_cast<const inotify_event*>(p);
                if (pEvent->len)
                    ++m_counts[pEvent->name];
                p += sizeof(inotify_event) + pEvent->len;
            }
        return m_counts;
    }

private:
    int m_fd;
    std::map<std::string, int> m_counts;
};

class CAssociationsTest : public CSettingsTest
{
protected:
    void SetUp() override
    {
        CSettingsTest::SetUp();
        UseTemporaryDesktop("# the system's database\n"
                            "50:application/x-php:*.php\n"
                            "50:text/css:*.css\n"
                            "50:text/html:*.html\n");
        Win::WriteFileAtomic(MimeApps(), kMimeApps);
        m_pStore = MakeStore();
        m_pStore->SetAssociationHandler(std::make_unique<CDesktopAssociations>(L"/opt/Quill mere/quillmere"));
    }

    std::wstring MimeApps() const { return m_sFolder + L"/config/mimeapps.list"; }
    static ino_t InodeOf(const std::wstring& sPath)
    {
        struct stat st
        {
        };
        EXPECT_EQ(::stat(Win::ToUtf8(sPath).c_str(), &st), 0) << Win::ToUtf8(sPath);
        return st.st_ino;
    }
    std::string MimeAppsText() const { return Win::ReadWholeFile(MimeApps()); }

    std::unique_ptr<CQMRegistryManager> m_pStore;
};

} // namespace

TEST_F(CAssociationsTest, AnExtensionIsAssociatedAndGivenBackToItsPreviousOwner)
{
    ASSERT_FALSE(m_pStore->IsExtensionAssociated(L"php"));
    EXPECT_EQ(m_pStore->AssociateExtension(L"php"), 0);
    EXPECT_TRUE(m_pStore->IsExtensionAssociated(L"php"));
    EXPECT_EQ(MimeAppsText(), "[Default Applications]\n"
                              "application/x-php=quillmere.desktop;\n"
                              "text/html=firefox.desktop;\n"
                              "\n"
                              "[Added Associations]\n"
                              "application/x-php=other-editor.desktop;\n");
    const std::string sDesktop = Win::ReadWholeFile(m_sFolder + L"/data/applications/quillmere.desktop");
    EXPECT_THAT(sDesktop, HasSubstr("\nExec=\"/opt/Quill mere/quillmere\" %F\n"));
    EXPECT_THAT(sDesktop, HasSubstr("\nMimeType=application/x-php;\n"));

    // Associating again (as every start does) must not make this program the owner to go back
    // to, and writes neither file again: a rewrite would replace the file by a new one. Each of
    // the files it looks at is read once.
    const ino_t nMimeApps = InodeOf(MimeApps());
    const ino_t nDesktop = InodeOf(m_sFolder + L"/data/applications/quillmere.desktop");
    COpenCounter opens({m_sFolder + L"/system/mime", m_sFolder + L"/config", m_sFolder + L"/data/applications"});
    EXPECT_EQ(m_pStore->AssociateExtension(L"PHP"), 0);
    EXPECT_EQ(opens.Counts(),
              (std::map<std::string, int>{{"globs2", 1}, {"mimeapps.list", 1}, {"quillmere.desktop", 1}}));
    EXPECT_EQ(InodeOf(MimeApps()), nMimeApps);
    EXPECT_EQ(InodeOf(m_sFolder + L"/data/applications/quillmere.desktop"), nDesktop);
    EXPECT_EQ(m_pStore->RestoreAssociation(L"php"), 0);
    EXPECT_FALSE(m_pStore->IsExtensionAssociated(L"php"));
    EXPECT_EQ(MimeAppsText(), kMimeApps);
}

TEST_F(CAssociationsTest, WithoutAPreviousOwnerOnlyThisProgramsEntryGoes)
{
    m_pStore->AssociateExtension(L"css");
    EXPECT_THAT(MimeAppsText(), HasSubstr("text/html=firefox.desktop;\ntext/css=quillmere.desktop;\n\n"));
    m_pStore->AssociateExtension(L"php");
    m_pStore->RestoreAssociation(L"css");
    EXPECT_FALSE(m_pStore->IsExtensionAssociated(L"css"));
    EXPECT_TRUE(m_pStore->IsExtensionAssociated(L"php"));
    EXPECT_THAT(MimeAppsText(), Not(HasSubstr("text/css")));
    // The desktop entry keeps offering both types.
    EXPECT_THAT(Win::ReadWholeFile(m_sFolder + L"/data/applications/quillmere.desktop"),
                HasSubstr("\nMimeType=text/css;application/x-php;\n"));
}

TEST_F(CAssociationsTest, AnAssociationAnotherProgramTookOverIsLeftAlone)
{
    m_pStore->AssociateExtension(L"php");
    std::string sTaken = MimeAppsText();
    sTaken.replace(sTaken.find("quillmere.desktop"), 17, "newer.desktop");
    Win::WriteFileAtomic(MimeApps(), sTaken);
    EXPECT_EQ(m_pStore->RestoreAssociation(L"php"), 0);
    EXPECT_EQ(MimeAppsText(), sTaken);
    // Restoring what was never associated changes nothing either.
    EXPECT_EQ(m_pStore->RestoreAssociation(L"html"), 0);
    EXPECT_EQ(MimeAppsText(), sTaken);
}

TEST_F(CAssociationsTest, ProjectFilesGetATypeOfTheirOwn)
{
    CDesktopAssociations desktop(L"/usr/bin/quillmere");
    EXPECT_EQ(desktop.MimeTypeOf(L"qmpprj"), L"");
    EXPECT_EQ(m_pStore->AssociateExtension(L"qmpprj"), 0);
    EXPECT_EQ(desktop.MimeTypeOf(L"qmpprj"), L"application/x-quillmere-qmpprj");
    EXPECT_THAT(Win::ReadWholeFile(m_sFolder + L"/data/mime/packages/quillmere-qmpprj.xml"),
                HasSubstr("<glob pattern=\"*.qmpprj\"/>"));
    EXPECT_EQ(desktop.GetDefault(L"application/x-quillmere-qmpprj"), L"quillmere.desktop");
}

TEST_F(CAssociationsTest, AnExtensionThatCannotNameATypeIsRefused)
{
    for (const wchar_t* pszBad : {L"../../evil", L"a/b", L"", L"x y"})
    {
        EXPECT_EQ(m_pStore->AssociateExtension(pszBad), -1) << Win::ToUtf8(pszBad);
        EXPECT_FALSE(m_pStore->IsExtensionAssociated(pszBad));
    }
    EXPECT_EQ(MimeAppsText(), kMimeApps);
    EXPECT_FALSE(Win::FileExists(m_sFolder + L"/data/mime"));
}

TEST_F(CAssociationsTest, APortableInstallationThatKeepsOutOfTheRegistryKeepsOutOfTheDesktop)
{
    const std::wstring sProgram = m_sFolder + L"/program";
    Win::CreateFolder(sProgram + L"/Portable", true);
    Win::WriteFileAtomic(sProgram + L"/Portable/Portable.hed", "");
    Win::WriteFileAtomic(sProgram + L"/Portable/Portable.qmv", "<data></data>");
    auto pPortable = std::make_unique<QM::SDK::CPoVerManager>(sProgram);
    QM::SDK::CPoVerManager* pRaw = pPortable.get();
    m_pStore->SetPortableStore(std::move(pPortable));
    QM::SDK::CASManager prefs(nullptr, m_pStore.get());
    pRaw->GetSettings().BuildPage(prefs, [](int) {});
    prefs.GetVariable(QM::SDK::CPoVerSettings::kSaveAnywayVar)->SetInt(0);
    ASSERT_TRUE(m_pStore->IsPortableMode());

    EXPECT_EQ(m_pStore->AssociateExtension(L"php"), 0);
    EXPECT_TRUE(m_pStore->IsExtensionAssociated(L"php")); // as the portable store has it
    EXPECT_EQ(MimeAppsText(), kMimeApps);
    EXPECT_EQ(m_pStore->RestoreAssociation(L"php"), 0);
    EXPECT_FALSE(m_pStore->IsExtensionAssociated(L"php"));
    EXPECT_EQ(MimeAppsText(), kMimeApps);
}
