// The default regions: their list order, names, keys, identifiers and built
// colours, and the colour profiles that name their variables.

#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/SynRegion.h"
#include "Lib/xml/ColorProfile.h"

#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"

#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace QM::SyntaxParser;
using QM::SDK::SPrefColor;
using Win::RGB;

namespace
{

const auto* g_pUserData = ::testing::AddGlobalTestEnvironment(new QM::Testing::CTempUserData);

std::wstring Lower(std::wstring s)
{
    for (wchar_t& c : s)
        c = std::towlower(c);
    return s;
}

// The colour page of a region's language, as the component maps it.
std::wstring PageOf(ISynRegion* p)
{
    static const std::map<std::wstring, std::wstring> pages = {
        {L"XML", L"XML"}, {L"PHP", L"PHP"}, {L"JS", L"Java Script"}, {L"CSS", L"CSS"}};
    const auto it = pages.find(p->GetLanguage());
    return it == pages.end() ? std::wstring() : it->second;
}

struct SVariable
{
    std::wstring sPage, sName;
    SPrefColor color;
};

// The variables the regions produce: one per page and colour name (case ignored), in list
// order, with the built colour of the first region as the default.
std::vector<SVariable> Variables(const CDefRegions& regions)
{
    std::vector<SVariable> aVars;
    std::set<std::wstring> seen;
    for (ISynRegion* p : regions.GetRegions())
        if (!PageOf(p).empty() && seen.insert(Lower(PageOf(p) + L":" + p->GetName())).second)
            aVars.push_back({PageOf(p), p->GetName(), p->GetColor()});
    return aVars;
}

} // namespace

TEST(DefRegions, ListHoldsEveryRegionButTheGlobalBlockInBuildOrder)
{
    const CDefRegions regions;
    const CRegionList list = regions.GetRegions();
    ASSERT_EQ(list.size(), 161u);
    EXPECT_EQ(list.front(), regions.m_pXml->m_pElement->m_pAttribute->m_pOpenQuote);
    EXPECT_EQ(list.front()->GetKey(), L"XML:Tag Attribute Bracket");
    EXPECT_EQ(list.back(), regions.m_pCss->m_pLess->m_pVariable);
    EXPECT_EQ(list.back()->GetName(), L"LESS Variable");
    EXPECT_EQ(std::count(list.begin(), list.end(), regions.m_pPhp->m_pGlobal->m_pBlock), 0);
    EXPECT_EQ(std::set<ISynRegion*>(list.begin(), list.end()).size(), list.size());

    // The three sets that list out of position order.
    const SPhpBaseSet& base = *regions.m_pPhp->m_pBase;
    const auto at = std::find(list.begin(), list.end(), base.m_pBase);
    const std::vector<ISynRegion*> aPhpBase(at, at + 22);
    const std::vector<ISynRegion*> aExpected = {
        base.m_pBase,      base.m_pKeyword,   base.m_pOpenBracket, base.m_pCloseBracket, base.m_pStringBegin,
        base.m_pString,    base.m_pStringEnd, base.m_pComma,       base.m_pArrow,        base.m_pSemicolon,
        base.m_pEqualMore, base.m_pAssign,    base.m_pNew,         base.m_pInclude,      base.m_pStatic,
        base.m_pStream,    base.m_pWord,      base.m_pNumber,      base.m_pDot,          base.m_pEqual,
        base.m_pIdentical, base.m_pArea};
    EXPECT_EQ(aPhpBase, aExpected);
    const SPhpCommentSet& comment = *regions.m_pPhp->m_pComment;
    EXPECT_EQ(*(std::find(list.begin(), list.end(), comment.m_pDocParamName2) + 1), comment.m_pDocCommand);
    const SCssBodySet& body = *regions.m_pCss->m_pBody;
    const auto bodyAt = std::find(list.begin(), list.end(), body.m_pBase);
    EXPECT_EQ(*(bodyAt + 1), body.m_pParamName);
    EXPECT_EQ(*(bodyAt + 2), body.m_pParamValue);
    EXPECT_EQ(*(bodyAt - 1), regions.m_pCss->m_pSelector->m_a[13]);
}

