// YAML documents of the Strata plug-in in the running program: Strata.so as the program loads it
// from Plugins/, the real parser component, document manager and preferences. Which files its
// factory equips and with what, the colours their buffers show, and the "Yaml" colour group with
// its sample.
#include "Interface/Base/Exception.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Strata/Components/StrataComponent.h"
#include "Plugins/Strata/Yaml/YamlFileType.h"
#include "Synx/Parser/ParserBase.h"
#include "Synx/Parser/tests/ParserKit.h"
#include "tools/lexdump_yaml/YamlParser.h"
#include "Quillmere/ColorSchemes/ColorSettings.h"
#include "Quillmere/ColorSchemes/ColorTab.h"
#include "Quillmere/Preferences/ASManager.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Quillmere/tests/RunningHost.h"
#include "Synx/Components/SynxDocument/SynxDocument.h"
#include "tests/integration/mysql/SqlFiles.h"
#include "Win/CodePage.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

QM_RUNNING_HOST("qm_yamldoc_host");

namespace YamlDocTest
{

using QM::Testing::Pump;
using QM::Testing::PumpUntil;
using VS = std::vector<std::wstring>;

constexpr Win::COLORREF kBlue = Win::RGB(0, 0, 255), kDarkRed = Win::RGB(136, 0, 0),
                        kGrey = Win::RGB(127, 127, 127), kBlack = Win::RGB(0, 0, 0);

CStrataComponent* Plugin()
{
    return dynamic_cast<CStrataComponent*>(Host().Get().GetPlugin(L"Strata Plugin"));
}

QM::SyntaxParser::ISynxDocumentManager& ParserDocuments()
{
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        Host().Get().GetComponent(L"IParserComponent"));
    return *pParser->GetSynxDocManager();
}

QM::SDK::IASManager& Prefs()
{
    return *Host().Get().GetASManager();
}

std::shared_ptr<QM::SyntaxParser::ISynxDocument> SynxOf(QM::SDK::IDocument* pDocument)
{
    return SqlFiles::SynxOf(Host().Get(), pDocument);
}

VS ComponentNames(QM::SyntaxParser::ISynxDocument& document)
{
    VS a;
    for (const auto& p : dynamic_cast<QM::SyntaxParser::CSynxDocument&>(document).GetAllComponents())
        a.push_back(p->GetComponentName());
    return a;
}

std::wstring FactoryOf(QM::SDK::IDocument* pDocument)
{
    auto pSynx = pDocument ? SynxOf(pDocument) : nullptr;
    return pSynx ? pSynx->GetFactoryName() : L"(none)";
}

// The text colour of every character of line y, as the colorizer left it.
std::vector<Win::COLORREF> LineColours(QM::SDK::IDocument* pDocument, int y)
{
    auto* pDoc = dynamic_cast<CQuillmereDoc*>(pDocument);
    std::vector<Win::COLORREF> aColours;
    if (!pDoc)
        return aColours;
    QM::Editor::IDocBuffer* pBuffer = pDoc->GetController()->GetDocBuffer();
    QM::Editor::CTextIterator it = pBuffer->Begin();
    if (y >= pBuffer->GetLinesCount())
        return aColours;
    for (int x = 0; x < it.GetLineLength(y); ++x)
    {
        it.SetPos(x, y);
        aColours.push_back((*it).crText);
    }
    return aColours;
}

// The colour of each character of the line, one letter per character: K key blue, S sequence
// dark red, C comment grey, B base black, ? anything else.
std::string Letters(QM::SDK::IDocument* pDocument, int y)
{
    std::string s;
    for (Win::COLORREF cr : LineColours(pDocument, y))
        s += cr == kBlue ? 'K' : cr == kDarkRed ? 'S' : cr == kGrey ? 'C' : cr == kBlack ? 'B' : '?';
    return s;
}

// What the factory puts into a YAML document, in its order: the library's common parts, then the
// reader, the parser and the colorizer.
const VS kFactoryParts{L"IACManager", L"ICommentManager", L"IFunctionHelpTTManager", L"ISemanticAFManager",
                       L"IHighlightManager", L"IReader", L"IParser", L"CColorizer"};

