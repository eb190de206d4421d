// What makes a member small: pooled file paths (one copy of a path, shared by every location in
// that file, gone with the last of them, safe on any thread) and details packed into one block.

#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/PhpMember/PhpMember.h"
#include "Lib/PhpMember/SharedPath.h"

#include "Lib/SynxBase/DefRegions.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <thread>
#include <vector>

namespace QM::SyntaxParser
{
namespace
{

TEST(SharedPathTest, OneTextIsOneEntryUntilItsLastHolderGoes)
{
    const std::size_t nBefore = CSharedPath::PooledCount();
    {
        const CSharedPath a(L"/srv/site/a.php");
        CSharedPath b = CSharedPath(std::wstring(L"/srv/site/") + L"a.php");
        const CSharedPath other(L"/srv/site/b.php");
        EXPECT_EQ(a, b);
        EXPECT_EQ(&a.str(), &b.str()) << "two copies of one path";
        EXPECT_FALSE(a == other);
        EXPECT_EQ(a, L"/srv/site/a.php");
        EXPECT_EQ(CSharedPath::PooledCount(), nBefore + 2);

        // Looking up adds nothing; a path nobody holds is not there.
        EXPECT_EQ(CSharedPath::Find(L"/srv/site/a.php"), a);
        EXPECT_TRUE(CSharedPath::Find(L"/srv/site/none.php").empty());
        EXPECT_EQ(CSharedPath::PooledCount(), nBefore + 2);

        // Copies and moves hold it; the moved-from one is the empty path.
        CSharedPath moved(std::move(b));
        EXPECT_TRUE(b.empty()); // NOLINT(bugprone-use-after-move): moving leaves the empty path
        b = other;
        EXPECT_EQ(b, other);
        b = a;
        b = b;
        EXPECT_EQ(b, L"/srv/site/a.php");
    }
    EXPECT_EQ(CSharedPath::PooledCount(), nBefore);
    EXPECT_TRUE(CSharedPath::Find(L"/srv/site/a.php").empty());

    // The empty text is the empty path and takes nothing from the pool.
    const CSharedPath empty(L"");
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty, CSharedPath());
    EXPECT_EQ(empty.str(), L"");
    EXPECT_EQ(CSharedPath::PooledCount(), nBefore);
}

// Threads making, copying, handing on and dropping paths of a few texts at once, so that a
// path's last holder lets go while another thread asks the pool for it: every path keeps its
// text, and the pool ends as it began.
TEST(SharedPathTest, ThreadsMakingAndDroppingTheSamePathsKeepThePoolWhole)
{
    const std::size_t nBefore = CSharedPath::PooledCount();
    std::vector<std::wstring> aTexts;
    for (int i = 0; i < 6; ++i)
        aTexts.push_back(L"/threads/f" + std::to_wstring(i) + L".php");
    std::vector<std::thread> aThreads;
    std::vector<int> aWrong(4, 0);
    for (unsigned t = 0; t < aWrong.size(); ++t)
        aThreads.emplace_back(
            [&, t]
            {
                std::mt19937 random(20261220 + t);
                std::vector<CSharedPath> aHeld(8);
                for (int i = 0; i < 20000; ++i)
                {
                    CSharedPath& slot = aHeld[random() % aHeld.size()];
                    switch (random() % 4)
                    {
                    case 0: slot = CSharedPath(aTexts[random() % aTexts.size()]); break;
                    case 1: slot = aHeld[random() % aHeld.size()]; break;
                    case 2: slot = CSharedPath::Find(aTexts[random() % aTexts.size()]); break;
                    default: slot = CSharedPath(); break;
                    }
                    if (!slot.empty() && (slot.size() != aTexts[0].size() || slot.str().rfind(L"/threads/", 0) != 0))
                        ++aWrong[t];
                }
            });
    for (std::thread& thread : aThreads)
        thread.join();
    for (const int nWrong : aWrong)
        EXPECT_EQ(nWrong, 0);
    EXPECT_EQ(CSharedPath::PooledCount(), nBefore);
}

// A member's details of every kind of text: each reads back from the block as it was, and the
// block takes a byte a character for Latin-1 text, four for any other.
TEST(PackedMemberInfoTest, DetailsReadBackAndLatinOneTextTakesAByteACharacter)
{
    struct SCase
    {
        const char* szCase;
        std::wstring sText;
        std::size_t nBytesPerChar;
    };
    const SCase aCases[] = {
        {"ASCII", L"string|int $value", 1},
        {"Latin-1", L"Gr\u00f6\u00dfe \u00ff", 1},
        {"beyond Latin-1", L"\u20ac price", 4},
        {"beyond the first plane", L"smile \U0001F600", 4},
        {"semicolons", L";s;;", 1},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szCase);
        SPhpMemberInfo info;
        info.m_sType = c.sText;
        info.m_aBases = {L"Base", c.sText};
        info.m_sReturnType = L"int";
        info.m_sValue = c.sText + c.sText;
        info.m_aParams = {L"", c.sText};
        info.m_ptBody = {3, 40};
        info.m_nVisibility = 2;
        info.m_nStatic = 1;
        const CPackedMemberInfo packed(info);
        EXPECT_EQ(packed.Unpacked(), info);
        EXPECT_EQ(packed.Type(), info.m_sType);
        EXPECT_EQ(packed.Bases(), info.m_aBases);
        EXPECT_EQ(packed.ReturnType(), info.m_sReturnType);
        EXPECT_EQ(packed.Value(), info.m_sValue);
        EXPECT_EQ(packed.Params(), info.m_aParams);
        EXPECT_EQ(packed.Body(), info.m_ptBody);
        EXPECT_EQ(packed.Visibility(), 2);
        EXPECT_EQ(packed.Static(), 1);
        EXPECT_EQ(packed, info);
        // The numbers, one length per text (seven texts), the texts' characters.
        const std::size_t nChars = 5 * c.sText.size() + 4 + 3;
        const std::size_t nWide = 5 * c.sText.size();
        EXPECT_EQ(packed.BlockSize(),
                  7 * 4 + 7 * 4 + (nChars - nWide) + nWide * c.nBytesPerChar)
            << "bytes of the block";
        const CPackedMemberInfo copy(packed);
        EXPECT_EQ(copy, packed);
        EXPECT_EQ(copy.Unpacked(), info);
    }
    // Details left as they are by default take no block; any change takes one.
    EXPECT_EQ(CPackedMemberInfo(SPhpMemberInfo()).BlockSize(), 0u);
    EXPECT_EQ(CPackedMemberInfo().Unpacked(), SPhpMemberInfo());
    EXPECT_EQ(CPackedMemberInfo().Body(), SPhpMemberInfo().m_ptBody);
    SPhpMemberInfo oneParam;
    oneParam.m_aParams = {L""};
    EXPECT_GT(CPackedMemberInfo(oneParam).BlockSize(), 0u);
    EXPECT_EQ(CPackedMemberInfo(oneParam).Params(), oneParam.m_aParams);
    EXPECT_FALSE(CPackedMemberInfo(oneParam) == CPackedMemberInfo());
}

