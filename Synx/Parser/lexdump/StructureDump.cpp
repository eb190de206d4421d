// lexdump --semantic and --brackets (tools/lexdump hands them to this program): a language
// document made the way the program makes one for a text no view shows (the parser-document
// manager's CreateLanguageDocument, whose factories add the semantic and bracket parsers),
// parsed whole, and its stored semantic or bracket tree printed (TreeDump.h says how).
#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/Reader.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/SynxDocument/Factories/SynxDocumentManager.h"
#include "Synx/Components/Semantic/TreeDump.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>

namespace QM::SyntaxParser::LexDump
{

// Prints the tree of the language ("PHP", "HTML", "XML", "CSS", "LESS", "SCSS", "JS") made of the
// text; 1 with a message on errs when there is no such language.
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

namespace
{

bool ReadFile(const char* sPath, std::string& sBytes)
{
    std::ifstream file(sPath, std::ios::binary);
    if (!file)
        return false;
    sBytes.assign(std::istreambuf_iterator<char>(file), {});
    return !file.bad();
}

} // namespace

// lexdump_structures --semantic LANGUAGE FILE | --brackets LANGUAGE FILE
int main(int argc, char** argv)
{
    const std::string sMode = argc == 4 ? argv[1] : "";
    if (sMode != "--semantic" && sMode != "--brackets")
    {
        std::cerr << "usage: lexdump --semantic LANGUAGE FILE\n       lexdump --brackets LANGUAGE FILE\n";
        return 2;
    }
    std::string sBytes;
    if (!ReadFile(argv[3], sBytes))
    {
        std::cerr << "lexdump: cannot read " << argv[3] << '\n';
        return 1;
    }
    // Everything is printed only once the whole file is parsed: an error leaves no half output.
    std::ostringstream out;
    try
    {
        const int nResult = QM::SyntaxParser::LexDump::DumpStructures(
            argc, argv, Win::FromUtf8(argv[2]), Win::FromUtf8(sBytes), sMode == "--brackets", out, std::cerr);
        if (nResult != 0)
            return nResult;
    }
    catch (const QM::Base::CException& e)
    {
        std::cerr << "lexdump: " << argv[3] << ": " << Win::ToUtf8(e.GetText()) << '\n';
        return 1;
    }
    std::cout << out.str();
    return 0;
}