class YamlDocuments : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Host().Get();
        ASSERT_NE(Plugin(), nullptr) << "Strata.so did not load";
    }
    void TearDown() override
    {
        Host().Get().GetDocManager()->CloseAll()->Close();
        Pump(5);
    }
    QM::SDK::IDocument* Open(const std::wstring& sName, const std::string& bytes)
    {
        return SqlFiles::Open(Host().Get(), m_folder.W(), sName, bytes);
    }
    void ExpectYamlParts(QM::SDK::IDocument* pDocument, const std::wstring& sName)
    {
        auto pSynx = pDocument ? SynxOf(pDocument) : nullptr;
        ASSERT_NE(pSynx, nullptr) << Win::ToUtf8(sName);
        EXPECT_EQ(pSynx->GetFactoryName(), L"YAML") << Win::ToUtf8(sName);
        const VS aNames = ComponentNames(*pSynx);
        ASSERT_GE(aNames.size(), kFactoryParts.size()) << Win::ToUtf8(sName);
        EXPECT_EQ(VS(aNames.begin(), aNames.begin() + std::ptrdiff_t(kFactoryParts.size())), kFactoryParts)
            << Win::ToUtf8(sName);
    }

    QM::Testing::CTempFolder m_folder{"qm_yamldoc"};
};

const char kSettings[] = "# The shop\n"
                         "all:\n"
                         "  languages:\n"
                         "    - en # spoken\n"
                         "  routes: [home, cart]\n";

TEST(YamlFileType, TheTypeTakesYmlNamesInAnyLetterCaseAndNothingElse)
{
    Strata::CYamlFileType type(nullptr);
    for (const wchar_t* sz : {L"a.yml", L"A.YML", L"b.Yml", L"/srv/shop/config/databases.yml", L"dir.d/x.yMl"})
        EXPECT_TRUE(type.IsMyFile(sz)) << Win::ToUtf8(sz);
    for (const wchar_t* sz : {L"a.yaml", L"a.yml.bak", L"a.", L"yml", L".yml", L"config.yml/readme", L"a.ym"})
        EXPECT_FALSE(type.IsMyFile(sz)) << Win::ToUtf8(sz);
    // A copy answers as the type it was made from.
    QM::SDK::IFileType* pClone = type.Clone(nullptr);
    ASSERT_NE(pClone, nullptr);
    for (QM::SDK::IFileType* p : {static_cast<QM::SDK::IFileType*>(&type), pClone})
    {
        EXPECT_EQ(p->GetName(), L"YAML");
        EXPECT_EQ(p->GetFilter(), L"YAML File (*.yml)|*.yml|");
        EXPECT_EQ(*p->GetExtensions(), VS{L"yml"});
        EXPECT_EQ(p->GetNewFileText(), L"");
        EXPECT_EQ(dynamic_cast<Strata::CYamlFileType*>(p)->GetKind(), 0);
        EXPECT_TRUE(p->IsMyFile(L"CONFIG.YML"));
        EXPECT_FALSE(p->IsMyDocumentContent(nullptr));
    }
    pClone->Release();
}

TEST_F(YamlDocuments, AYmlFileGetsTheYamlPartsAndItsKeysListItemsAndCommentsInTheirColours)
{
    QM::SDK::IDocument* pDocument = Open(L"config.yml", kSettings);
    ExpectYamlParts(pDocument, L"config.yml");
    auto* pText = dynamic_cast<QM::SDK::IStandartDocument*>(pDocument);
    ASSERT_NE(pText, nullptr);
    ASSERT_NE(pText->GetFileType(), nullptr);
    EXPECT_EQ(pText->GetFileType()->GetName(), L"YAML");
    // The name test of a document asks a live one only.
    Strata::CYamlFileType type(nullptr);
    EXPECT_TRUE(type.IsMyDocument(pDocument));
    EXPECT_THROW(type.IsMyDocument(nullptr), QM::Base::CAccessViolation);
    const int nValid = pDocument->m_nValid;
    pDocument->m_nValid = 100;
    EXPECT_THROW(type.IsMyDocument(pDocument), QM::Base::CAccessViolation);
    pDocument->m_nValid = nValid;
    // The colorizer painted the first parse: the buffer's cells read back.
    EXPECT_TRUE(PumpUntil([&] { return Letters(pDocument, 1) == "KKKK"; }, 10000)) << Letters(pDocument, 1);
    EXPECT_EQ(Letters(pDocument, 0), "CCCCCCCCCC");
    EXPECT_EQ(Letters(pDocument, 2), "KKKKKKKKKKKK");
    EXPECT_EQ(Letters(pDocument, 3), "BBBBBSSSCCCCCCCCC");
    // "  routes:" then " [" as a bracket, the items, the comma base, "]".
    EXPECT_EQ(Letters(pDocument, 4), "KKKKKKKKKBBSSSSBSSSSSB");
}