// The code model's tree over one file's many members: the file's path is held once, by every
// location, and goes from the pool when the file goes from the tree.
TEST(PackedMemberInfoTest, AFilesMembersShareOnePathThatGoesWithTheFile)
{
    CDefRegions regions;
    const ISynRegion* pFunction = regions.m_pPhp->m_pFunction->m_pName;
    const std::wstring sFile = L"/srv/shared-path-test/functions.php";
    const std::size_t nBefore = CSharedPath::PooledCount();
    CCodeStructureTree<CPhpMember> model;
    tree<SSemanticTreeNode> source;
    auto* pTop = source.append_top(SSemanticTreeNode(L"", nullptr, 0, 0, 0, 0));
    for (int i = 0; i < 200; ++i)
    {
        SSemanticTreeNode node(L"f" + std::to_wstring(i), pFunction, 0, i, 9, i);
        node.m_Info.Edit().m_sValue = L"Does thing " + std::to_wstring(i);
        source.append_child(pTop, node);
    }
    model.UpdateFile(source, sFile);
    ASSERT_EQ(CSharedPath::PooledCount(), nBefore + 1);
    const std::wstring* pShared = nullptr;
    int nMembers = 0;
    for (auto* c = model.GetRoot()->first_child; c; c = c->next_sibling, ++nMembers)
    {
        ASSERT_EQ(c->data.m_aLocations.size(), 1u);
        if (!pShared)
            pShared = &c->data.m_aLocations[0].file.str();
        EXPECT_EQ(&c->data.m_aLocations[0].file.str(), pShared) << "a copy of the path of its own";
        EXPECT_EQ(c->data.m_Info.Value(), L"Does thing " + c->data.m_sName.substr(1));
    }
    EXPECT_EQ(nMembers, 200);
    model.RemoveFile(sFile);
    EXPECT_EQ(model.GetRoot()->first_child, nullptr);
    EXPECT_EQ(CSharedPath::PooledCount(), nBefore);
}

} // namespace
} // namespace QM::SyntaxParser
