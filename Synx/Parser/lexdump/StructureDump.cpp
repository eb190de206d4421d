#include "Synx/Parser/lexdump/StructureDump.h"

#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/Reader.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/SynxDocument/Factories/SynxDocumentManager.h"
#include "Synx/Components/Semantic/TreeDump.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"

#include <cstdlib>

namespace QM::SyntaxParser::LexDump
{

int DumpStructures(int& argc, char** argv, const std::wstring& sLanguage, const std::wstring& sText, bool bBrackets,
                   std::ostream& out, std::ostream& errs)
{
    // The parser component's region pictures need the toolkit, never a screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Win::CApp app(argc, argv);
    CParserComponent component;
    auto* pManager = dynamic_cast<CSynxDocumentManager*>(component.GetSynxDocManager());
    if (!pManager)
        return 1;
    pManager->Init(nullptr);
    auto pReader = std::make_shared<CSimpleReader>();
    pReader->SetText(sText);
    std::shared_ptr<ISynxDocument> pDocument = pManager->CreateLanguageDocument(pReader, sLanguage);
    if (!pDocument)
    {
        errs << "lexdump: no language document for \"" << Win::ToUtf8(sLanguage)
             << "\" (there are: PHP, HTML, XML, CSS, LESS, SCSS, JS)\n";
        return 1;
    }
    pDocument->Parse(true);
    ISynxStructuresKeeper& keeper = *pDocument->GetStructuresKeeper();
    if (bBrackets)
    {
        CBracketTree tree;
        keeper.GetBracketTree(sLanguage, tree);
        out << Win::ToUtf8(DumpBracketTree(tree));
    }
    else
    {
        CSemanticTree tree;
        keeper.GetSemanticTree(sLanguage, tree);
        out << Win::ToUtf8(DumpSemanticTree(tree));
    }
    pDocument->Close();
    return 0;
}

} // namespace QM::SyntaxParser::LexDump