// The factory's name test takes what the file type takes: an upper-case ".YML" is coloured too.
TEST_F(YamlDocuments, UpperCaseEndingsAreYamlOtherFilesOnlyWhenForced)
{
    for (const wchar_t* szName : {L"CONFIG.YML", L"routing.Yml"})
        ExpectYamlParts(Open(szName, kSettings), szName);
    for (const wchar_t* szName : {L"notes.txt", L"a.yaml", L"a.yml.bak", L"yml"})
        EXPECT_NE(FactoryOf(Open(szName, kSettings)), L"YAML") << Win::ToUtf8(szName);

    QM::SDK::IDocument* pNotes = Open(L"forced.txt", kSettings);
    ASSERT_NE(pNotes, nullptr);
    auto pFactory = ParserDocuments().FindFactory(L"YAML");
    ASSERT_NE(pFactory, nullptr);
    ParserDocuments().CloseDocument(pNotes);
    ParserDocuments().OpenDocumentWith(pNotes, pFactory);
    ExpectYamlParts(pNotes, L"forced.txt");
}

TEST_F(YamlDocuments, TheLanguageSetUpTakesYamlExactlyAndAddsAReaderAndAParserOnly)
{
    auto pReader = std::make_shared<QM::SyntaxParser::CSimpleReader>();
    pReader->SetText(L"key: value\n");
    auto pYaml = ParserDocuments().CreateLanguageDocument(pReader, L"YAML");
    ASSERT_NE(pYaml, nullptr);
    // The document adds its "empty" semantic parser to what the factory gave it.
    EXPECT_EQ(ComponentNames(*pYaml), (VS{L"IReader", L"IParser", L"ISemanticParserBase"}));
    for (const wchar_t* szLanguage : {L"yaml", L"Yaml", L"YML"})
        EXPECT_EQ(ParserDocuments().CreateLanguageDocument(pReader, szLanguage), nullptr) << Win::ToUtf8(szLanguage);
}

TEST_F(YamlDocuments, TextTypedIntoAnEmptyYmlFileIsColouredAsItIsTyped)
{
    QM::SDK::IDocument* pDocument = Open(L"typed.yml", "");
    ASSERT_NE(pDocument, nullptr);
    auto* pView = dynamic_cast<CQuillmereView*>(pDocument->GetActiveView());
    ASSERT_NE(pView, nullptr);
    pView->GetWidget()->activateWindow();
    pView->SetFocus();
    QTest::keyClicks(pView->GetWidget(), QStringLiteral("key: [a, b]"));
    QTest::keyClick(pView->GetWidget(), Qt::Key_Return);
    // The editor indents the new line as the one before; the key starts at its first column.
    QTest::keyClick(pView->GetWidget(), Qt::Key_Home);
    QTest::keyClicks(pView->GetWidget(), QStringLiteral("- item # note"));
    ASSERT_EQ(pView->GetViewEdit()->GetDocBuffer()->GetText(L"\n"), L"key: [a, b]\n- item # note");
    EXPECT_TRUE(PumpUntil([&] { return Letters(pDocument, 1) == "BSSSSSCCCCCCC"; }, 10000)) << Letters(pDocument, 1);
    EXPECT_EQ(Letters(pDocument, 0), "KKKKBBSBSSB");
}

namespace
{

// Never a region's text colour (which is 0x00BBGGRR).
constexpr Win::COLORREF kUncovered = 0xFFFFFFFF;

class CRegionColours : public QM::SyntaxParser::IStateRegionHandler
{
public:
    explicit CRegionColours(const std::wstring& sText) : m_sText(sText), m_aColours(sText.size(), kUncovered) {}
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange&, std::shared_ptr<QM::SyntaxParser::IReader>) override
    {
        return true;
    }
    void OnParseEnd() override {}
    void OnParseDone() override {}
    bool OnRegion(const QM::SyntaxParser::SStateRegion& r) override
    {
        const std::size_t a = QM::SyntaxParser::Testing::OffsetOf(m_sText, r.m_ptStart),
                          b = QM::SyntaxParser::Testing::OffsetOf(m_sText, r.m_ptEnd);
        for (std::size_t n = a; n < b; ++n)
            m_aColours[n] = r.m_pRegion->GetColor().m_crFore;
        return false;
    }
    std::wstring GetHandlerName() override { return L"colours"; }

    const std::wstring& m_sText;
    // The text colour of each character a region covers, kUncovered for one none covers.
    std::vector<Win::COLORREF> m_aColours;
};

