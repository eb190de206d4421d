// The type parsers under load in the running program: while the documents' passes type their
// variables (reading the code model's members and the function-types keeper), the user-interface
// thread types into the documents, asks for full passes, changes the code model's members and
// has the keeper refill, in a seeded random order. Run under ThreadSanitizer by tools/tsan; here
// it checks that the types come out as a quiet document's would.
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "tests/integration/synx/ProgramParser.h"

#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>

using namespace DocTest;

namespace VarTypesStressTests
{

using CTree = QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>;

QM::SyntaxParser::IParserComponent& Parser()
{
    return *dynamic_cast<QM::SyntaxParser::IParserComponent*>(Host().GetComponent(L"IParserComponent").get());
}

bool RunUntil(const std::function<bool()>& fnDone, int nMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!fnDone())
    {
        if (clock.elapsed() > nMs)
            return false;
        Win::CApp::PumpMessages(20);
    }
    return true;
}

bool ModelHolds(CTree& tree, const std::wstring& sName)
{
    std::lock_guard lock(tree.m_cs);
    for (CTree::node* n = tree.GetRoot(); n; n = CTree::next(n))
        if (n->data.m_sName == sName)
            return true;
    return false;
}

std::optional<std::wstring> TypeOf(QM::SyntaxParser::ISynxDocument& document, const std::wstring& sLanguage,
                                   const std::wstring& sName)
{
    QM::SyntaxParser::CSemanticTree copy;
    document.GetStructuresKeeper()->GetSemanticTree(sLanguage, copy);
    QM::SyntaxParser::CDefRegions& regions = *Parser().GetDefRegions();
    const QM::SyntaxParser::ISynRegion* pVar =
        sLanguage == L"PHP" ? regions.m_pPhp->m_pVar->m_pName : regions.m_pJs->m_pVar->m_pName;
    for (auto* n = copy.begin(); n; n = QM::SyntaxParser::CSemanticTree::next(n))
        if (n->data.m_pRegion == pVar && (n->data.m_sName == sName || n->data.m_sName == L"$" + sName))
            return n->data.m_Info->m_sType;
    return std::nullopt;
}

const char* const kModel = R"(<?php
class StressCee
{
    public $deep;
}

class StressBee
{
    /**
     * @return StressCee
     */
    public function make()
    {
        return new StressCee();
    }
}

/**
 * @return StressBee
 */
function stressBee()
{
    return new StressBee();
}
)";

class VarTypesStress : public CDocFixture
{
};

TEST_F(VarTypesStress, EditsModelChangesAndRefillsWhilePassesTypeVariables)
{
    CTree& php = *Parser().GetCodeStructure()->GetPhpTree();
    ASSERT_TRUE(ProgramParser::AskForDefinitionTables(m_folder.W()));
    ASSERT_TRUE(RunUntil([&] { return ModelHolds(php, L"json_encode"); }));
    ASSERT_NE(Open(L"stressmodel.php", kModel), nullptr);
    ASSERT_TRUE(RunUntil([&] { return ModelHolds(php, L"StressBee") && ModelHolds(php, L"stressBee"); }));

    std::string sPhp = "<?php\n";
    std::string sJs;
    for (int i = 0; i < 200; ++i)
    {
        const std::string n = std::to_string(i);
        sPhp += "$b" + n + " = new StressBee;\n$a" + n + " = $b" + n + "->make();\n$c" + n + " = stressBee()->make();\n";
        sJs += "var e" + n + " = document.getElementById('x" + n + "');\nvar k" + n + " = e" + n +
               ".getContext('2d');\n";
    }
    CQuillmereDoc* pPhp = Open(L"stress.php", sPhp);
    CQuillmereDoc* pJs = Open(L"stress.js", sJs);
    ASSERT_NE(pPhp, nullptr);
    ASSERT_NE(pJs, nullptr);
    auto pPhpDocument = Parser().GetSynxDocManager()->GetDocument(pPhp);
    auto pJsDocument = Parser().GetSynxDocManager()->GetDocument(pJs);

    QM::SyntaxParser::ICodeStructure* pModel = Parser().GetCodeStructure();
    const QM::SyntaxParser::ISynRegion* pFunction = Parser().GetDefRegions()->m_pPhp->m_pFunction->m_pName;
    std::mt19937 random(20261221);
    std::vector<CTree::node*> aAdded;
    for (int nStep = 0; nStep < 160; ++nStep)
    {
        switch (random() % 5)
        {
        case 0:
            // A comment typed at the start of the last line: the next pass is a partial one.
            PutCaret(nStep % 2 ? static_cast<QM::SDK::IDocument*>(pPhp) : pJs, 0, nStep % 2 ? 601 : 400);
            Type(ViewOf(nStep % 2 ? pPhp : pJs), "//x");
            break;
        case 1:
            // A whole pass through the parser itself: its background consumers (the semantic
            // and type parsers) are served on the parser's worker thread.
            if (auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(
                    (nStep % 2 ? pPhpDocument : pJsDocument)->GetComponent(L"IParser")))
                pParser->Parse(true);
            break;
        case 2:
            pModel->sigProjectParsed();
            pModel->sigLibraryMembersMerged();
            break;
        case 3:
        {
            QM::SyntaxParser::CPhpMember member(L"stress_fn_" + std::to_wstring(nStep), pFunction);
            QM::SyntaxParser::SPhpMemberInfo info;
            info.m_sReturnType = L"StressCee";
            member.m_Info = info;
            aAdded.push_back(php.InsertMember(php.GetRoot(), std::move(member)));
            break;
        }
        default:
            if (!aAdded.empty())
            {
                // As the code model's own erasures do: the views that mirror the tree let go first.
                php.sigMemberErased(aAdded.back());
                php.Erase(aAdded.back());
                aAdded.pop_back();
            }
        }
        Pump(int(random() % 30));
    }
    for (CTree::node* n : aAdded)
    {
        php.sigMemberErased(n);
        php.Erase(n);
    }
    pModel->sigProjectParsed();

    // A last full pass of each, as a quiet document would have.
    pPhpDocument->Parse(true);
    pJsDocument->Parse(true);
    const auto Typed = [&] {
        return TypeOf(*pPhpDocument, L"PHP", L"a7") == std::optional<std::wstring>(L"StressCee") &&
               TypeOf(*pPhpDocument, L"PHP", L"c199") == std::optional<std::wstring>(L"StressCee") &&
               TypeOf(*pJsDocument, L"JS", L"e0") == std::optional<std::wstring>(L"DOMElement") &&
               TypeOf(*pJsDocument, L"JS", L"k150") == std::optional<std::wstring>(L"CanvasRenderingContext2D");
    };
    EXPECT_TRUE(RunUntil(Typed, 20000));
    EXPECT_EQ(TypeOf(*pPhpDocument, L"PHP", L"b3"), std::optional<std::wstring>(L"StressBee"));
}

} // namespace VarTypesStressTests
