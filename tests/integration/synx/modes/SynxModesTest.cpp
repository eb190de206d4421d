// Parser modes of extensions that no file type claims, through the parser component as the
// host initialises it: each mode learned is in the settings store at once, the component of
// the next start reads it back (from the registry, or from the portable file in portable
// mode), and the "Parsing Mode" entries act on the active document.

#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/Settings/PoVerManager.h"
#include "Quillmere/Settings/QMRegistryManager.h"

#include "Interface/SDK/IMenu.h"
#include "Lib/testing/NullDocument.h"
#include "Lib/testing/TempFolder.h"
#include "tests/integration/synx/modes/ParserModeStandIns.h"
#include "Synx/Components/ChangeHighlightCmd.h"
#include "Synx/Components/ParserComponent.h"

#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Registry.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <map>
#include <memory>

namespace
{

using namespace QM::SyntaxParser;
using namespace ParserModeTest;
using STempFolder = QM::Testing::CTempFolder;

// --- the host --------------------------------------------------------------------------------

// The host without windows over a program folder of its own; the parser component is built
// here and initialised as the host initialises the components it loads.
class CModesApp : public CQuillmereApp
{
public:
    explicit CModesApp(std::wstring sProgramFolder)
        : CQuillmereApp(0, nullptr), m_sProgramFolder(std::move(sProgramFolder))
    {
    }
    std::wstring GetProgramFolder() override { return m_sProgramFolder + L"/"; }
    QM::SDK::IView* GetActiveView() override
    {
        if (!m_pActiveView)
            throw QM::Base::CWorkError(std::wstring(L"No active view"), __LINE__, __FILE__);
        return m_pActiveView;
    }

    QM::SDK::IView* m_pActiveView = nullptr;

protected:
    bool CreateMainFrame() override { return true; }
    bool LoadMainFrame() override { return true; }

private:
    std::wstring m_sProgramFolder;
};

class SynxModes : public ::testing::Test
{
protected:
    STempFolder m_data;
    STempFolder m_program;

    void SetUp() override
    {
        setenv("QM_USER_DATA", m_data.Path().c_str(), 1);
        setenv("QM_REGISTRY_FILE", RegistryFile().c_str(), 1);
        setenv("QM_SECRETS_BACKEND", "file", 1);
        // The process-wide store opens on this test's file, not the one an earlier test named.
        Win::CRegistry::ResetDefault();
    }
    void TearDown() override { Win::CRegistry::ResetDefault(); }
    std::string RegistryFile() const { return m_data.Path() + "/registry.db"; }

    // A portable installation: the marker and an empty data file beside the program.
    void MakePortable()
    {
        Win::CreateFolder(m_program.W() + L"/Portable", true);
        Win::WriteFileAtomic(m_program.W() + L"/Portable/Portable.hed", "");
        Win::WriteFileAtomic(m_program.W() + L"/Portable/Portable.qmv", "<data></data>");
    }

    struct SRun
    {
        std::unique_ptr<CModesApp> pApp;
        std::shared_ptr<CParserComponent> pComponent;
        std::shared_ptr<CDocumentManager> pManager;
    };

    // A start of the program: the host, then the parser component with a document manager.
    SRun Start()
    {
        SRun run;
        run.pApp = std::make_unique<CModesApp>(m_program.W());
        EXPECT_TRUE(run.pApp->InitInstance());
        // The portable store of this installation (the host looks beside its own executable).
        if (auto* pStore = dynamic_cast<CQMRegistryManager*>(run.pApp->GetRegistryManager()))
            pStore->SetPortableStore(std::make_unique<QM::SDK::CPoVerManager>(m_program.W()));
        run.pComponent = std::make_shared<CParserComponent>();
        run.pManager = std::make_shared<CDocumentManager>();
        run.pComponent->SetSynxDocManager(run.pManager);
        run.pApp->AddComponent(run.pComponent);
        run.pComponent->InitComponent(run.pApp.get());
        return run;
    }

    // The value as the settings database holds it, read past the program.
    std::optional<std::wstring> InRegistry(const std::wstring& sName)
    {
        Win::CRegistry registry(Win::FromUtf8(RegistryFile()));
        Win::CRegKey key;
        if (!key.Open(registry, Win::HKEY_CURRENT_USER, L"Software\\QmStudio\\Quillmere\\SynxFiles"))
            return std::nullopt;
        return key.QueryString(sName);
    }

    // Opens, as the manager will, parser documents for files: (path, mode the factory gave).
    static void OpenAll(SRun& run, const std::vector<std::pair<std::wstring, std::wstring>>& aFiles)
    {
        for (const auto& [sPath, sMode] : aFiles)
        {
            QM::Testing::CNullDocument<> host(sPath);
            run.pManager->Open(&host, sPath, sMode);
        }
    }

