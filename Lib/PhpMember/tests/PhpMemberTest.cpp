// The text forms of members, locations and details: what the cache files keep
// must read back as it was, whatever the free text holds.

#include "Lib/PhpMember/PhpMember.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

namespace QM::SyntaxParser
{
namespace
{

struct SRoundTrip
{
    const char* szCase;
    std::wstring sText; // put into every free-text field and the file path
    bool bRegion;
    bool bLocations;
};

class MemberTextTest : public ::testing::Test
{
protected:
    CDefRegions m_regions;
};

TEST_F(MemberTextTest, EveryFieldSurvivesWritingAndReading)
{
    const SRoundTrip aCases[] = {
        {"plain", L"Foo", true, true},
        {"semicolon", L"a;b", true, true},
        {"double semicolon", L"$sep = \";;\"", true, true},
        {"field-like tail", L"x;;vpos;;d;;b;;m", true, true},
        {"trailing semicolon", L"end;", true, true},
        {"s after semicolon", L";s;;s", true, true},
        {"markup", L"<&>'\"", true, true},
        {"newline and tab", L"line one\n\tline two\r\n", true, true},
        {"non-ASCII", L"Größe ÿ \u4e2d\u6587 \U0001F600", true, true},
        {"no region", L"a;;b", false, true},
        {"no locations", L"a;;b", true, false},
        {"neither", L";;", false, false},
    };
    ISynRegion* pClass = m_regions.m_pPhp->m_pClass->m_pName;
    for (const SRoundTrip& c : aCases)
    {
        SCOPED_TRACE(c.szCase);
        CPhpMember member(L"Name", c.bRegion ? pClass : nullptr);
        if (c.bLocations)
        {
            member.m_aLocations.push_back({L"/w/" + c.sText + L".php", 3, 10, 1, 12});
            member.m_aLocations.push_back({L"", 0, 0, 0, 0});
            member.m_aLocations.push_back({c.sText, -1, 2147483647, 0, 7});
        }
        SPhpMemberInfo info;
        info.m_sType = c.sText;
        info.m_aBases = {c.sText, L"Base2"};
        info.m_sReturnType = c.sText + L"r";
        info.m_sValue = c.sText + L" description";
        info.m_aParams = {L"$a = " + c.sText, c.sText, L""};
        info.m_ptBody = {4, -7};
        info.m_nVisibility = 2;
        info.m_nStatic = 5;
        member.m_Info = info;
        ASSERT_EQ(member.m_Info.Unpacked(), info);

        CPhpMember back;
        const std::wstring sRegion = back.FromText(member.ToText());
        EXPECT_EQ(sRegion, c.bRegion ? L"PHP:Class Name" : L"");
        EXPECT_EQ(back.m_sName, L"Name");
        EXPECT_EQ(back.m_aLocations, member.m_aLocations);
        EXPECT_EQ(back.m_Info, member.m_Info);
    }
}

// Free text made of the characters the reader splits on, in random runs:
// whatever a field holds, every field and location reads back as written.
TEST_F(MemberTextTest, RandomFieldsSurviveWritingAndReading)
{
    const std::wstring sAlphabet = L";;;sfvpcrdbm,-1 \n\u00e9\u20ac";
    std::mt19937 random(20261219);
    auto Text = [&] {
        std::wstring sText;
        const std::size_t nLength = random() % 12;
        for (std::size_t i = 0; i < nLength; ++i)
            sText += sAlphabet[random() % sAlphabet.size()];
        return sText;
    };
    ISynRegion* pClass = m_regions.m_pPhp->m_pClass->m_pName;
    for (int nRound = 0; nRound < 2000; ++nRound)
    {
        CPhpMember member(L"m" + std::to_wstring(nRound), random() % 2 ? pClass : nullptr);
        for (std::size_t i = random() % 3; i > 0; --i)
            member.m_aLocations.push_back({Text(), static_cast<int>(random() % 100) - 50, static_cast<int>(random()),
                                           static_cast<int>(random() % 7), static_cast<int>(random() % 9)});
        SPhpMemberInfo info;
        info.m_sType = Text();
        for (std::size_t i = random() % 3; i > 0; --i)
            info.m_aBases.push_back(Text());
        info.m_sReturnType = Text();
        info.m_sValue = Text();
        for (std::size_t i = random() % 4; i > 0; --i)
            info.m_aParams.push_back(Text());
        info.m_ptBody = {static_cast<int>(random() % 1000) - 1, static_cast<int>(random() % 1000)};
        info.m_nVisibility = static_cast<int>(random() % 3);
        info.m_nStatic = static_cast<int>(random() % 2);
        member.m_Info = info;

        CPhpMember back;
        const std::wstring sText = member.ToText();
        const std::wstring_view sRegion = back.ReadText(sText);
        ASSERT_EQ(sRegion, RegionText(member.m_pRegion)) << Win::ToUtf8(sText);
        ASSERT_EQ(back.m_sName, member.m_sName) << Win::ToUtf8(sText);
        ASSERT_EQ(back.m_aLocations, member.m_aLocations) << Win::ToUtf8(sText);
        ASSERT_EQ(back.m_Info, member.m_Info) << Win::ToUtf8(sText);
    }
}

// A reader of many members keeps the last file read, so that a location in the same file takes
// that path without asking the pool: in a seeded run of members whose locations come from a few
// paths (in runs, escaped ones and the empty one among them), every member reads as a member read
// alone does, each location holds the pool's own entry of its path, and the kept file is the
// last location's.
TEST_F(MemberTextTest, MembersReadInARowAreTheMembersReadAlone)
{
    const std::wstring aPaths[] = {L"/w/a.php", L"/w/b.php", L"/w/a;b.php", L"/w/a;sb.php", L"", L"/w/a.ph",
                                   L"/w/a.phq"};
    std::mt19937 random(20270101);
    ISynRegion* pClass = m_regions.m_pPhp->m_pClass->m_pName;
    CSharedPath lastFile;
    std::size_t nPath = 0;
    std::size_t nReused = 0;
    for (int nRound = 0; nRound < 3000; ++nRound)
    {
        CPhpMember member(L"m" + std::to_wstring(nRound), pClass);
        for (std::size_t i = random() % 4; i > 0; --i)
        {
            // Mostly the path of the location before, as a class's members are in its file.
            if (random() % 4 == 0)
                nPath = random() % std::size(aPaths);
            member.m_aLocations.push_back({aPaths[nPath], static_cast<int>(random() % 80), static_cast<int>(random()),
                                           1, 2});
        }
        const std::wstring sText = member.ToText();
        const CSharedPath before = lastFile;
        CPhpMember alone;
        CPhpMember inARow;
        ASSERT_EQ(alone.ReadText(sText), inARow.ReadText(sText, lastFile)) << Win::ToUtf8(sText);
        ASSERT_EQ(inARow.m_sName, alone.m_sName);
        ASSERT_EQ(inARow.m_aLocations, member.m_aLocations) << Win::ToUtf8(sText);
        ASSERT_EQ(inARow.m_aLocations, alone.m_aLocations) << Win::ToUtf8(sText);
        ASSERT_EQ(inARow.m_Info, alone.m_Info);
        for (std::size_t i = 0; i < inARow.m_aLocations.size(); ++i)
        {
            const CSharedPath& file = inARow.m_aLocations[i].file;
            ASSERT_EQ(&file.str(), &alone.m_aLocations[i].file.str()) << "not the pool's entry: " << Win::ToUtf8(file.str());
            nReused += i == 0 && !file.empty() && &file.str() == &before.str() ? 1 : 0;
        }
        if (inARow.m_aLocations.empty())
            ASSERT_EQ(&lastFile.str(), &before.str());
        else
            ASSERT_EQ(&lastFile.str(), &inARow.m_aLocations.back().file.str());
    }
    // The run did take the kept path, and often.
    EXPECT_GT(nReused, 1000u);
}

TEST_F(MemberTextTest, WrittenFormsAreTheDocumentedOnes)
{
    CPhpMember foo(L"Foo", m_regions.m_pPhp->m_pClass->m_pName);
    foo.m_aLocations.push_back({L"c:\\w\\a.php", 0, 4, 1, 9});
    EXPECT_EQ(foo.ToText(), L"Foo;PHP:Class Name;c:\\w\\a.php;f0;4;1;9;;;;vpos;;v;;r;;d-1,-1;;b0,0;;m");

    EXPECT_EQ(LocationToText({L"a;b.php", 3, 10, 1, 12}), L"a;sb.php;f3;10;1;12;;");

    CPhpMember noLocations(L"f", m_regions.m_pPhp->m_pFunction->m_pName);
    EXPECT_EQ(noLocations.ToText().substr(0, 27), L"f;PHP:Function Name;;;vpos;");
    CPhpMember noRegion(L"g", nullptr);
    noRegion.m_aLocations.push_back({L"/a", 1, 2, 3, 4});
    EXPECT_EQ(noRegion.ToText().substr(0, 15), L"g;;/a;f1;2;3;4;");

    // The numbers as std::to_wstring writes them, the extremes too.
    CPhpMember far(L"h", nullptr);
    far.m_aLocations.push_back({L"/b", INT_MIN, INT_MAX, -1, 0});
    const std::wstring sFar = L"h;;/b;f" + std::to_wstring(INT_MIN) + L";" + std::to_wstring(INT_MAX) + L";-1;0;;";
    EXPECT_EQ(far.ToText().substr(0, sFar.size()), sFar);
}

TEST_F(MemberTextTest, MalformedTextsThrowTheirErrors)
{
    CPhpMember member;
    try
    {
        member.FromText(L"Foo;PHP:Class Name;/a.php;f0;0;0;0;;;;v;;r;;d-1,-1;;b0,0;;m");
        FAIL() << "no error for a text without positions";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Critical error: Symbol pos info Error!");
        EXPECT_EQ(e.GetLine(), 393);
    }
    EXPECT_THROW(member.FromText(L"Foo"), QM::Base::CCriticalError);

    // The details need exactly their five single fields.
    for (const wchar_t* szInfo : {L"", L"no separators", L"t;;v;;r;;d-1;;b0,0;;m", L"t;;v;;r;;d;;d-1,-1;;b0,0;;m"})
    {
        SPhpMemberInfo info;
        try
        {
            MemberInfoFromText(szInfo, info);
            ADD_FAILURE() << "no error for \"" << Win::ToUtf8(szInfo) << '"';
        }
        catch (const QM::Base::CCriticalError& e)
        {
            EXPECT_EQ(e.GetMessage(), L"Critical error: Symbol info Error!");
        }
    }
    // Unknown tags are passed over; numbers read as the C library reads them.
    SPhpMemberInfo info;
    MemberInfoFromText(L"int;;vx;;zstring;;r;;d 12abc,-3;;b1,0;;m", info);
    EXPECT_EQ(info.m_sType, L"int");
    EXPECT_EQ(info.m_sReturnType, L"string");
    EXPECT_EQ(info.m_ptBody, QM::Base::CTextPoint(12, -3));
}

TEST_F(MemberTextTest, NamesAreTrimmedWhereTheModelMakesThem)
{
    EXPECT_EQ(CPhpMember(L" \tFoo \n", nullptr).m_sName, L"Foo");
    EXPECT_EQ(MakeMemberProbe(L"  bar  ", nullptr).m_sName, L"bar");
    SSemanticTreeNode node(L" baz ", nullptr, 1, 2, 3, 4);
    const CPhpMember fromNode(node, L"/p/a.php");
    EXPECT_EQ(fromNode.m_sName, L"baz");
    EXPECT_EQ(fromNode.m_aLocations, (std::vector<SMemberLocation>{{L"/p/a.php", 1, 2, 3, 4}}));
    EXPECT_EQ(TrimMemberName(L"   "), L"");
}

// The type texts of doc comments and declarations, as functions return them.
TEST(ClassTypesOf, TheClassesOfATypeTextAreItsClassPartsOnly)
{
    const struct
    {
        const wchar_t* szType;
        std::vector<std::wstring> aClasses;
    } aCases[] = {
        {L"WP_Post", {L"WP_Post"}},
        {L"WP_Post|array|null", {L"WP_Post"}},
        {L"DateTime|false", {L"DateTime"}},
        {L"?WP_Post", {L"WP_Post"}},
        {L" A | B | A ", {L"A", L"B"}},
        {L"\\WP_Error|\\NS\\Sub\\Thing", {L"WP_Error", L"Thing"}},
        {L"int|string|bool|float|mixed|void|Array|NULL|FALSE|true|iterable|callable|object|never", {}},
        {L"WP_Post[]|array<int, WP_Post>|list<WP_Post>|array{a: Foo}", {}},
        {L"Collection<int, A|B>|null", {L"Collection"}},
        {L"\\Doctrine\\Common\\ArrayCollection<int, Foo>&Countable", {L"ArrayCollection", L"Countable"}},
        {L"Traversable<Foo>|Foo", {L"Traversable", L"Foo"}},
        {L"", {}},
        {L"|", {}},
        {L"self|static", {L"self", L"static"}},
        {L"HasArea&Named", {L"HasArea", L"Named"}},
        {L"(HasArea&Named)|null", {L"HasArea", L"Named"}},
        {L"( \\A & B ) | ?C | D[]", {L"A", L"B", L"C"}},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(ClassTypesOf(c.szType), c.aClasses) << Win::ToUtf8(c.szType);
}

// What a member returns through the class it is called on ("Suit::from()", "$q->where()->").
TEST(TypeThroughClass, StaticSelfAndThisNameTheClassAndTheRestStays)
{
    const struct
    {
        const wchar_t* szType;
        const wchar_t* szThrough;
    } aCases[] = {
        {L"static", L"Suit"},
        {L"?static", L"?Suit"},
        {L"Self", L"Suit"},
        {L"$this", L"Suit"},
        {L"static|null", L"Suit|null"},
        {L"WP_Post|false", L"WP_Post|false"},
        {L"staticky|selfish", L"staticky|selfish"},
        {L"(static&Countable)|null", L"(Suit&Countable)|null"},
        {L"\\NS\\static", L"\\NS\\static"},
        {L"", L""},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(TypeThroughClass(c.szType, L"Suit"), c.szThrough) << Win::ToUtf8(c.szType);
}

// What foreach takes out of a value of a documented list type.
TEST(ElementTypeOf, AListTypeGivesItsElementsTypeAndAnythingElseNone)
{
    const struct
    {
        const wchar_t* szType;
        const wchar_t* szElement;
    } aCases[] = {
        {L"WP_Post[]", L"WP_Post"},
        {L"WP_Post[]|int[]", L"WP_Post|int"},
        {L"?WP_Post[]", L"WP_Post"},
        {L"\\NS\\Foo[][]", L"\\NS\\Foo[]"},
        {L"(A|B)[]", L"A|B"},
        {L"array<int, Cee>", L"Cee"},
        {L"array<Cee>", L"Cee"},
        {L"list<Foo>|null", L"Foo"},
        {L"non-empty-list<Foo>", L"Foo"},
        {L"iterable<string, Foo|Bar>", L"Foo|Bar"},
        {L"array<string, array<int, Foo>>", L"array<int, Foo>"},
        {L"\\Generator<int, Foo, mixed, void>", L"Foo"},
        {L"Foo[]|Foo[]|array<Foo>", L"Foo"},
        {L"array{a: int, b: Foo}", L""},
        {L"Collection<int, Foo>", L"Foo"},
        {L"\\NS\\Bag<Foo>|null", L"Foo"},
        {L"ArrayObject<int, Foo>|Traversable<Foo>", L"Foo"},
        {L"class-string<Foo>", L""},
        {L"array", L""},
        {L"WP_Post", L""},
        {L"WP_Post|array|null", L""},
        {L"", L""},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(ElementTypeOf(c.szType), c.szElement) << Win::ToUtf8(c.szType);
}

} // namespace
} // namespace QM::SyntaxParser
