// The array keys and the members and types that the PHP usage collectors hand to completion
// after a document has been parsed and has reported it.
#include "Synx/Components/Semantic/tests/PhpDocumentKit.h"

#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/Semantic/PhpUsageParsers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <utility>
#include <vector>

using namespace SemanticHarness;

namespace
{

std::wstring KeysText(const TArrayKeys& keys)
{
    std::wstring s;
    for (const auto& [sPath, aKeys] : keys)
    {
        s += sPath + L":";
        for (const std::wstring& sKey : aKeys)
            s += L" " + sKey;
        s += L"\n";
    }
    return s;
}

std::wstring MembersText(const TUsedMembers& members)
{
    std::wstring s;
    for (const auto& [sExpr, member] : members)
        s += sExpr + L" " + member.m_sName + (member.m_bIsProperty ? L" property\n" : L" method\n");
    return s;
}

std::wstring TypesText(const TKnownTypes& types)
{
    std::wstring s;
    for (const auto& [sExpr, sType] : types)
        s += sExpr + L" " + sType + L"\n";
    return s;
}

class PhpUsageTest : public ::testing::Test
{
protected:
    CDefRegions m_regions;

    std::wstring Keys(const std::wstring& sCode)
    {
        auto pArrays = std::make_shared<CPhpArraysSemanticParser>(&m_regions);
        SPhpDocument document(m_regions, L"<?php " + sCode, false, {pArrays});
        return KeysText(pArrays->GetArrayKeys());
    }
};

TEST_F(PhpUsageTest, KeysPerAccessPath)
{
    struct SCase
    {
        const wchar_t* szCode;
        const wchar_t* szKeys;
    } aCases[] = {
        {L"$a['x']; $a[$k]; $a[\"q\"];", L"a: \"q\" $k 'x'\n"},
        {L"$a[0]; $a[]; $a['x' . $y];", L""},
        {L"$row['user']['name'];", L"row: 'user'\nrow['user']: 'name'\n"},
        {L"$obj->get($a['k'])['z'];", L"a: 'k'\nobj->get($a['k']): 'z'\n"},
        {L"$a ['x'];\n$b[ ' two words ' ];", L"a: 'x'\nb: ' two words '\n"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.szCode)));
        EXPECT_EQ(Keys(c.szCode), c.szKeys);
    }
}

TEST_F(PhpUsageTest, KeysGoWithTheLastArrayAccessAndChangeWithAPassThatMayEndOne)
{
    auto pArrays = std::make_shared<CPhpArraysSemanticParser>(&m_regions);
    SPhpDocument document(m_regions, L"<?php $a['x'];", false, {pArrays});
    EXPECT_EQ(KeysText(pArrays->GetArrayKeys()), L"a: 'x'\n");
    // The pass of a letter typed or deleted alone is not taken: the collection stands until a
    // character that may end a key or a member (a pass hears every stored region).
    for (const wchar_t* szLetter : {L"b", L"_", L"7"})
        EXPECT_FALSE(pArrays->OnParseBegin(Inserted({6, 0}, {7, 0}, szLetter), document.pReader));
    for (const wchar_t* szOther : {L" ", L"]", L"'", L";", L"ab"})
        EXPECT_TRUE(pArrays->OnParseBegin(Inserted({6, 0}, {7, 0}, szOther), document.pReader));
    // The last access deleted: nothing is offered any more.
    document.Reparse(L"<?php $a;");
    EXPECT_EQ(KeysText(pArrays->GetArrayKeys()), L"");
    document.Reparse(L"<?php $b['y'];");
    EXPECT_EQ(KeysText(pArrays->GetArrayKeys()), L"b: 'y'\n");
}

