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

} // namespace