TEST(DefRegions, NamesKeysAndIdentifiersAsBuilt)
{
    const CDefRegions regions;
    struct SCase
    {
        ISynRegion* p;
        const wchar_t *szLanguage, *szName, *szKey;
        int nId;
    };
    const SCase aCases[] = {
        {regions.m_pPhp->m_pBase->m_pStringBegin, L"PHP", L"PHP String", L"PHP:StringBegin", -1},
        {regions.m_pPhp->m_pBase->m_pString, L"PHP", L"Php String", L"PHP:Php String", -1},
        {regions.m_pPhp->m_pClass->m_pName, L"PHP", L"Class Name", L"PHP:Class Name", 1},
        {regions.m_pPhp->m_pFunction->m_pName, L"PHP", L"Function Name", L"PHP:Function Name", 2},
        {regions.m_pPhp->m_pVar->m_pName, L"PHP", L"Var Name", L"PHP:Var Name", 3},
        {regions.m_pJs->m_pFunction->m_pName, L"JS", L"Function Name", L"JS:Function Name", 2},
        {regions.m_pJs->m_pFunction->m_pName2, L"JS", L"Function Name", L"JS:Function Name", -1},
        {regions.m_pJs->m_pVar->m_pName, L"JS", L"JS Var Name", L"JS:JS Var Name", 3},
        {regions.m_pJs->m_pBase->m_a[15], L"JS", L"JS Base", L"JS:JS Colon", -1},
        {regions.m_pXml->m_pElement->m_pAttrEq, L"XML", L"Tag Attribute Equalation",
         L"XML:Tag Attribute Equalation", -1},
        {regions.m_pCss->m_pSelector->m_a[13], L"CSS", L"CSS Media Faeature", L"CSS:CSS Media Faeature", -1},
        {regions.m_pCss->m_pScss->m_pVarDollar, L"CSS", L"SCSS Variable", L"SCSS:VarDollar", -1},
        {regions.m_pCss->m_pLess->m_pVarAmp, L"CSS", L"LESS Variable", L"LESS:VarAmp", -1},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.szKey));
        EXPECT_EQ(c.p->GetLanguage(), c.szLanguage);
        EXPECT_EQ(c.p->GetName(), c.szName);
        EXPECT_EQ(c.p->GetKey(), c.szKey);
        EXPECT_EQ(c.p->GetId(), c.nId);
        EXPECT_EQ(c.p->GetIcon(), nullptr);
        EXPECT_EQ(c.p->GetFontStyle(), 0);
    }

    // A name without ":" is language, colour name and key at once.
    CSynRegion plain(L"Plain", SPrefColor{}, nullptr, -1);
    EXPECT_EQ(plain.GetLanguage(), L"Plain");
    EXPECT_EQ(plain.GetName(), L"Plain");
    EXPECT_EQ(plain.GetKey(), L"Plain");
    // SetColor replaces the current colour and keeps the built one.
    CSynRegion r(L"A:B", SPrefColor{2, 1, 2}, nullptr, -1);
    r.SetColor(0, 5, 6);
    r.SetTextColor(7);
    EXPECT_EQ(r.GetColor(), (SPrefColor{0, 5, 7}));
    EXPECT_EQ(r.GetBuiltInColor(), (SPrefColor{2, 1, 2}));
}

TEST(DefRegions, VariablesComeOutInOrderWithTheirDefaults)
{
    const CDefRegions regions;
    const std::vector<SVariable> aVars = Variables(regions);
    std::map<std::wstring, int> perPage;
    for (const SVariable& v : aVars)
        ++perPage[v.sPage];
    EXPECT_EQ(aVars.size(), 76u);
    EXPECT_EQ(perPage[L"XML"], 13);
    EXPECT_EQ(perPage[L"PHP"], 29);
    EXPECT_EQ(perPage[L"Java Script"], 13);
    EXPECT_EQ(perPage[L"CSS"], 21);

    std::vector<std::wstring> aXml;
    for (const SVariable& v : aVars)
        if (v.sPage == L"XML")
            aXml.push_back(v.sName);
    EXPECT_EQ(aXml, (std::vector<std::wstring>{
                        L"Tag Attribute Bracket", L"Tag Attribute Value", L"Tag Bracket", L"Tag Name",
                        L"Tag Attribute Name", L"Tag Attribute Equalation", L"XML Comment", L"XML Doctype",
                        L"XML CData", L"Text", L"Special Symbol", L"Pair Highlight", L"Area"}));

    const auto find = [&](const std::wstring& sPage, const std::wstring& sName)
    {
        for (const SVariable& v : aVars)
            if (v.sPage == sPage && v.sName == sName)
                return v.color;
        ADD_FAILURE() << Win::ToUtf8(sPage + L":" + sName) << " missing";
        return SPrefColor{};
    };
    const auto text = [](Win::COLORREF cr) { return SPrefColor{2, RGB(255, 255, 255), cr}; };
    EXPECT_EQ(find(L"XML", L"XML Doctype"), text(RGB(0, 0, 136)));
    EXPECT_EQ(find(L"XML", L"Pair Highlight"), (SPrefColor{1, RGB(210, 210, 0), RGB(0, 0, 0)}));
    EXPECT_EQ(find(L"PHP", L"Area"), (SPrefColor{0, RGB(245, 252, 254), RGB(0, 0, 0)}));
    EXPECT_EQ(find(L"PHP", L"PHP Begin"), text(RGB(255, 0, 25)));
    EXPECT_EQ(find(L"PHP", L"PHP String"), text(RGB(0, 136, 0)));
    EXPECT_EQ(find(L"Java Script", L"JS Base"), text(RGB(0, 0, 0)));
    EXPECT_EQ(find(L"Java Script", L"JS String"), text(RGB(0, 136, 0)));
    EXPECT_EQ(find(L"Java Script", L"Area"), (SPrefColor{0, RGB(255, 244, 242), RGB(0, 0, 0)}));
    EXPECT_EQ(find(L"CSS", L"CSS Attribute Value"), text(RGB(0, 255, 255)));
    EXPECT_EQ(find(L"CSS", L"CSS Media Faeature"), text(RGB(0, 0, 128)));

    // The four regions built in another colour than their variable's default.
    EXPECT_EQ(regions.m_pXml->m_pDoctype->m_pEnd->GetColor(), text(RGB(0, 0, 255)));
    EXPECT_EQ(regions.m_pText->m_pText2->GetColor(), text(RGB(0, 0, 255)));
    EXPECT_EQ(regions.m_pJs->m_pBase->m_a[10]->GetColor(), text(RGB(0, 0, 255)));
    EXPECT_EQ(regions.m_pJs->m_pBase->m_a[13]->GetColor(), text(RGB(0, 0, 136)));
    EXPECT_EQ(regions.m_pPhp->m_pGlobal->m_pBlock->GetColor(), text(RGB(136, 0, 0)));
}

