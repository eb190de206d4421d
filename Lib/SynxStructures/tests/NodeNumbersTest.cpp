// The numbers a wide node keeps for its children, found by the child's address: seeded random
// runs of settings, erasures and clearings against a standard map, over addresses that crowd
// into few slots as a block of nodes does.

#include "Lib/SynxStructures/NodeNumbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace QM::SyntaxParser
{
namespace
{

struct SNode
{
    // The size of a bracket pair's node, so that neighbours' addresses differ as theirs do.
    char aBytes[104];
};

void ExpectSame(const CNodeNumbers<SNode>& numbers, const std::unordered_map<const SNode*, std::uint64_t>& model,
                const std::vector<SNode>& aNodes, int nStep)
{
    ASSERT_EQ(numbers.Size(), model.size()) << "step " << nStep;
    for (const SNode& node : aNodes)
    {
        const std::uint64_t* pFound = numbers.Find(&node);
        const auto it = model.find(&node);
        if (it == model.end())
            ASSERT_EQ(pFound, nullptr) << "step " << nStep << ": a node without a number has one";
        else
        {
            ASSERT_NE(pFound, nullptr) << "step " << nStep << ": a numbered node lost its number";
            ASSERT_EQ(*pFound, it->second) << "step " << nStep;
        }
    }
}

TEST(NodeNumbers, ARandomRunKeepsTheNumbersOfAStandardMapSeed212)
{
    // Nodes side by side, as a pass allocates them: erasing one moves the entries after it in
    // its run of slots back, and a miss must still end at the first empty slot.
    std::vector<SNode> aNodes(3000);
    std::mt19937 random(212);
    CNodeNumbers<SNode> numbers;
    std::unordered_map<const SNode*, std::uint64_t> model;
    for (int nStep = 0; nStep < 40000; ++nStep)
    {
        const SNode* pNode = &aNodes[std::uniform_int_distribution<std::size_t>(0, aNodes.size() - 1)(random)];
        const int nWhat = std::uniform_int_distribution<int>(0, 99)(random);
        if (nWhat < 55)
        {
            const std::uint64_t nNumber = random();
            numbers.Set(pNode, nNumber);
            model[pNode] = nNumber;
        }
        else if (nWhat < 99)
        {
            numbers.Erase(pNode);
            model.erase(pNode);
        }
        else if (nStep % 7 == 0)
        {
            numbers.Clear();
            model.clear();
        }
        else
        {
            numbers.Reserve(model.size() + std::uniform_int_distribution<std::size_t>(0, 5000)(random));
        }
        if (nStep % 997 == 0)
            ExpectSame(numbers, model, aNodes, nStep);
    }
    ExpectSame(numbers, model, aNodes, -1);
    // Every number erased again leaves the table as an empty one answers.
    for (const SNode& node : aNodes)
        numbers.Erase(&node);
    EXPECT_EQ(numbers.Size(), 0u);
    EXPECT_EQ(numbers.Find(&aNodes[0]), nullptr);
}

TEST(NodeNumbers, AnEmptyTableFindsAndErasesNothing)
{
    SNode node{};
    CNodeNumbers<SNode> numbers;
    EXPECT_EQ(numbers.Find(&node), nullptr);
    numbers.Erase(&node);
    numbers.Clear();
    EXPECT_EQ(numbers.Size(), 0u);
    numbers.Set(&node, 7);
    numbers.Set(&node, 9);
    ASSERT_NE(numbers.Find(&node), nullptr);
    EXPECT_EQ(*numbers.Find(&node), 9u);
    EXPECT_EQ(numbers.Size(), 1u);
}

} // namespace
} // namespace QM::SyntaxParser
