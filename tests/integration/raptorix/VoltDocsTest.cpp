// Volt documents in the running program: which files get Volt, what the factory makes when it is
// asked, the Volt colours as the preferences set them in an open document and on the colours
// page, and the frame's style binder on regions of its own.

#include "tests/integration/raptorix/VoltDocsFixture.h"

#include "Lib/pluginkit/template/GuestDocFactory.h"
#include "Lib/pluginkit/template/GuestStatesSystem.h"

using namespace VoltTest;

namespace
{

class VoltDocs : public VoltDocFixture
{
};

TEST_F(VoltDocs, AVoltPathGetsVoltInsideTheHtmlDocumentOthersStayHtml)
{
    ASSERT_NE(Raptorix(), nullptr) << "Raptorix.so from the program's Plugins/";
    const SVoltRegions& r = Raptorix()->GetVoltRegions().m_regions;
    const std::string sText = "<p class=\"a\">{{ name|upper }}</p>\n";
    struct SCase
    {
        std::wstring sName;
        bool bVolt;
    };
    // The test is the path's, exact in letter case, anywhere in it ("volt" is among the HTML
    // type's extensions in any case).
    const SCase aCases[] = {{L"index.volt", true}, {L"index.html", false}, {L"index.VOLT", false},
                            {L"layout.volt.html", true}};
    std::map<bool, std::vector<SCell>> tagCells;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.sName));
        CQuillmereDoc* pHost = OpenVolt(c.sName, sText);
        ASSERT_NE(pHost, nullptr);
        auto pDoc = SynxOf(pHost);
        ASSERT_NE(pDoc, nullptr);
        EXPECT_EQ(pDoc->GetFactoryName(), c.bVolt ? L"Volt" : L"HTMLSynxDocFactory");
        const std::vector<std::wstring> aLanguages = pDoc->GetStructuresKeeper()->GetLanguages();
        EXPECT_EQ(std::count(aLanguages.begin(), aLanguages.end(), L"Volt"), c.bVolt ? 1 : 0);
        EXPECT_EQ(pDoc->GetComponents(L"CVoltCodeValidator").size(), c.bVolt ? 1u : 0u);
        EXPECT_EQ(pDoc->GetComponents(L"CVoltSemanticParser").size(), c.bVolt ? 1u : 0u);
        // The opener in the Volt colours; the tag before it in HTML's, alike in both documents.
        const auto aCells = Cells(pHost);
        const SCell start = Painted(r.m_pStart->GetColor());
        EXPECT_EQ(aCells[0][13] == start && aCells[0][14] == start, c.bVolt);
        EXPECT_EQ(aCells[0][17].crText == r.m_pVariable->GetColor().m_crFore, c.bVolt);
        const std::vector<SCell> aTag(aCells[0].begin(), aCells[0].begin() + 13);
        if (!tagCells.count(c.bVolt))
            tagCells[c.bVolt] = aTag;
        EXPECT_EQ(tagCells[c.bVolt], aTag);
        DocTest::CloseAllDocuments();
    }
    // A file of no type the parser knows gets no parser document, Volt in its name or not.
    Win::WriteFileAtomic(File(L"layout.volt.bak"), sText);
    QM::SDK::IDocument* pBak = DocTest::Manager().OpenDocument(File(L"layout.volt.bak"), nullptr, true);
    ASSERT_NE(pBak, nullptr);
    EXPECT_THROW(SynxOf(pBak), QM::Base::CException);
    EXPECT_EQ(tagCells[true], tagCells[false]) << "the markup around the Volt is HTML's";
}