// The text colour of every character of the text after a full parse of it alone, line by line
// (the line breaks left out), as the shared regions paint them.
std::vector<std::vector<Win::COLORREF>> FullParseColours(const std::wstring& sText)
{
    auto pReader = std::make_shared<QM::SyntaxParser::CSimpleReader>();
    pReader->SetText(sText);
    QM::SyntaxParser::CParserBase parser(pReader, new Strata::Testing::CYamlParser);
    CRegionColours colours(sText);
    parser.Parse(true);
    parser.ReplayCache(&colours);
    std::vector<std::vector<Win::COLORREF>> aLines(1);
    for (std::size_t n = 0; n < sText.size(); ++n)
        if (sText[n] == L'\n')
            aLines.emplace_back();
        else
            aLines.back().push_back(colours.m_aColours[n]);
    return aLines;
}

} // namespace

// Random edits in an open document, as the editor's buffer takes them: after each, the colours
// the document's own parser painted through its re-parses are those of a full parse of the text.
TEST_F(YamlDocuments, AfterEveryEditTheColoursAreThoseOfAFullParse)
{
    QM::SDK::IDocument* pDocument = Open(L"edited.yml", std::string(kSettings) + "odd: ] } stray\n{x: {y: z}}\n");
    ASSERT_NE(pDocument, nullptr);
    auto* pDoc = dynamic_cast<CQuillmereDoc*>(pDocument);
    ASSERT_NE(pDoc, nullptr);
    QM::Editor::IDocBuffer* pBuffer = pDoc->GetController()->GetDocBuffer();
    // The regions' own colours: a test before may have changed the preferences.
    Plugin()->ApplyYamlColors();
    const std::wstring sAlphabet = L"{}[]-:#, \nabk";
    std::mt19937 random(20270102);
    for (int nEdit = 0; nEdit < 150; ++nEdit)
    {
        const std::wstring sBefore = pBuffer->GetText(L"\n");
        const std::size_t nAt = std::uniform_int_distribution<std::size_t>(0, sBefore.size())(random);
        const QM::Base::CTextPoint at = [&]
        {
            QM::Base::CTextPoint pt;
            for (std::size_t i = 0; i < nAt; ++i)
                pt = sBefore[i] == L'\n' ? QM::Base::CTextPoint(0, pt.y + 1) : QM::Base::CTextPoint(pt.x + 1, pt.y);
            return pt;
        }();
        QM::Editor::CTextIterator from = pBuffer->Begin();
        from.SetPos(at.x, at.y);
        if (sBefore.empty() || random() % 2 == 0)
            pBuffer->InsertText(from, std::wstring(1, sAlphabet[random() % sAlphabet.size()]));
        else if (nAt < sBefore.size())
        {
            QM::Editor::CTextIterator to = from;
            ++to;
            pBuffer->DeleteText(from, to);
        }
        const std::wstring sText = pBuffer->GetText(L"\n");
        const std::vector<std::vector<Win::COLORREF>> aWant = FullParseColours(sText);
        ASSERT_EQ(int(aWant.size()), pBuffer->GetLinesCount());
        for (int y = 0; y < int(aWant.size()); ++y)
        {
            const std::vector<Win::COLORREF> aHave = LineColours(pDocument, y);
            ASSERT_EQ(aHave.size(), aWant[std::size_t(y)].size()) << "line " << y;
            for (std::size_t x = 0; x < aHave.size(); ++x)
            {
                // A character no region covers keeps whatever colour it had.
                if (aWant[std::size_t(y)][x] == kUncovered)
                    continue;
                ASSERT_EQ(aHave[x], aWant[std::size_t(y)][x])
                    << "edit " << nEdit << ", line " << y << ", column " << x << "\nbefore:\n"
                    << Win::ToUtf8(sBefore) << "\nafter:\n" << Win::ToUtf8(sText);
            }
        }
    }
}

using YamlColors = YamlDocuments;

