// A semantic node's member details, kept in a block of their own made at the first write: they
// read as the plain details a model of them holds through every kind of write, copy and move, and
// a node whose details are default holds no block after a copy, a whole assignment or a write of
// a default value.
#include "Interface/SyntaxParser/SynxStructures.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

using namespace QM::SyntaxParser;
using QM::Base::CTextPoint;

namespace
{

TEST(MemberDetails, DefaultValuesWrittenMakeNoBlockAndOthersDo)
{
    // Each case writes one field; a default value leaves the node without a block.
    struct SCase
    {
        const char* szWhat;
        void (*write)(CMemberDetails&);
        bool bBlock;
    };
    const SCase aCases[] = {
        {"empty type", [](CMemberDetails& d) { d.Set(&SPhpMemberInfo::m_sType, std::wstring()); }, false},
        {"type", [](CMemberDetails& d) { d.Set(&SPhpMemberInfo::m_sType, std::wstring(L"WP_Post")); }, true},
        {"empty value", [](CMemberDetails& d) { d.Set(&SPhpMemberInfo::m_sValue, L""); }, false},
        {"no parameters", [](CMemberDetails& d) { d.Set(&SPhpMemberInfo::m_aParams, std::vector<std::wstring>()); },
         false},
        {"no body", [](CMemberDetails& d) { d.Set(&SPhpMemberInfo::m_ptBody, CTextPoint(-1, -1)); }, false},
        {"body at the origin", [](CMemberDetails& d) { d.Set(&SPhpMemberInfo::m_ptBody, CTextPoint(0, 0)); }, true},
        {"not static", [](CMemberDetails& d) { d.Set(&SPhpMemberInfo::m_nStatic, 0); }, false},
        {"static", [](CMemberDetails& d) { d.Set(&SPhpMemberInfo::m_nStatic, 5); }, true},
        {"visibility", [](CMemberDetails& d) { d.Set(&SPhpMemberInfo::m_nVisibility, -1); }, true},
        {"default whole", [](CMemberDetails& d) { d = SPhpMemberInfo(); }, false},
        {"default whole, held",
         [](CMemberDetails& d)
         {
             const SPhpMemberInfo info;
             d.Edit().m_sType = L"int";
             d = info;
         },
         false},
        {"a default copy, held",
         [](CMemberDetails& d)
         {
             d.Edit().m_aBases.push_back(L"Base");
             d = CMemberDetails();
         },
         false},
        {"default block copied",
         [](CMemberDetails& d)
         {
             CMemberDetails other;
             other.Edit();
             d = other;
         },
         false},
        {"an edit", [](CMemberDetails& d) { d.Edit().m_aParams.push_back(L"$a"); }, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        CMemberDetails details;
        c.write(details);
        EXPECT_EQ(details.HasBlock(), c.bBlock);
        if (!c.bBlock)
        {
            EXPECT_EQ(*details, SPhpMemberInfo());
        }
    }
}

TEST(MemberDetails, ANodeCopiedKeepsItsDetailsApartFromTheOriginal)
{
    SSemanticTreeNode node(L"f", nullptr, 0, 1, 9, 1);
    node.m_Info.Edit().m_aParams = {L"$a", L"$b = 2"};
    node.m_Info.Set(&SPhpMemberInfo::m_ptBody, CTextPoint(8, 1));
    SSemanticTreeNode copy = node;
    copy.m_Info.Edit().m_aParams.push_back(L"$c");
    copy.m_Info.Set(&SPhpMemberInfo::m_ptBody, CTextPoint(3, 4));
    EXPECT_EQ(node.m_Info->m_aParams, (std::vector<std::wstring>{L"$a", L"$b = 2"}));
    EXPECT_EQ(node.m_Info->m_ptBody, CTextPoint(8, 1));
    EXPECT_FALSE(node.m_Info == copy.m_Info);
    // A node whose details went back to default compares equal to one that never had any.
    SSemanticTreeNode plain(L"$x", nullptr, 0, 2, 2, 2);
    SSemanticTreeNode cleared = plain;
    cleared.m_Info.Edit().m_sType = L"int";
    cleared.m_Info.Edit().m_sType.clear();
    EXPECT_TRUE(cleared.m_Info.HasBlock());
    EXPECT_TRUE(cleared.m_Info == plain.m_Info);
    EXPECT_TRUE(plain.m_Info == SPhpMemberInfo());
    // Copies count as seen and keep every other field.
    node.m_bUsed = 0;
    node.m_bSortByPos = 1;
    node.m_nExtra = -7;
    node = node;
    const SSemanticTreeNode again = node;
    EXPECT_EQ(again.m_bUsed, 1);
    EXPECT_EQ(again.m_bSortByPos, 1);
    EXPECT_EQ(again.m_nExtra, -7);
    EXPECT_EQ(again.m_Info->m_aParams.size(), 2u);
}

// Random writes, whole assignments, copies, moves and swaps over four details against four plain
// values: each reads as its model after every step, and one whose model is default after a copy
// or a whole assignment holds no block.
// Details assigned over a node's details (a tree copied into the nodes of the last one) are
// written into the block it has, texts and all, so that the copy allocates nothing for them;
// default details assigned leave no block, and a node without a block gets one only for details
// that are not default.
TEST(MemberDetails, DetailsAssignedOverDetailsAreWrittenIntoTheBlockThereIs)
{
    SPhpMemberInfo tag;
    tag.m_sValue = L"<div class=\"entry-content wp-block-post-content\">";
    tag.m_sType = L"element";
    SPhpMemberInfo other;
    other.m_sType = L"a type long enough to need a block of its own";
    other.m_aParams = {L"$a", L"$b"};
    struct SCase
    {
        const char* szWhat;
        const SPhpMemberInfo* pTarget; // null: no block
        const SPhpMemberInfo* pSource; // null: no block; default: a block of default details
        bool bBlock;
        bool bSameBlock;
    };
    const SPhpMemberInfo none;
    const SCase aCases[] = {
        {"none over none", nullptr, nullptr, false, false},
        {"details over none", nullptr, &tag, true, false},
        {"none over details", &tag, nullptr, false, false},
        {"default details over details", &tag, &none, false, false},
        {"details over details", &other, &tag, true, true},
        {"the same details over details", &tag, &tag, true, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        CMemberDetails target, source;
        if (c.pTarget)
            target = *c.pTarget;
        if (c.pSource == &none)
            source.Edit();
        else if (c.pSource)
            source = *c.pSource;
        const SPhpMemberInfo* pBefore = target.HasBlock() ? &*target : nullptr;
        target = source;
        EXPECT_EQ(*target, c.pSource ? *c.pSource : none);
        EXPECT_EQ(target.HasBlock(), c.bBlock);
        if (c.bSameBlock)
        {
            EXPECT_EQ(&*target, pBefore);
        }
        // The copy stands apart from the source.
        if (source.HasBlock() && target.HasBlock())
        {
            EXPECT_NE(&*target, &*source);
        }
    }
}

TEST(MemberDetails, RandomWritesCopiesAndMovesReadAsAModelOfPlainDetails)
{
    std::mt19937 random(224);
    std::array<CMemberDetails, 4> aDetails;
    std::array<SPhpMemberInfo, 4> aModel;
    const std::wstring aTexts[] = {L"", L"int", L"\\NS\\Type", L"string|null"};
    const CTextPoint aPoints[] = {CTextPoint(-1, -1), CTextPoint(0, 0), CTextPoint(12, 300000)};
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int nStep = 0; nStep < 20000; ++nStep)
    {
        const int i = pick(4), j = pick(4);
        CMemberDetails& d = aDetails[i];
        SPhpMemberInfo& m = aModel[i];
        bool bCompact = false;
        switch (pick(11))
        {
        case 0:
        {
            const std::wstring& s = aTexts[pick(4)];
            d.Set(&SPhpMemberInfo::m_sType, s);
            m.m_sType = s;
            break;
        }
        case 1:
        {
            const std::wstring& s = aTexts[pick(4)];
            d.Set(&SPhpMemberInfo::m_sReturnType, s);
            m.m_sReturnType = s;
            break;
        }
        case 2:
        {
            const CTextPoint pt = aPoints[pick(3)];
            d.Set(&SPhpMemberInfo::m_ptBody, pt);
            m.m_ptBody = pt;
            break;
        }
        case 3:
        {
            const int n = pick(3) == 0 ? 0 : pick(6) - 2;
            d.Set(&SPhpMemberInfo::m_nVisibility, n);
            m.m_nVisibility = n;
            break;
        }
        case 4:
        {
            const std::wstring& s = aTexts[pick(4)];
            d.Edit().m_aParams.push_back(s);
            m.m_aParams.push_back(s);
            break;
        }
        case 5:
            d.Set(&SPhpMemberInfo::m_aParams, std::vector<std::wstring>());
            m.m_aParams.clear();
            break;
        case 6:
            aDetails[i] = aDetails[j];
            aModel[i] = aModel[j];
            // Assigned to itself a node's details stay as they were.
            bCompact = i != j;
            break;
        case 7:
            aDetails[i] = aModel[j];
            aModel[i] = aModel[j];
            bCompact = true;
            break;
        case 8:
        {
            SPhpMemberInfo info = aModel[j];
            aDetails[i] = std::move(info);
            aModel[i] = aModel[j];
            bCompact = true;
            break;
        }
        case 9:
            if (i != j)
            {
                aDetails[i] = std::move(aDetails[j]);
                aDetails[j] = CMemberDetails();
                aModel[i] = aModel[j];
                aModel[j] = SPhpMemberInfo();
            }
            break;
        default:
            std::swap(aDetails[i], aDetails[j]);
            std::swap(aModel[i], aModel[j]);
            break;
        }
        for (int k = 0; k < 4; ++k)
        {
            ASSERT_EQ(*aDetails[k], aModel[k]) << "step " << nStep << ", details " << k;
            if (!aDetails[k].HasBlock())
            {
                ASSERT_EQ(aModel[k], SPhpMemberInfo()) << "step " << nStep;
            }
        }
        if (bCompact)
        {
            ASSERT_EQ(aDetails[i].HasBlock(), !(aModel[i] == SPhpMemberInfo())) << "step " << nStep;
        }
    }
}

// A member's help kept a byte a character: every text reads back as it was given, compares as
// the wide string it was made of, and takes the bytes its widest character asks for.
TEST(NarrowText, ReadsBackAsGivenAndTakesAByteACharacterBelow256)
{
    const struct
    {
        const char* szWhat;
        std::wstring sText;
        std::size_t nBytesEach; // 0: no block
    } aCases[] = {
        {"empty", L"", 0},
        {"ASCII", L"\nDefinition\n    add($a, $b)\n", 1},
        {"Latin-1 up to 0xFF", L"caf\u00e9 \u00ff \u00a0", 1},
        {"a NUL inside", std::wstring(L"a\0b", 3), 1},
        {"the first past Latin-1", L"x\u0100", 4},
        {"Cyrillic", L"\u041f\u0440\u0438\u0432\u0435\u0442", 4},
        {"past the BMP", L"emoji \U0001F600 end", 4},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        const CNarrowText text(c.sText);
        EXPECT_EQ(text.Text(), c.sText);
        EXPECT_EQ(std::wstring(text), c.sText);
        EXPECT_EQ(text.size(), c.sText.size());
        EXPECT_EQ(text.empty(), c.sText.empty());
        EXPECT_TRUE(text == c.sText);
        EXPECT_TRUE(text == std::wstring_view(c.sText));
        EXPECT_EQ(text.Bytes(), c.nBytesEach ? 8 + c.sText.size() * c.nBytesEach : 0);
        // One character more, or one changed, is another text.
        EXPECT_FALSE(text == c.sText + L"x");
        if (!c.sText.empty())
        {
            std::wstring sOther = c.sText;
            sOther.back() = sOther.back() == L'q' ? L'r' : L'q';
            EXPECT_FALSE(text == sOther);
            EXPECT_FALSE(text == CNarrowText(sOther));
            EXPECT_FALSE(text == c.sText.substr(0, c.sText.size() - 1));
        }
        const CNarrowText copy = text;
        EXPECT_TRUE(copy == text);
        CNarrowText moved = CNarrowText(c.sText);
        EXPECT_TRUE(moved == text);
    }
    EXPECT_TRUE(CNarrowText(L"abc") == L"abc");
    EXPECT_FALSE(CNarrowText(L"abc") == L"abd");
    EXPECT_TRUE(CNarrowText() == L"");
    EXPECT_TRUE(CNarrowText(static_cast<const wchar_t*>(nullptr)).empty());
}

// Seeded writes, copies, moves and self-assignments of a few texts of either width against plain
// wide strings: every text reads as its model, and texts compare as their models do.
TEST(NarrowText, RandomWritesCopiesAndMovesReadAsWideStrings)
{
    std::mt19937 random(20270103);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const wchar_t aAlphabet[] = {L'a', L' ', L'\n', L'\u00e9', L'\u00ff', L'\u0100', L'\u20ac', L'\U0001F600', L'\0'};
    const auto randomText = [&]
    {
        std::wstring s(pick(40), L'a');
        // Most texts stay below 256, as a project's help does.
        const std::size_t nKinds = pick(4) == 0 ? std::size(aAlphabet) : 5;
        for (wchar_t& c : s)
            c = aAlphabet[pick(nKinds)];
        return s;
    };
    std::array<CNarrowText, 5> aTexts;
    std::array<std::wstring, 5> aModel;
    for (int nStep = 0; nStep < 4000; ++nStep)
    {
        const std::size_t i = pick(aTexts.size()), j = pick(aTexts.size());
        switch (pick(5))
        {
        case 0:
        {
            const std::wstring s = randomText();
            aTexts[i] = s;
            aModel[i] = s;
            break;
        }
        case 1:
            aTexts[i] = aTexts[j];
            aModel[i] = aModel[j];
            break;
        case 2:
            aTexts[i] = std::move(aTexts[j]);
            aModel[i] = aModel[j];
            if (i != j)
            {
                aTexts[j] = CNarrowText();
                aModel[j].clear();
            }
            break;
        case 3:
            aTexts[i] = std::wstring_view(aModel[j]).substr(0, pick(aModel[j].size() + 1));
            aModel[i] = aTexts[i].Text();
            ASSERT_EQ(aModel[i], aModel[j].substr(0, aModel[i].size()));
            break;
        default:
            aTexts[i] = CNarrowText();
            aModel[i].clear();
            break;
        }
        for (std::size_t k = 0; k < aTexts.size(); ++k)
        {
            ASSERT_EQ(aTexts[k].Text(), aModel[k]) << "step " << nStep;
            ASSERT_EQ(aTexts[k] == aTexts[i], aModel[k] == aModel[i]) << "step " << nStep;
        }
    }
}

// Help texts written into a node's details: the node reads them back whole, and an empty one
// written makes no block.
TEST(NarrowText, AHelpWrittenIntoANodesDetailsReadsBackWhole)
{
    const std::wstring sHelp = L"\nDefinition\n    esc_html( $text )\n\nDescription\n     Escaping for HTML "
                               L"blocks \u2014 caf\u00e9.";
    SSemanticTreeNode node(L"esc_html", nullptr, 0, 3, 8, 3);
    node.m_Info.Set(&SPhpMemberInfo::m_sValue, std::wstring());
    EXPECT_FALSE(node.m_Info.HasBlock());
    node.m_Info.Set(&SPhpMemberInfo::m_sValue, sHelp);
    ASSERT_TRUE(node.m_Info.HasBlock());
    EXPECT_EQ(node.m_Info->m_sValue.Text(), sHelp);
    const SSemanticTreeNode copy = node;
    EXPECT_EQ(copy.m_Info->m_sValue.Text(), sHelp);
    EXPECT_TRUE(copy.m_Info == node.m_Info);
    SPhpMemberInfo other = *node.m_Info;
    other.m_sValue = sHelp + L" ";
    EXPECT_FALSE(other == *node.m_Info);
}

} // namespace
