// The attribute (or tag name) under the caret in a tag, scanned on a real document buffer with
// the parser's real default regions.

#include "Editor/Components/Editor/Commands/TagAttribute.h"
#include "Editor/DocBufferNew.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/SynxBase/DefRegions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QM::Editor::Test
{
namespace
{

using QM::Base::CTextPoint;
using QM::SyntaxParser::SSemanticTreeNode;

struct SNode
{
    int nKind;
    std::wstring sRegion;
    std::wstring sText;
    CTextPoint start;
    CTextPoint end;
};

std::vector<SNode> Describe(const std::vector<SSemanticTreeNode>& aNodes)
{
    std::vector<SNode> a;
    for (const SSemanticTreeNode& n : aNodes)
        a.push_back({n.m_Data, const_cast<QM::SyntaxParser::ISynRegion*>(n.m_pRegion)->GetName(), n.m_sName,
                     n.m_ptStart, n.m_ptEnd});
    return a;
}

void ExpectNodes(const std::vector<SNode>& aGot, const std::vector<SNode>& aWant)
{
    ASSERT_EQ(aGot.size(), aWant.size());
    for (std::size_t i = 0; i < aGot.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(aGot[i].nKind, aWant[i].nKind);
        EXPECT_EQ(aGot[i].sRegion, aWant[i].sRegion);
        EXPECT_EQ(aGot[i].sText, aWant[i].sText);
        EXPECT_EQ(aGot[i].start, aWant[i].start);
        EXPECT_EQ(aGot[i].end, aWant[i].end);
    }
}

TEST(TagAttribute, WhatTheCaretStandsInTable)
{
    const QM::SyntaxParser::CDefRegions regions;
    struct SCase
    {
        const char* szName;
        std::wstring sText;
        int nCaret; // column on line 0; the tag starts at column 0
        std::vector<SNode> aScan;
        std::vector<SNode> aFound;
    };
    const std::wstring kValue = L"Tag Attribute Value";
    const std::wstring kName = L"Tag Attribute Name";
    const SCase aCases[] = {
        {"in the tag name", L"<div class=\"a\">", 3, {{7, L"Tag Name", L"", {0, 0}, {3, 0}}}, {}},
        {"right after the <", L"<div>", 1, {}, {}},
        {"a tag name holds ':'", L"<x:y a=1>", 3, {{7, L"Tag Name", L"", {0, 0}, {3, 0}}}, {}},
        {"inside a quoted value",
         L"<a href=\"xy\" id=z>",
         10,
         {{9, kName, L"href", {3, 0}, {10, 0}}, {11, kValue, L"", {8, 0}, {10, 0}}},
         {{9, kName, L"href", {3, 0}, {10, 0}}, {11, kValue, L"xy", {8, 0}, {12, 0}}}},
        {"after a complete attribute", L"<a href=\"xy\" id=z>", 13, {}, {}},
        {"inside an attribute name", L"<a href=\"xy\">", 5, {}, {}},
        {"an escaped quote does not end the value",
         L"<a t='x\\'y' b>",
         8,
         {{9, kName, L"t", {3, 0}, {8, 0}}, {11, kValue, L"", {5, 0}, {8, 0}}},
         {{9, kName, L"t", {3, 0}, {8, 0}}, {11, kValue, L"x\\'y", {5, 0}, {11, 0}}}},
        {"an unquoted value ends before />",
         L"<img src=a/b.png/>",
         11,
         {{9, kName, L"src", {5, 0}, {11, 0}}, {11, kValue, L"", {9, 0}, {11, 0}}},
         {{9, kName, L"src", {5, 0}, {11, 0}}, {11, kValue, L"a/b.png", {9, 0}, {16, 0}}}},
        {"an attribute name holds '-' but not ':'",
         L"<a data-x=1 x:y=2>",
         10,
         {{9, kName, L"data-x", {3, 0}, {10, 0}}, {11, kValue, L"", {10, 0}, {10, 0}}},
         {{9, kName, L"data-x", {3, 0}, {10, 0}}, {11, kValue, L"1", {10, 0}, {11, 0}}}},
        {"':' ends the name",
         L"<a x:y=2>",
         7,
         {{9, kName, L"y", {5, 0}, {7, 0}}, {11, kValue, L"", {7, 0}, {7, 0}}},
         {{9, kName, L"y", {5, 0}, {7, 0}}, {11, kValue, L"2", {7, 0}, {8, 0}}}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        CDocBufferNew buffer(c.sText);
        ExpectNodes(Describe(ScanTagAttribute(c.nCaret, 0, 0, 0, buffer, regions)), c.aScan);
        ExpectNodes(Describe(FindTagAttribute(c.nCaret, 0, 0, 0, buffer, regions)),
                    c.aFound.empty() ? c.aScan : c.aFound);
    }
}

TEST(TagAttribute, ValuesAcrossLinesAndTheDocumentsEnd)
{
    const QM::SyntaxParser::CDefRegions regions;
    // A value that goes on over a line break keeps its lines.
    CDocBufferNew multi(L"<p title=\"one\ntwo\" x>");
    std::vector<SNode> a = Describe(FindTagAttribute(11, 0, 0, 0, multi, regions));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[1].sText, L"one\ntwo");
    EXPECT_EQ(a[1].end, CTextPoint(4, 1));
    // A value the document ends in has no closing quote: it runs to the end.
    CDocBufferNew open(L"<p title=\"abc");
    a = Describe(FindTagAttribute(11, 0, 0, 0, open, regions));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[1].sText, L"abc");
    EXPECT_EQ(a[1].end, CTextPoint(13, 0));
    // Spaces around "=" are allowed.
    CDocBufferNew spaced(L"<p a = 'v'>");
    a = Describe(FindTagAttribute(8, 0, 0, 0, spaced, regions));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].sText, L"a");
    EXPECT_EQ(a[1].sText, L"v");
    EXPECT_EQ(a[1].end, CTextPoint(10, 0));
}

} // namespace
} // namespace QM::Editor::Test