    void LearnAndRestart(bool bPortable);
};

void SynxModes::LearnAndRestart(bool bPortable)
{
    {
        SRun run = Start();
        ASSERT_EQ(run.pApp->GetRegistryManager()->IsPortableMode(), bPortable);
        CParserModeResolver* pResolver = run.pComponent->GetParserModeResolver();
        EXPECT_TRUE(pResolver->GetAssociations().empty());
        OpenAll(run, {
                         {L"/site/views/page.tpl2", L"PHPSynxDocFactory"},
                         // Another letter case is another extension.
                         {L"/site/views/OLD.TPL2", L"HTMLSynxDocFactory"},
                         // The first mode learned stays.
                         {L"/site/views/other.tpl2", L"JSSynxDocFactory"},
                         // The file types decide for their own extensions, in any letters.
                         {L"/site/INDEX.PHP", L"HTMLSynxDocFactory"},
                         {L"/site/style.less", L"CSSSynxDocFactory"},
                         // No extension, or no mode: nothing to learn.
                         {L"/site/Makefile", L"PHPSynxDocFactory"},
                         {L"/site/notes.", L"PHPSynxDocFactory"},
                         {L"/site.d/README", L"XMLSynxDocFactory"},
                         {L"/site/data.inc", L""},
                         {L"/site/.htaccess", L"XMLSynxDocFactory"},
                     });
        const std::map<std::wstring, std::wstring> learned = {{L"tpl2", L"PHPSynxDocFactory"},
                                                              {L"TPL2", L"HTMLSynxDocFactory"},
                                                              {L"htaccess", L"XMLSynxDocFactory"}};
        EXPECT_EQ(pResolver->GetAssociations(), learned);
        EXPECT_EQ(pResolver->GetParserMode(L"/elsewhere/x.tpl2"), L"PHPSynxDocFactory");
        EXPECT_EQ(pResolver->GetParserMode(L"/elsewhere/X.TPL2"), L"HTMLSynxDocFactory");
        EXPECT_EQ(pResolver->GetParserMode(L"/elsewhere/x.Tpl2"), L"");

        // Written as learned, before any exit (in portable mode to the portable table, which
        // by default writes the registry as well).
        QM::SDK::IQMRegistryManager* pStore = run.pApp->GetRegistryManager();
        EXPECT_EQ(pStore->ReadString(L"SynxFiles", L"tpl2"), L"PHPSynxDocFactory");
        EXPECT_EQ(pStore->ReadString(L"SynxFiles", L"htaccess"), L"XMLSynxDocFactory");
        EXPECT_EQ(InRegistry(L"tpl2"), L"PHPSynxDocFactory");
    }
    // The next start of a portable installation finds them in its own file alone.
    if (bPortable)
    {
        Win::CRegistry registry(Win::FromUtf8(RegistryFile()));
        ASSERT_TRUE(registry.DeleteKey(Win::HKEY_CURRENT_USER, L"Software\\QmStudio\\Quillmere\\SynxFiles"));
    }
    SRun run = Start();
    CParserModeResolver* pResolver = run.pComponent->GetParserModeResolver();
    EXPECT_EQ(pResolver->GetParserMode(L"/next/run.tpl2"), L"PHPSynxDocFactory");
    EXPECT_EQ(pResolver->GetParserMode(L"/next/.htaccess"), L"XMLSynxDocFactory");
    EXPECT_EQ(pResolver->GetParserMode(L"/next/a.inc"), L"");
    // The settings take names without regard to case (and the portable table may be saved to
    // the registry as well): the spelling stored first keeps the place, and the other is learned
    // again when such a file comes, never read back with the first one's mode.
    EXPECT_EQ(pResolver->GetParserMode(L"/next/RUN.TPL2"), L"");
    if (!bPortable)
    {
        EXPECT_EQ(InRegistry(L"TPL2"), L"PHPSynxDocFactory");
    }
}

} // namespace

TEST_F(SynxModes, ALearnedModeIsStoredAtOnceAndAppliedAfterARestart)
{
    LearnAndRestart(false);
}

TEST_F(SynxModes, InPortableModeTheModesLiveInThePortableFile)
{
    MakePortable();
    LearnAndRestart(true);
    EXPECT_NE(Win::ReadWholeFile(m_program.W() + L"/Portable/Portable.qmv").find("SynxFiles@tpl2"),
              std::string::npos);
}

