// The running program's code model: the parser component's code structure, brought up with the
// main frame, takes the members of the documents open in its views once the user pauses, and
// lets a closed document's members go.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Synx/Components/Semantic/TreeDump.h"

#include <QElapsedTimer>

#include <set>
#include <string>

using namespace DocTest;

namespace
{

using CTree = QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>;

QM::SyntaxParser::ICodeStructure* CodeModel()
{
    auto* pComponent =
        dynamic_cast<QM::SyntaxParser::IParserComponent*>(Host().GetComponent(L"IParserComponent").get());
    return pComponent ? pComponent->GetCodeStructure() : nullptr;
}

// The names below "root" with a place in the file.
std::set<std::wstring> MembersOf(CTree& tree, const std::wstring& sFile)
{
    std::lock_guard lock(tree.m_cs);
    std::set<std::wstring> names;
    for (auto* c = tree.GetRoot()->first_child; c; c = c->next_sibling)
        if (c->data.HasLocationIn(sFile))
            names.insert(c->data.m_sName);
    return names;
}

std::set<std::wstring> RootNames(CTree& tree)
{
    std::lock_guard lock(tree.m_cs);
    std::set<std::wstring> names;
    for (auto* c = tree.GetRoot()->first_child; c; c = c->next_sibling)
        names.insert(c->data.m_sName);
    return names;
}

std::wstring Joined(const std::set<std::wstring>& names)
{
    std::wstring s;
    for (const std::wstring& sName : names)
        s += sName + L" ";
    return s;
}

// The PHP semantic tree the parser document of the editor's document keeps.
std::wstring KeptTree(CQuillmereDoc* pDocument)
{
    auto* pComponent =
        dynamic_cast<QM::SyntaxParser::IParserComponent*>(Host().GetComponent(L"IParserComponent").get());
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pParser =
        pComponent ? pComponent->GetSynxDocManager()->GetDocument(pDocument) : nullptr;
    if (!pParser || !pParser->GetStructuresKeeper())
        return L"(no parser document)\n";
    QM::SyntaxParser::CSemanticTree copy;
    pParser->GetStructuresKeeper()->GetSemanticTree(L"PHP", copy);
    return QM::SyntaxParser::DumpSemanticTree(copy);
}

class CodeModelHostTest : public CDocFixture
{
};

TEST_F(CodeModelHostTest, TwoOpenDocumentsPutTheirMembersIntoThePhpTreeWithinASecond)
{
    QM::SyntaxParser::ICodeStructure* pModel = CodeModel();
    ASSERT_NE(pModel, nullptr);
    CTree& tree = *pModel->GetPhpTree();
    // The containers stand in the tree from start-up.
    for (const wchar_t* szRoot : {L"__GLOBAL__", L"__LIBRARY__", L"__PREPARSED__"})
        EXPECT_TRUE(RootNames(tree).count(szRoot)) << Win::ToUtf8(szRoot);

    CQuillmereDoc* pA = Open(L"a.php", "<?php\nclass Cart {\n  function add() {}\n}\nfunction helper() {}\n");
    CQuillmereDoc* pB = Open(L"b.php", "<?php\nfunction render_page() { helper(); }\n");
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);
    // The documents are open and parsed: the pause starts.
    QElapsedTimer clock;
    clock.start();
    const std::set<std::wstring> aWanted = {L"Cart", L"helper"};
    const std::set<std::wstring> bWanted = {L"render_page"};
    ASSERT_TRUE(PumpUntil([&] { return MembersOf(tree, File(L"a.php")) == aWanted &&
                                       MembersOf(tree, File(L"b.php")) == bWanted; },
                          5000));
    // Half a second's pause after the last parse; the rest is room for a busy machine.
    EXPECT_LT(clock.elapsed(), 1500);

    // Closing a file that no project holds takes its members away.
    const std::wstring sB = File(L"b.php");
    pB->OnCloseDocument();
    Pump();
    EXPECT_TRUE(MembersOf(tree, sB).empty());
    EXPECT_EQ(MembersOf(tree, File(L"a.php")), aWanted);
}

// Typing renames a function in one open document and a class in another (each rename ends
// with a blank, one of the characters after which the PHP parser reads its stretch again);
// once the typing stops, the new names stand in the PHP tree in place of the old ones within
// a second.
TEST_F(CodeModelHostTest, TypingInTwoDocumentsReachesThePhpTreeWithinASecondOfThePause)
{
    QM::SyntaxParser::ICodeStructure* pModel = CodeModel();
    ASSERT_NE(pModel, nullptr);
    CTree& tree = *pModel->GetPhpTree();
    CQuillmereDoc* pA = Open(L"ta.php", "<?php\nfunction first_() {}\n");
    CQuillmereDoc* pB = Open(L"tb.php", "<?php\nclass Second_ {}\n");
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return MembersOf(tree, File(L"ta.php")) == std::set<std::wstring>{L"first_"} &&
                                       MembersOf(tree, File(L"tb.php")) == std::set<std::wstring>{L"Second_"}; },
                          5000));

    // The letters first, the blank once the parse of the letters is through: a blank typed while
    // the parser still reads the letters' change is at times not read again (the documents' own
    // trees keep the old name), which the parser's re-reading is to answer, not the code model.
    PutCaret(pA, 15, 1);
    Type(ViewOf(pA), "typed");
    PutCaret(pB, 13, 1);
    Type(ViewOf(pB), "Typed");
    Pump(300);
    PutCaret(pA, 20, 1);
    Type(ViewOf(pA), " ");
    PutCaret(pB, 18, 1);
    Type(ViewOf(pB), " ");

    ASSERT_EQ(TextOf(pA), L"<?php\nfunction first_typed () {}\n");
    ASSERT_EQ(TextOf(pB), L"<?php\nclass Second_Typed  {}\n");
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            return MembersOf(tree, File(L"ta.php")) == std::set<std::wstring>{L"first_typed"} &&
                   MembersOf(tree, File(L"tb.php")) == std::set<std::wstring>{L"Second_Typed"};
        },
        5000))
        << Win::ToUtf8(Joined(MembersOf(tree, File(L"ta.php")))) << " / "
        << Win::ToUtf8(Joined(MembersOf(tree, File(L"tb.php")))) << "\nthe documents' own trees:\n"
        << Win::ToUtf8(KeptTree(pA)) << Win::ToUtf8(KeptTree(pB));
    // The feeders wait half a second after the last change; the rest is room for a busy machine.
    EXPECT_LT(clock.elapsed(), 1500);
}

} // namespace