TEST_F(VoltDocs, TheFactoryTakesADocumentOnlyWhenForcedAndMakesOnlyVoltLanguageDocuments)
{
    ASSERT_NE(Raptorix(), nullptr);
    std::shared_ptr<ISynxDocumentFactory> pFactory = Parser().GetSynxDocManager()->FindFactory(L"Volt");
    ASSERT_NE(pFactory, nullptr);
    EXPECT_EQ(pFactory->GetFactoryName(), L"Volt");
    CQuillmereDoc* pHost = Open(L"plain.txt", "{{ a(b) }}\n");
    ASSERT_NE(pHost, nullptr);

    auto pUnforced = std::make_shared<CSynxDocument>(&DocTest::Host());
    EXPECT_FALSE(pFactory->SetupDocument(pUnforced, pHost, false));
    EXPECT_TRUE(pUnforced->GetComponents(L"IParser").empty());
    EXPECT_TRUE(pUnforced->GetStructuresKeeper()->GetLanguages().empty());
    EXPECT_EQ(pUnforced->GetFactoryName(), L"");

    // Forced: the HTML document with Volt in it, whatever the file is called.
    auto pForced = std::make_shared<CSynxDocument>(&DocTest::Host());
    EXPECT_TRUE(pFactory->SetupDocument(pForced, pHost, true));
    EXPECT_EQ(pForced->GetFactoryName(), L"Volt");
    EXPECT_EQ(pForced->GetComponents(L"IParser").size(), 1u);
    EXPECT_EQ(pForced->GetComponents(L"IHighlightManager").size(), 1u);
    EXPECT_EQ(pForced->GetComponents(L"CVoltCodeValidator").size(), 1u);
    EXPECT_EQ(pForced->GetComponents(L"CVoltSemanticParser").size(), 1u);
    const std::vector<std::wstring> aLanguages = pForced->GetStructuresKeeper()->GetLanguages();
    EXPECT_NE(std::find(aLanguages.begin(), aLanguages.end(), L"Volt"), aLanguages.end());

    std::shared_ptr<IReader> pReader = Parser().GetBaseParserConstructor()->CreateReader(pHost);
    auto pLower = std::make_shared<CSynxDocument>(&DocTest::Host());
    EXPECT_FALSE(pFactory->SetupLanguageDocument(pLower, pReader, L"volt"));
    EXPECT_TRUE(pLower->GetComponents(L"IReader").empty());
    auto pVolt = std::make_shared<CSynxDocument>(&DocTest::Host());
    ASSERT_TRUE(pFactory->SetupLanguageDocument(pVolt, pReader, L"Volt"));
    ASSERT_EQ(pVolt->GetComponents(L"IReader").size(), 1u);
    ASSERT_EQ(pVolt->GetComponents(L"IParser").size(), 1u);
    EXPECT_EQ(pVolt->GetFactoryName(), L"Volt");
    // The text is lexed as a Volt document lexes it: Volt inside the markup.
    struct SKinds : IStateRegionHandler
    {
        std::vector<ISynRegion*> aSeen;
        bool OnParseBegin(const SChangedRange&, std::shared_ptr<IReader>) override { return true; }
        void OnParseEnd() override {}
        void OnParseDone() override {}
        bool OnRegion(const SStateRegion& region) override
        {
            aSeen.push_back(region.m_pRegion);
            return false;
        }
        std::wstring GetHandlerName() override { return L"kinds"; }
    } kinds;
    auto pParser = std::dynamic_pointer_cast<IParser>(pVolt->GetComponents(L"IParser").front());
    pParser->AddLiveConsumer(&kinds);
    pParser->Parse(true);
    pParser->RemoveLiveConsumer(&kinds);
    const SVoltRegions& r = Raptorix()->GetVoltRegions().m_regions;
    EXPECT_NE(std::find(kinds.aSeen.begin(), kinds.aSeen.end(), r.m_pStart), kinds.aSeen.end());
    EXPECT_NE(std::find(kinds.aSeen.begin(), kinds.aSeen.end(), r.m_pOpenBracket), kinds.aSeen.end());
}

// A language that cannot be embedded (its states system fails to build) leaves the page as the
// HTML factory made it: it opens, is parsed and keeps HTML's mode.
TEST_F(VoltDocs, AFailureToEmbedTheLanguageLeavesThePlainHtmlDocument)
{
    class CFailingFactory : public QM::PluginKit::CGuestDocFactory
    {
    public:
        CFailingFactory() : CGuestDocFactory(&DocTest::Host(), L"Failing", L"Failing") {}

    protected:
        std::unique_ptr<QM::PluginKit::CGuestStatesSystem> CreateStatesSystem() override
        {
            throw QM::Base::CCriticalError(L"no states", __LINE__, __FILE__);
        }
        bool IsGuestHost(QM::SDK::IDocument*) override { return true; }
        void AddGuestComponents(const std::shared_ptr<ISynxDocument>&) override { ADD_FAILURE(); }
    } failing;
    CQuillmereDoc* pHost = OpenVolt(L"plain.html", "<p>{{ a }}</p>\n");
    ASSERT_NE(pHost, nullptr);
    auto pDoc = SynxOf(pHost);
    const std::size_t nParts = pDoc->GetComponents(L"CColorizer").size();
    EXPECT_FALSE(failing.EmbedGuest(pDoc));
    EXPECT_EQ(pDoc->GetFactoryName(), L"HTMLSynxDocFactory");
    EXPECT_EQ(pDoc->GetComponents(L"CColorizer").size(), nParts);
    pDoc->Parse(true);
    EXPECT_EQ(pDoc->GetFactoryName(), L"HTMLSynxDocFactory");
}