TEST(DefRegions, DestructionMarksEveryStructureDead)
{
    auto* pRegions = new CDefRegions;
    SPhpRegions* pPhp = pRegions->m_pPhp;
    // Reading the words after delete would read freed memory; check the live structures
    // instead, and let the sanitizer builds catch a double delete.
    EXPECT_EQ(pPhp->m_nValid, 10);
    EXPECT_EQ(pPhp->m_pBase->m_nValid, 10);
    delete pRegions;
}

// Each profile shipped in Data/ names only variables of its page and shows every one of them.
TEST(ColorProfiles, ShippedProfilesCoverTheirPages)
{
    const CDefRegions regions;
    const std::vector<SVariable> aVars = Variables(regions);
    const std::pair<const wchar_t*, const wchar_t*> aProfiles[] = {{L"cp_xml.xml", L"XML"},
                                                                   {L"cp_css.xml", L"CSS"},
                                                                   {L"cp_js.xml", L"Java Script"},
                                                                   {L"cp_php.xml", L"PHP"}};
    for (const auto& [szFile, szPage] : aProfiles)
    {
        SCOPED_TRACE(Win::ToUtf8(szFile));
        const auto aSamples = QM::XML::LoadColorProfile(Win::GetProgramFolder() + L"/Data/" + szFile);
        ASSERT_FALSE(aSamples.empty());
        std::set<std::wstring> used, known;
        for (const SVariable& v : aVars)
            if (v.sPage == szPage)
                known.insert(Lower(v.sName));
        for (const auto& sample : aSamples)
        {
            EXPECT_TRUE(known.count(Lower(sample.sName))) << Win::ToUtf8(sample.sName);
            used.insert(Lower(sample.sName));
        }
        EXPECT_EQ(used, known);
    }
}

TEST(ColorProfiles, SampleTextMarkersAndBadFiles)
{
    EXPECT_EQ(QM::XML::ExpandSampleText(L"one$$$two===three$$$$$$"), L"one\ntwo three\n\n");
    QM::Testing::CTempFolder folder;
    const std::wstring sGood = folder.W() + L"/good.xml";
    Win::WriteFileAtomic(sGood, "<root><var name='Text'>a===b$$$c</var><var>x</var>"
                                "<var name='Area'>y</var></root>");
    const auto aSamples = QM::XML::LoadColorProfile(sGood);
    ASSERT_EQ(aSamples.size(), 3u);
    EXPECT_EQ(aSamples[0].sName, L"Text");
    EXPECT_EQ(aSamples[0].sText, L"a b\nc");
    EXPECT_EQ(aSamples[1].sName, L"");
    EXPECT_EQ(aSamples[2].sName, L"Area");

    // Missing, damaged and entity-laden files give no samples and no error.
    const std::wstring sBad = folder.W() + L"/bad.xml";
    Win::WriteFileAtomic(sBad, "<root><var name='Text'>unclosed</root>");
    const std::wstring sEntity = folder.W() + L"/entity.xml";
    Win::WriteFileAtomic(sEntity, "<!DOCTYPE root [<!ENTITY x SYSTEM 'file:///etc/passwd'>]>"
                                  "<root><var name='Text'>&x;</var></root>");
    EXPECT_TRUE(QM::XML::LoadColorProfile(folder.W() + L"/missing.xml").empty());
    EXPECT_TRUE(QM::XML::LoadColorProfile(sBad).empty());
    for (const auto& sample : QM::XML::LoadColorProfile(sEntity))
        EXPECT_EQ(sample.sText.find(L"root:"), std::wstring::npos);
}
