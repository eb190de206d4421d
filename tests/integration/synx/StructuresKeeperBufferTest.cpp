// The structures keeper connected to the editor's real document buffer: the positions it
// keeps follow the buffer's edits.

#include "Synx/Components/SynxDocument/SynxStructuresKeeper.h"

#include "Editor/DocBufferNew.h"

#include <gtest/gtest.h>

namespace QM::SyntaxParser
{
namespace
{
using QM::Base::CTextPoint;

TEST(StructuresKeeper, FollowsARealBuffer)
{
    // root
    //   cls  (0,1)-(0,9)
    //     fn   (2,2)-(3,4)
    //   tail (0,10)-(5,10)
    CSemanticTree tree;
    auto root = tree.append_top(SSemanticTreeNode(L"--PHP--", nullptr, 0, 0, 0, 0));
    auto cls = tree.append_child(root, SSemanticTreeNode(L"cls", nullptr, 0, 1, 0, 9));
    tree.append_child(cls, SSemanticTreeNode(L"fn", nullptr, 2, 2, 3, 4));
    tree.append_child(root, SSemanticTreeNode(L"tail", nullptr, 0, 10, 5, 10));

    CSynxStructuresKeeper keeper;
    keeper.AddLanguage(L"PHP");
    keeper.SetSemanticTree(L"PHP", tree);
    QM::Editor::CDocBufferNew buffer(std::wstring(12, L'\n'));
    keeper.ConnectToDocument(&buffer);
    QM::Editor::CTextIterator at = buffer.Begin();
    at.SetPos(0, 2);
    buffer.InsertText(at, L"abc"); // in front of fn on its line
    CSemanticTree saved;
    keeper.GetSemanticTree(L"PHP", saved);
    auto fn = saved.begin()->first_child->first_child;
    EXPECT_EQ(fn->data.m_ptStart, CTextPoint(5, 2));

    QM::Editor::CTextIterator from = buffer.Begin(), to = buffer.Begin();
    from.SetPos(0, 8);
    to.SetPos(0, 10);
    buffer.DeleteText(from, to); // two line breaks: tail moves up
    keeper.GetSemanticTree(L"PHP", saved);
    EXPECT_EQ(saved.begin()->first_child->next_sibling->data.m_ptStart, CTextPoint(0, 8));
    EXPECT_EQ(keeper.GetTextVersion(), 2u);
}

} // namespace
} // namespace QM::SyntaxParser