// ---- colours ------------------------------------------------------------------------------------

TEST_F(VoltDocs, VoltBaseRestylesItsThreeRegionsInAnOpenDocumentAtItsNextColouring)
{
    ASSERT_NE(Raptorix(), nullptr);
    const SVoltRegions& r = Raptorix()->GetVoltRegions().m_regions;
    const QM::SDK::SPrefColor before = Prefs().GetVariable(L"Volt:Volt Base")->GetColor();
    CQuillmereDoc* pHost = OpenVolt(L"base.volt", "<b>{{ f(a.b)  }}</b>\n");
    ASSERT_NE(pHost, nullptr);
    QWidget* pWidget = pHost->GetActiveView()->GetViewEdit()->GetWnd()->GetCWnd()->GetWidget();
    ASSERT_NE(pWidget, nullptr);
    const Win::COLORREF crGreen = 0x00A000; // 0x00BBGGRR
    // Glyphs are drawn smoothed: a pixel counts as green when green clearly outweighs the rest.
    const auto GreenPixels = [&]
    {
        const QImage image = pWidget->grab().toImage();
        int nCount = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
            {
                const QColor c = image.pixelColor(x, y);
                nCount += c.green() > 0x60 && c.green() > c.red() + 0x40 && c.green() > c.blue() + 0x40;
            }
        return nCount;
    };
    EXPECT_EQ(GreenPixels(), 0);

    QM::SDK::SPrefColor color = before;
    color.m_crFore = crGreen;
    ApplyColor(L"Volt:Volt Base", color);
    // One variable for the three regions of that name.
    for (const ISynRegion* pRegion : {r.m_pBase, r.m_pOpenBracket, r.m_pCloseBracket})
        EXPECT_EQ(const_cast<ISynRegion*>(pRegion)->GetColor().m_crFore, crGreen);
    EXPECT_NE(r.m_pVariable->GetColor().m_crFore, crGreen);
    EXPECT_TRUE(DocTest::PumpUntil(
        [&]
        {
            const auto aCells = Cells(pHost);
            // "(" at 7, "." at 9, ")" at 11.
            return aCells[0][7].crText == crGreen && aCells[0][9].crText == crGreen && aCells[0][11].crText == crGreen;
        }))
        << "the open document took the new colour";
    EXPECT_NE(Cells(pHost)[0][8].crText, crGreen) << "a name keeps its own";
    EXPECT_TRUE(DocTest::PumpUntil([&] { return GreenPixels() > 0; })) << "the view shows it";
    ApplyColor(L"Volt:Volt Base", before);
}

