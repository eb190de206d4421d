// The host with the real parser library: Synx.so is loaded from the program
// folder, kept as "IParserComponent" and initialised; its regions become colour
// preferences that survive a restart and flow back into the regions on save.

#include "Quillmere/tests/HeadlessApp.h"

#include "Lib/testing/NullDocument.h"
#include "Lib/testing/TempFolder.h"

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IFileType.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/SynxBase/DefRegions.h"

#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Image.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>

namespace
{

using QM::SDK::SPrefColor;
using QM::SyntaxParser::IParserComponent;
using Win::RGB;
using STempFolder = QM::Testing::CTempFolder;

// The host over a program folder holding only the parser library; no windows.
class CSynxApp : public HostTest::CHeadlessApp
{
public:
    using CHeadlessApp::CHeadlessApp;

    std::shared_ptr<IParserComponent> Parser()
    {
        return std::dynamic_pointer_cast<IParserComponent>(GetComponent(L"IParserComponent"));
    }
};

class SynxHost : public ::testing::Test
{
protected:
    STempFolder m_data;
    STempFolder m_program;

    void SetUp() override
    {
        HostTest::UseDataFolder(m_data.Path());
        Win::WriteFileAtomic(m_program.W() + L"/Synx.so", Win::ReadWholeFile(Win::FromUtf8(QM_SYNX_PATH)));
    }

    std::unique_ptr<CSynxApp> Start()
    {
        auto pApp = std::make_unique<CSynxApp>(m_program.W());
        EXPECT_TRUE(pApp->InitInstance());
        return pApp;
    }
};

SPrefColor Text(Win::COLORREF cr)
{
    return SPrefColor{QM::SDK::PrefColorBackTransparent, RGB(255, 255, 255), cr};
}

} // namespace

TEST_F(SynxHost, LoadsTheParserComponentAndRegistersTheRegionColours)
{
    auto pApp = Start();
    auto pParser = pApp->Parser();
    ASSERT_NE(pParser, nullptr);
    EXPECT_EQ(pParser->GetComponentName(), L"IParserComponent");
    QM::SyntaxParser::CDefRegions* pRegions = pParser->GetDefRegions();
    ASSERT_NE(pRegions, nullptr);
    EXPECT_EQ(pRegions->GetRegions().size(), 161u);
    EXPECT_NE(pParser->GetACItemFactory(), nullptr);
    EXPECT_NE(pParser->GetBaseParserConstructor(), nullptr);

    QM::SDK::IASManager* pPrefs = pApp->GetASManager();
    struct SCase
    {
        const wchar_t* szVariable;
        SPrefColor color;
    };
    const SCase aCases[] = {
        {L"XML:XML Doctype", Text(RGB(0, 0, 136))},
        {L"XML:Pair Highlight", SPrefColor{1, RGB(210, 210, 0), RGB(0, 0, 0)}},
        {L"PHP:Php String", Text(RGB(0, 136, 0))},
        {L"Java Script:JS Base", Text(RGB(0, 0, 0))},
        {L"CSS:CSS Media Faeature", Text(RGB(0, 0, 128))},
        {L"Editor:Invalid code", SPrefColor{2, RGB(164, 160, 160), RGB(255, 0, 0)}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.szVariable));
        QM::SDK::IPreferenceVariable* pVar = pPrefs->GetVariable(c.szVariable);
        ASSERT_NE(pVar, nullptr);
        EXPECT_EQ(pVar->GetColor(), c.color);
        EXPECT_EQ(pVar->GetUserData(), 3);
    }
    // No page for a region outside the four languages.
    EXPECT_EQ(pPrefs->GetVariable(L"PHP:Global Block"), nullptr);

    // Built in other colours, these regions show their variables' colours once initialised.
    EXPECT_EQ(pRegions->m_pJs->m_pBase->m_a[10]->GetColor(), Text(RGB(0, 0, 0)));
    EXPECT_EQ(pRegions->m_pJs->m_pBase->m_a[13]->GetColor(), Text(RGB(0, 136, 0)));
    EXPECT_EQ(pRegions->m_pXml->m_pDoctype->m_pEnd->GetColor(), Text(RGB(0, 0, 136)));
    EXPECT_EQ(pRegions->m_pText->m_pText2->GetColor(), Text(RGB(0, 0, 0)));
    EXPECT_EQ(pRegions->m_pPhp->m_pGlobal->m_pBlock->GetColor(), Text(RGB(136, 0, 0)));

    // The region images: the unlisted global block has one too; most regions have none.
    EXPECT_TRUE(Win::IsIcon(pRegions->m_pPhp->m_pGlobal->m_pBlock->GetIcon()));
    EXPECT_TRUE(Win::IsIcon(pRegions->m_pCss->m_pScss->m_pMixin->GetIcon()));
    EXPECT_EQ(pRegions->m_pPhp->m_pBase->m_pBase->GetIcon(), nullptr);
    for (QM::SDK::IFileType* pType : pApp->GetDocManager()->GetFileTypes())
        EXPECT_TRUE(Win::IsIcon(pType->GetIcon())) << Win::ToUtf8(pType->GetName());
}

