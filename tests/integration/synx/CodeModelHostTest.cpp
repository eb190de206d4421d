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

} // namespace