TEST_F(PhpUsageTest, MembersAndTypesPerObjectExpression)
{
    CCodeStructureTree<CPhpMember> code;
    const SPhpRegions& php = *m_regions.m_pPhp;
    auto* pDb = code.InsertMember(code.GetRoot(), CPhpMember(L"Db", php.m_pClass->m_pName));
    // A member with one detail: its type (bReturn: its return type).
    const auto Typed = [](const wchar_t* szName, const ISynRegion* pRegion, const wchar_t* szType, bool bReturn)
    {
        CPhpMember member(szName, pRegion);
        SPhpMemberInfo info;
        (bReturn ? info.m_sReturnType : info.m_sType) = szType;
        member.m_Info = info;
        return member;
    };
    code.InsertMember(pDb, Typed(L"get", php.m_pFunction->m_pName, L"View", true));
    code.InsertMember(pDb, Typed(L"conn", php.m_pVar->m_pName, L"Link", false));
    code.InsertMember(code.GetRoot(), Typed(L"open_db", php.m_pFunction->m_pName, L"Db", true));

    auto pArrow = std::make_shared<CPhpArrowSemanticParser>(&m_regions, &code);
    SPhpDocument document(m_regions,
                          L"<?php $obj->a->b(); $obj->c = 1;\n"
                          L"$x = new Foo(); $obj->y = new Bar; $x = new Baz();\n"
                          L"$z = $obj->f();\n"
                          L"$obj->db = new Db(); $obj->v = $obj->db->get();\n"
                          L"$obj->w = open_db()->conn; $obj->u = $obj->db->nothing();",
                          false, {pArrow});
    EXPECT_EQ(MembersText(pArrow->GetUsedMembers()),
              // The member a on $obj is not recorded, nor what a right-hand side uses.
              L"$obj c property\n"
              L"$obj y property\n"
              L"$obj db property\n"
              L"$obj v property\n"
              L"$obj w property\n"
              L"$obj u property\n"
              L"$obj->a b method\n");
    EXPECT_EQ(TypesText(pArrow->GetKnownTypes()),
              L"$obj->db Db\n$obj->v View\n$obj->w Link\n$obj->y Bar\n$x Foo\n");

    // Without a code model nothing is known of calls and members.
    auto pBlind = std::make_shared<CPhpArrowSemanticParser>(&m_regions, nullptr);
    SPhpDocument blind(m_regions, L"<?php $obj->db = new Db(); $obj->v = $obj->db->get();", false, {pBlind});
    EXPECT_EQ(TypesText(pBlind->GetKnownTypes()), L"$obj->db Db\n");
}

TEST_F(PhpUsageTest, MembersGoWithTheLastUse)
{
    auto pArrow = std::make_shared<CPhpArrowSemanticParser>(&m_regions, nullptr);
    SPhpDocument document(m_regions, L"<?php $o->m();", false, {pArrow});
    EXPECT_EQ(MembersText(pArrow->GetUsedMembers()), L"$o m method\n");
    document.Reparse(L"<?php $o;");
    EXPECT_EQ(MembersText(pArrow->GetUsedMembers()), L"");
}

// A member used on an expression again and again (a property written in many places, a method
// called in many) is one entry for that expression, where it was first used; a property and a
// method of one name are two. Written text, then seeded texts parsed in turn in one document
// against a model that keeps each (expression, member, kind) once in the order of first use.
TEST_F(PhpUsageTest, AMemberIsKeptOnceForItsExpressionInTheOrderOfFirstUse)
{
    auto pArrow = std::make_shared<CPhpArrowSemanticParser>(&m_regions, nullptr);
    SPhpDocument document(m_regions,
                          L"<?php $o->m(); $o->p = 1; $o->m(); $this->q(); $o->p = 2;\n"
                          L"$o->m = 3; $o->m(); $this->q(); $o -> n (); $o->a->m(); $o->a->m();",
                          false, {pArrow});
    EXPECT_EQ(MembersText(pArrow->GetUsedMembers()), L"$o m method\n"
                                                     L"$o p property\n"
                                                     L"$o m property\n"
                                                     L"$o n method\n"
                                                     L"$o->a m method\n"
                                                     L"$this q method\n");

    const std::wstring aExpressions[] = {L"$a", L"$b", L"$this", L"$a->c"};
    const std::wstring aMembers[] = {L"x", L"y", L"z", L"value"};
    std::mt19937 random(224);
    for (int nRound = 0; nRound < 150; ++nRound)
    {
        std::wstring sText = L"<?php\n";
        // Each expression's members in the order of their first uses, a property and a method apart.
        std::map<std::wstring, std::vector<std::pair<std::wstring, bool>>> model;
        for (int i = 0, nCount = int(random() % 40); i < nCount; ++i)
        {
            const std::wstring& sExpr = aExpressions[random() % std::size(aExpressions)];
            const std::wstring& sMember = aMembers[random() % std::size(aMembers)];
            const bool bProperty = random() % 2 == 0;
            sText += sExpr + L"->" + sMember + (bProperty ? L" = " + std::to_wstring(i) + L";\n" : L"();\n");
            auto& aUsed = model[sExpr];
            if (std::find(aUsed.begin(), aUsed.end(), std::pair(sMember, bProperty)) == aUsed.end())
                aUsed.emplace_back(sMember, bProperty);
        }
        std::wstring sExpected;
        for (const auto& [sExpr, aUsed] : model)
            for (const auto& [sMember, bProperty] : aUsed)
                sExpected += sExpr + L" " + sMember + (bProperty ? L" property\n" : L" method\n");
        document.Reparse(sText);
        ASSERT_EQ(MembersText(pArrow->GetUsedMembers()), sExpected) << "round " << nRound << ":\n" << sText;
    }
}

} // namespace