TEST_F(SynxHost, SavedColoursRecolourSharedRegionsOnceAndSurviveARestart)
{
    const SPrefColor red = Text(RGB(200, 0, 0));
    {
        auto pApp = Start();
        auto pParser = pApp->Parser();
        ASSERT_NE(pParser, nullptr);
        int nFired = 0;
        pParser->sigColorsChanged.connect([&] { ++nFired; });
        // "PHP:Php String" and "PHP:PHP String" are one variable (names ignore case).
        QM::SDK::IASManager* pPrefs = pApp->GetASManager();
        pPrefs->GetVariable(L"PHP:PHP String")->SetColor(red, false, true);
        pPrefs->GetVariable(L"Editor:Invalid code")->SetColor(red, false, true);
        pPrefs->ApplyAll();
        EXPECT_EQ(nFired, 1);
        const QM::SyntaxParser::SPhpBaseSet& base = *pParser->GetDefRegions()->m_pPhp->m_pBase;
        for (QM::SyntaxParser::ISynRegion* p :
             {base.m_pStringBegin, base.m_pString, base.m_pStringEnd, base.m_pStream})
            EXPECT_EQ(p->GetColor(), red) << Win::ToUtf8(p->GetKey());
        EXPECT_EQ(base.m_pBase->GetColor(), Text(RGB(0, 0, 0)));
        // Nothing connected: the navigation signals answer 0.
        EXPECT_EQ(pParser->sigGoToDefinition(L"x"), 0);
        EXPECT_EQ(pParser->sigGoToCorrespondingFile(), 0);
        EXPECT_EQ(pParser->sigIsInContext(L"PHP", QM::Base::CTextPoint{}), 0);
        pApp->ExitInstance();
    }
    auto pApp = Start();
    auto pParser = pApp->Parser();
    ASSERT_NE(pParser, nullptr);
    // A stored colour keeps flags and text colour; a transparent background is stored as such.
    const auto stored = [](const SPrefColor& c) { return std::make_pair(c.m_dwFlags, c.m_crFore); };
    EXPECT_EQ(stored(pParser->GetDefRegions()->m_pPhp->m_pBase->m_pString->GetColor()), stored(red));
    QM::SDK::IPreferenceVariable* pInvalid = pApp->GetASManager()->GetVariable(L"Editor:Invalid code");
    EXPECT_EQ(stored(pInvalid->GetColor()), stored(red));
    EXPECT_EQ(pInvalid->GetColor(false, true), (SPrefColor{2, RGB(164, 160, 160), RGB(255, 0, 0)}));
}

TEST_F(SynxHost, RegistersTheNineFileTypesAndUnknownFilesFallBackToText)
{
    auto pApp = Start();
    QM::SDK::IDocManager* pDocs = pApp->GetDocManager();
    ASSERT_NE(pDocs, nullptr);
    std::vector<std::wstring> aNames;
    for (QM::SDK::IFileType* p : pDocs->GetFileTypes())
        aNames.push_back(p->GetName());
    EXPECT_EQ(aNames, (std::vector<std::wstring>{L"xml", L"xsl", L"HTML", L"PHP", L"JS", L"CSS", L"SCSS",
                                                 L"LESS", L"Text"}));
    const std::wstring sFilter = pDocs->GetFileFilter();
    EXPECT_EQ(
        sFilter.rfind(L"All Files (*.*)|*.*|xml File (*.xml;*.xsl)|*.xml;*.xsl|xsl File (*.xsl)|*.xsl|", 0),
        0u);
    EXPECT_NE(sFilter.find(L"|LESS File (*.less)|*.less|Text File (*.txt;*.ini;*.info)|"),
              std::wstring::npos);

    // A type a plug-in registers later does not take the files nobody recognises.
    QM::SDK::IFileType* pPluginType = pDocs->GetFileTypes()[4]->Clone(nullptr);
    pDocs->AddFileType(pPluginType);
    QM::Testing::CNullDocument<> document(L"/srv/www/notes.unknown");
    QM::SDK::IFileType* pChosen = pDocs->AttachFileType(&document);
    ASSERT_NE(pChosen, nullptr);
    EXPECT_EQ(pChosen->GetName(), L"Text");
    pChosen->Release();
    QM::Testing::CNullDocument<> php(L"/srv/www/INDEX.PHP");
    pChosen = pDocs->AttachFileType(&php);
    EXPECT_EQ(pChosen->GetName(), L"PHP");
    pChosen->Release();
}
