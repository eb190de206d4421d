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

// A command that replaces lines deletes them and then inserts their new text; a pass that read the
// text between the two stores an area that ends where the lines were taken out. The insertion it
// did not see moves that end again, as it moved the area the pass replaces, so the lines stay the
// language's whenever the store comes.
TEST(StructuresKeeper, AnAreaFromAnOlderTextFollowsTheEditsMadeSince)
{
    const std::wstring sLines = L"$a = 1;\n$b = 2;\n$c = 3;\n";
    for (const bool bStoreBeforeTheParserHears : {true, false})
    {
        SCOPED_TRACE(bStoreBeforeTheParserHears);
        CSynxStructuresKeeper keeper;
        keeper.AddLanguage(L"PHP");
        QM::Editor::CDocBufferNew buffer(L"<?php\n" + sLines);
        keeper.ConnectToDocument(&buffer);
        CCodeArea whole;
        whole.AddRange(5, 0, 0, 4);
        keeper.SetCodeArea(L"PHP", whole, keeper.GetTextVersion());

        QM::Editor::CTextIterator from = buffer.Begin(), to = buffer.Begin();
        from.SetPos(0, 1);
        to.SetPos(0, 4);
        buffer.DeleteText(from, to);
        const TTextVersion nBetween = keeper.GetStructures(L"PHP").m_nVersion;
        CCodeArea read; // what the pass found in the text between the two edits
        read.AddRange(5, 0, 0, 1);
        const SChangedRange deleted{{0, 1}, {0, 4}, L"", SChangedRange::Deleted};
        keeper.OnTextChanged(deleted);
        QM::Editor::CTextIterator at = buffer.Begin();
        at.SetPos(0, 1);
        buffer.InsertText(at, sLines);
        const SChangedRange inserted{{0, 1}, {0, 4}, sLines, SChangedRange::Inserted};
        if (!bStoreBeforeTheParserHears)
            keeper.OnTextChanged(inserted);
        keeper.SetSemanticTree(L"PHP", CSemanticTree(), nBetween);
        keeper.SetCodeArea(L"PHP", read, nBetween);
        if (bStoreBeforeTheParserHears)
            keeper.OnTextChanged(inserted);

        EXPECT_EQ(keeper.GetLanguageAt(2, 2), L"PHP");
        const auto aRanges = keeper.GetCodeArea(L"PHP")->GetRanges();
        ASSERT_EQ(aRanges.size(), 1u);
        EXPECT_EQ(aRanges[0].end, CTextPoint(0, 4));

        // An area of the newest text stands as it is.
        keeper.SetCodeArea(L"PHP", read, keeper.GetTextVersion());
        EXPECT_EQ(keeper.GetLanguageAt(2, 2), L"");
    }
}

} // namespace
} // namespace QM::SyntaxParser