TEST_F(YamlColors, TheColourGroupYamlHoldsFiveColoursAndTheirFontsWithTheSample)
{
    auto* pPrefs = dynamic_cast<QM::SDK::CASManager*>(&Prefs());
    ASSERT_NE(pPrefs, nullptr);
    QM::SDK::CColorTab* pPage = pPrefs->GetColors()->GetPage();
    ASSERT_NE(pPage, nullptr);
    const QM::SDK::SColorGroup* pYaml = nullptr;
    for (const QM::SDK::SColorGroup& group : pPage->GetGroups())
        if (group.m_sName == L"Yaml")
            pYaml = &group;
    ASSERT_NE(pYaml, nullptr);
    VS aNames;
    for (QM::SDK::IPreferenceVariable* pVar : pYaml->m_aVariables)
        aNames.push_back(pVar->GetName());
    EXPECT_EQ(aNames, (VS{L"Yaml:Yaml MapKey", L"Yaml:Yaml Base", L"Yaml:Yaml Sequence", L"Yaml:Yaml Bracket",
                          L"Yaml:Yaml Comment"}));
    for (const std::wstring& sName : aNames)
        EXPECT_NE(Prefs().GetVariable(sName + L"_fnt"), nullptr) << Win::ToUtf8(sName);
    EXPECT_EQ(Prefs().GetVariable(L"Yaml:Yaml MapKey")->GetColor(), (QM::SDK::SPrefColor{2, 0xFFFFFF, kBlue}));

    // The sample: "$$$" is a line break and "===" a space, in the colour of the var's region.
    pPage->GetPreview().SetGroup(L"Yaml");
    const auto* pChars = pPage->GetPreview().GetCharacters();
    ASSERT_NE(pChars, nullptr) << "the sample Plugins/StrataData/cp_strata.xml";
    std::wstring sText;
    for (const QM::SDK::SPreviewChar& c : *pChars)
        sText += c.m_ch;
    EXPECT_EQ(sText.find(L"$$$"), std::wstring::npos);
    EXPECT_EQ(sText.find(L"==="), std::wstring::npos);
    EXPECT_NE(sText.find(L"all:\n  mailer: smtp\n"), std::wstring::npos) << Win::ToUtf8(sText);
    QM::SDK::IPreferenceVariable* pKeyColour = nullptr;
    for (const QM::SDK::SPreviewChar& c : *pChars)
        if (c.m_ch == L'a')
        {
            pKeyColour = c.m_pVariable;
            break;
        }
    EXPECT_EQ(pKeyColour, Prefs().GetVariable(L"Yaml:Yaml MapKey")) << "\"all:\" is drawn as a key";
}

// The regions of one name share their preferences, and every YAML document the same regions: a
// change applied recolours them all at once; the style (background transparent) never changes.
TEST_F(YamlColors, ChangingTheBaseColourRecoloursItsThreeRegionsInEveryOpenYamlDocument)
{
    QM::SDK::IDocument* pFirst = Open(L"first.yml", "a: b\n- c\n");
    QM::SDK::IDocument* pSecond = Open(L"second.yml", "{x: y}\n");
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Letters(pFirst, 0) == "KKBB" && Letters(pSecond, 0) == "BKKBBB"; }, 10000))
        << Letters(pFirst, 0) << " " << Letters(pSecond, 0);

    Strata::CYamlRegionSet& regions = Plugin()->GetYamlRegions();
    QM::SDK::IPreferenceVariable* pBase = Prefs().GetVariable(L"Yaml:Yaml Base");
    ASSERT_NE(pBase, nullptr);
    const QM::SDK::SPrefColor was = pBase->GetColor();
    const Win::COLORREF crGreen = Win::RGB(0, 140, 0);
    // What the page's colour list does to the chosen variable, with the background made opaque
    // there, then OK.
    pBase->SetColor(QM::SDK::SPrefColor{0, Win::RGB(250, 250, 240), crGreen}, false, true);
    Prefs().ApplyAll();
    for (int n : {2, 3, 5})
    {
        EXPECT_EQ(regions.Region(n)->GetColor(), (QM::SDK::SPrefColor{2, Win::RGB(250, 250, 240), crGreen}))
            << "region " << n;
    }
    for (int n : {1, 4, 6, 7, 8, 9, 10})
        EXPECT_NE(regions.Region(n)->GetColor().m_crFore, crGreen) << "region " << n;
    auto greenAt = [&](QM::SDK::IDocument* p, int x, int y)
    {
        const std::vector<Win::COLORREF> a = LineColours(p, y);
        return std::size_t(x) < a.size() && a[std::size_t(x)] == crGreen;
    };
    // "b" of "a: b" (region 2), the list item's "-" (region 5), and the other document's value "y".
    EXPECT_TRUE(PumpUntil([&] { return greenAt(pFirst, 3, 0) && greenAt(pFirst, 0, 1) && greenAt(pSecond, 4, 0); },
                          10000));
    EXPECT_EQ(Letters(pFirst, 1).substr(1), "SS") << "the item keeps its colour";

    pBase->SetColor(was, false, true);
    Prefs().ApplyAll();
    EXPECT_EQ(regions.Region(3)->GetColor(), was);
}

} // namespace YamlDocTest