TEST_F(SynxModes, StoredValuesWithAnEmptySideAreSkipped)
{
    {
        SRun run = Start();
        QM::SDK::IQMRegistryManager* pStore = run.pApp->GetRegistryManager();
        pStore->WriteString(L"SynxFiles", L"tpl", L"PHPSynxDocFactory");
        pStore->WriteString(L"SynxFiles", L"blank", L"");
        pStore->WriteString(L"SynxFiles", L"", L"XMLSynxDocFactory");
    }
    SRun run = Start();
    const std::map<std::wstring, std::wstring> expected = {{L"tpl", L"PHPSynxDocFactory"}};
    EXPECT_EQ(run.pComponent->GetParserModeResolver()->GetAssociations(), expected);
}

namespace
{

// An entry as the menu keeps it.
struct SEntry
{
    std::wstring sCaption;
    QM::SDK::ICommand* pCommand = nullptr;
};

class CMenuItemRecorder : public QM::SDK::IMenuItem
{
public:
    ~CMenuItemRecorder() override
    {
        for (SEntry& entry : m_aEntries)
            if (entry.pCommand)
                entry.pCommand->Release();
    }
    void Release() override {}
    void AddCommand(QM::SDK::ICommand* pCmd, int nPosition, int) override
    {
        Insert(SEntry{pCmd->GetCaption(), pCmd}, nPosition);
    }
    boost::shared_ptr<QM::SDK::IMenuItem> AddSubMenu(QM::SDK::ICommand* pCaption, int nPosition) override
    {
        Insert(SEntry{pCaption->GetCaption(), nullptr}, nPosition);
        pCaption->Release();
        m_aSubMenus.push_back(boost::make_shared<CMenuItemRecorder>());
        return m_aSubMenus.back();
    }
    void AddSeparator(int nPosition) override { Insert(SEntry{L"-"}, nPosition); }
    void RemoveItem(const std::wstring&) override {}
    void RemoveAll() override {}
    int GetItemCount() override { return int(m_aEntries.size()); }

    std::vector<std::wstring> Captions() const
    {
        std::vector<std::wstring> a;
        for (const SEntry& entry : m_aEntries)
            a.push_back(entry.sCaption);
        return a;
    }

    std::vector<SEntry> m_aEntries;
    std::vector<boost::shared_ptr<CMenuItemRecorder>> m_aSubMenus;

private:
    void Insert(SEntry entry, int nPosition)
    {
        if (nPosition < 0 || nPosition > int(m_aEntries.size()))
            m_aEntries.push_back(entry);
        else
            m_aEntries.insert(m_aEntries.begin() + nPosition, entry);
    }
};

int CheckOf(QM::SDK::ICommand* pCommand)
{
    Win::CCmdUI ui;
    pCommand->UpdateUI(&ui);
    EXPECT_TRUE(ui.m_bEnabled);
    return ui.m_bCheckChanged ? ui.m_nCheck : -1;
}

} // namespace

TEST_F(SynxModes, TheMenuListsNoneAndEveryFactoryAndChecksTheActiveDocumentsMode)
{
    SRun run = Start();
    run.pManager->m_aFactories.push_back(std::make_shared<CNamedFactory>(L"TwigDocs"));
    auto pView = boost::make_shared<CMenuItemRecorder>();
    pView->AddSubMenu(new QM::SDK::CEmptyCmd(L"&Windows"), -1);
    FillParsingModeMenu(pView, run.pApp.get());

    ASSERT_EQ(pView->Captions(), (std::vector<std::wstring>{L"Parsing Mode", L"&Windows"}));
    CMenuItemRecorder& modes = *pView->m_aSubMenus.back();
    EXPECT_EQ(modes.Captions(), (std::vector<std::wstring>{L"None", L"SCSS", L"LESS", L"PHP", L"JS", L"CSS",
                                                           L"HTML", L"XML", L"TwigDocs"}));
    for (const SEntry& entry : modes.m_aEntries)
    {
        EXPECT_EQ(entry.pCommand->GetCommandName(), L"CChangeHighlightCmd");
        EXPECT_EQ(entry.pCommand->GetCategory(), L"Parsing Mode");
        EXPECT_TRUE(entry.pCommand->GetDefaultHotKeys().empty());
        EXPECT_EQ(entry.pCommand->GetImageResourceId(), nullptr);
    }
    auto modeOf = [&](std::size_t n)
    { return static_cast<CChangeHighlightCmd*>(modes.m_aEntries[n].pCommand); };
    EXPECT_EQ(modeOf(3)->GetMode(), L"PHPSynxDocFactory");
    EXPECT_EQ(modeOf(8)->GetMode(), L"TwigDocs");

    // No active document: the entries are left as they are.
    EXPECT_EQ(CheckOf(modeOf(0)), -1);
    // A document without a parser document is in mode "None".
    CTextDocument document(L"/site/page.tpl3", L"<?php echo 1;");
    CTextView view(document);
    run.pApp->m_pActiveView = &view;
    EXPECT_EQ(CheckOf(modeOf(0)), 1);
    EXPECT_EQ(CheckOf(modeOf(3)), 0);
    run.pManager->Open(&document, L"/site/page.tpl3", L"PHPSynxDocFactory");
    EXPECT_EQ(CheckOf(modeOf(0)), 0);
    EXPECT_EQ(CheckOf(modeOf(3)), 1);
    EXPECT_EQ(CheckOf(modeOf(6)), 0);
}

