// The running program reads its definition tables once its frame is shown and the first document
// has opened: the built-in PHP definitions stand below "__GLOBAL__" of the code model's PHP tree
// soon after, and no table was reported broken.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Win/File.h"
#include "Win/Gui/App.h"

#include <QElapsedTimer>

#include <fstream>
#include <sstream>

using namespace DocTest;

namespace
{

using CTree = QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>;

class DefTablesHostTest : public CDocFixture
{
};

bool GlobalHolds(CTree& tree, const std::wstring& sName)
{
    std::lock_guard lock(tree.m_cs);
    const auto* pGlobal = tree.GetRoot()->first_child;
    if (!pGlobal || pGlobal->data.m_sName != L"__GLOBAL__")
        return false;
    for (const auto* c = pGlobal->first_child; c; c = c->next_sibling)
        if (c->data.m_sName == sName)
            return true;
    return false;
}

TEST_F(DefTablesHostTest, TheBuiltInPhpFunctionsStandBelowGlobalAndNoTableWasReportedBroken)
{
    const std::wstring sData = Host().GetProgramFolder() + L"Data/";
    if (!Win::FileExists(sData + L"php_ac.xml"))
        GTEST_SKIP() << "the generated tables are not in the program's Data folder";
    auto* pComponent =
        dynamic_cast<QM::SyntaxParser::IParserComponent*>(Host().GetComponent(L"IParserComponent").get());
    ASSERT_NE(pComponent, nullptr);
    QM::SyntaxParser::ICodeStructure* pModel = pComponent->GetCodeStructure();
    ASSERT_NE(pModel, nullptr);
    // Read at the first idle moment after the frame was shown and a document opened: idle work
    // runs in a loop that waits for events, as the program's own does.
    ASSERT_NE(Open(L"first.php", "<?php\necho json_encode([1]);\n"), nullptr);
    QElapsedTimer clock;
    clock.start();
    while (!GlobalHolds(*pModel->GetPhpTree(), L"json_encode") && clock.elapsed() < 10000)
        Win::CApp::PumpMessages(20);
    EXPECT_TRUE(GlobalHolds(*pModel->GetPhpTree(), L"json_encode"));
    EXPECT_TRUE(GlobalHolds(*pModel->GetJsTree(), L"DOMDocument"));

    std::ifstream log(Win::ToUtf8(Host().GetDataFolder() + L"quillmere.log"));
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_EQ(text.str().find("definition table could not be read"), std::string::npos) << text.str();
}

} // namespace