TEST_F(VoltDocs, TheColoursPageListsElevenVoltStylesAndShowsTheProfilesSample)
{
    ASSERT_NE(Raptorix(), nullptr);
    auto* pSettings = dynamic_cast<QM::SDK::CColorSettings*>(Prefs().GetColorSettings());
    ASSERT_NE(pSettings, nullptr);
    const QM::SDK::SColorGroup* pVolt = nullptr;
    for (const QM::SDK::SColorGroup& group : pSettings->GetPage()->GetGroups())
        if (group.m_sName == L"Volt")
            pVolt = &group;
    ASSERT_NE(pVolt, nullptr);
    EXPECT_EQ(pVolt->m_sCaption, L"Volt");
    std::vector<std::wstring> aNames;
    for (QM::SDK::IPreferenceVariable* pVar : pVolt->m_aVariables)
        aNames.push_back(pVar->GetName());
    EXPECT_EQ(aNames, (std::vector<std::wstring>{L"Volt:Volt Base", L"Volt:Volt KeyWord", L"Volt:Volt Variable",
                                                 L"Volt:Volt Function", L"Volt:Volt Number", L"Volt:Volt Filter",
                                                 L"Volt:Volt Start", L"Volt:Volt End", L"Volt:Volt String",
                                                 L"Volt:Volt Comment", L"Volt:Area"}));
    // The bindings: a colour and a font variable for each of the 17 regions.
    EXPECT_EQ(Raptorix()->GetVoltStyles().GetColorBindings().size(), 17u);
    EXPECT_EQ(Raptorix()->GetVoltStyles().GetFontBindings().size(), 17u);
    EXPECT_EQ(Prefs().GetVariable(L"Volt:Volt Base_fnt"), Raptorix()->GetVoltStyles().GetFontBindings()[0].second);

    // The preview of the group shows the profile's texts: "$$$" a line break, "===" a blank.
    QM::SDK::CColorPreview& preview = pSettings->GetPage()->GetPreview();
    preview.SetGroup(L"Volt");
    const std::vector<QM::SDK::SPreviewChar>* pChars = preview.GetCharacters();
    ASSERT_NE(pChars, nullptr);
    std::wstring sShown;
    for (const QM::SDK::SPreviewChar& ch : *pChars)
        sShown += ch.m_ch;
    ASSERT_FALSE(pChars->empty());
    EXPECT_EQ(pChars->front().m_pVariable, Prefs().GetVariable(L"Volt:Volt Comment"));
    EXPECT_NE(sShown.find(L"{% for product in products|sort %}"), std::wstring::npos) << Win::ToUtf8(sShown);
    EXPECT_NE(sShown.find(L"\n <li>{{ product.name|e ~ ' - ' ~ number_format(product.price, 2) }}</li>\n"),
              std::wstring::npos)
        << Win::ToUtf8(sShown);
}

// The frame's binder on regions of its own: names shared by slots share a variable, a stored
// font holds over the default, nothing bound changes nothing.
TEST_F(VoltDocs, TheStyleBinderSharesAVariablePerNameAndKeepsAStoredFont)
{
    using QM::PluginKit::SGuestRegionDesc;
    QM::PluginKit::CGuestRegionSet regions({{L"Fixture:Fixture Base", 2, 0xFFFFFF, 0x000001},
                                            {L"Fixture:Fixture Word", 2, 0xFFFFFF, 0x000002},
                                            {L"Fixture:Fixture Base", 2, 0xFFFFFF, 0x000003}});
    // A font the user set in an earlier run, read from the store as the manager reads it.
    QM::SDK::IPreferenceVariable* pStored = Prefs().RegisterVariable(L"Fixture:Fixture Word_fnt");
    pStored->SetInt(4);
    pStored->FromRegString(pStored->ToRegString(), false);

    QM::PluginKit::CGuestStyleBinder none;
    none.Bind(&DocTest::Host(), {}, L"Fixture", L"Fixture", L"/nonexistent/cp_fixture.xml");
    EXPECT_TRUE(none.GetColorBindings().empty());
    none.Apply();
    EXPECT_EQ(regions.At(2)->GetColor().m_crFore, 0x000003u);

    QM::PluginKit::CGuestStyleBinder binder;
    binder.Bind(&DocTest::Host(), regions.GetAll(), L"Fixture", L"Fixture", L"/nonexistent/cp_fixture.xml");
    ASSERT_EQ(binder.GetColorBindings().size(), 3u);
    EXPECT_EQ(binder.GetColorBindings()[0].second, binder.GetColorBindings()[2].second);
    EXPECT_NE(binder.GetColorBindings()[0].second, binder.GetColorBindings()[1].second);
    // The first region of a name made the variable: the third takes its colour.
    EXPECT_EQ(regions.At(2)->GetColor().m_crFore, 0x000001u);
    QM::SDK::IPreferenceVariable* pWordFont = Prefs().GetVariable(L"Fixture:Fixture Word_fnt");
    ASSERT_NE(pWordFont, nullptr);
    EXPECT_EQ(pWordFont->GetInt(), 4);
    EXPECT_EQ(pWordFont->GetInt(false, true), 0);
    EXPECT_EQ(regions.At(1)->GetFontStyle(), 4);
    EXPECT_EQ(regions.At(0)->GetFontStyle(), 0);
}

} // namespace