TEST_F(SynxModes, ChoosingAModeRebuildsTheParserDocumentAndTeachesTheExtension)
{
    SRun run = Start();
    CTextDocument document(L"/site/page.tpl3", L"<?php\necho 1;");
    CTextView view(document);
    run.pApp->m_pActiveView = &view;
    // Some colouring and a highlighted pair from before.
    QM::Editor::CDocBufferNew& buffer = document.Buffer();
    buffer.SetFontColor(0, 0, 5, 0, 0, 0x123456, 0x0000FF);

    CChangeHighlightCmd php(L"PHP", L"PHPSynxDocFactory", run.pApp.get());
    php.Execute(0);
    std::shared_ptr<ISynxDocument> pFirst = run.pManager->GetDocument(&document);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetFactoryName(), L"PHPSynxDocFactory");
    EXPECT_EQ(static_cast<CSynxDocument&>(*pFirst).m_aParses, std::vector<bool>{true});
    EXPECT_EQ(view.m_viewEdit.m_pairs.m_nCleared, 1);
    EXPECT_EQ(view.m_nFrameActivated, 1);
    // The old colours are gone from the whole text.
    for (auto it = buffer.Begin(); it != buffer.End(); ++it)
    {
        if ((*it).ch == L'\n')
            continue; // line ends carry no colour
        EXPECT_EQ((*it).nFlags, 2);
        EXPECT_EQ((*it).crBack, 0xFFFFFFu);
        EXPECT_EQ((*it).crText, 0u);
    }
    CParserModeResolver* pResolver = run.pComponent->GetParserModeResolver();
    EXPECT_EQ(pResolver->GetParserMode(L"/other/file.tpl3"), L"PHPSynxDocFactory");
    EXPECT_EQ(run.pApp->GetRegistryManager()->ReadString(L"SynxFiles", L"tpl3"), L"PHPSynxDocFactory");

    // Another mode changes the document, not what was learned.
    CChangeHighlightCmd html(L"HTML", L"HTMLSynxDocFactory", run.pApp.get());
    html.Execute(0);
    EXPECT_EQ(run.pManager->GetDocument(&document)->GetFactoryName(), L"HTMLSynxDocFactory");
    EXPECT_EQ(pResolver->GetParserMode(L"/other/file.tpl3"), L"PHPSynxDocFactory");

    // "None" drops the parser document.
    CChangeHighlightCmd none(L"None", L"None", run.pApp.get());
    none.Execute(0);
    EXPECT_EQ(run.pManager->GetDocument(&document), nullptr);
    Win::CCmdUI ui;
    none.UpdateUI(&ui);
    EXPECT_EQ(ui.m_nCheck, 1);

    // A known extension switched to another mode learns nothing.
    CTextDocument known(L"/site/index.php", L"<p>");
    CTextView knownView(known);
    run.pApp->m_pActiveView = &knownView;
    html.Execute(0);
    EXPECT_EQ(run.pManager->GetDocument(&known)->GetFactoryName(), L"HTMLSynxDocFactory");
    EXPECT_EQ(pResolver->GetParserMode(L"/site/index.php"), L"");

    // Without an active text document nothing happens.
    run.pApp->m_pActiveView = nullptr;
    EXPECT_NO_THROW(php.Execute(0));
}

TEST(ParsingModeCaption, IsTheNameUpToTheFactorySuffix)
{
    const std::pair<const wchar_t*, const wchar_t*> aCases[] = {
        {L"PHPSynxDocFactory", L"PHP"}, {L"TwigSynxDocFactory", L"Twig"},          {L"TwigDocs", L"TwigDocs"},
        {L"SynxDocFactory", L""},       {L"ASynxDocFactoryBSynxDocFactory", L"A"},
    };
    for (const auto& [pszName, pszCaption] : aCases)
        EXPECT_EQ(ParsingModeCaption(pszName), pszCaption);
}
