#pragma once
// For tests that run in the program as it starts: its parser component, the code model's PHP
// tree, and a loop that runs the program's idle work too (the program reads its definition
// tables at the idle moment after its first document or project opened, in a loop that waits for
// events).

#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IACItem.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SDK/IDocManager.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Win/File.h"
#include "Win/Gui/App.h"

#include <QElapsedTimer>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ProgramParser
{

using CTree = QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>;

inline QM::SyntaxParser::IParserComponent& Parser()
{
    auto* pComponent =
        dynamic_cast<QM::SyntaxParser::IParserComponent*>(DocTest::Host().GetComponent(L"IParserComponent").get());
    if (!pComponent)
        throw QM::Base::CCriticalError(L"the program runs without its parser library", __LINE__, __FILE__);
    return *pComponent;
}

inline CTree& PhpTree()
{
    return *Parser().GetCodeStructure()->GetPhpTree();
}

// Whether a member of that name is anywhere in the program's PHP model (project, libraries or
// tables).
inline bool ModelHolds(const std::wstring& sName)
{
    std::lock_guard lock(PhpTree().m_cs);
    for (CTree::node* n = PhpTree().GetRoot(); n; n = CTree::next(n))
        if (n->data.m_sName == sName)
            return true;
    return false;
}

// Runs the program's messages, its idle work included, until fnDone answers true; false after
// nMs.
inline bool RunUntil(const std::function<bool()>& fnDone, int nMs = 10000)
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

// A test that waits for the definition tables before it opens its own documents: the program reads
// them only once a document has opened, so a small file of the test's folder is opened for them
// (closed with the test's other documents) unless they are in already. False when it did not open.
inline bool AskForDefinitionTables(const std::wstring& sFolder)
{
    if (ModelHolds(L"json_encode"))
        return true;
    const std::wstring sFile = sFolder + L"/asks-for-tables.txt";
    Win::WriteFileAtomic(sFile, "opened for the definition tables\n");
    return DocTest::Manager().OpenDocument(sFile, nullptr, true) != nullptr;
}

// The texts of the manager's list at the caret, as the command asks: on the character typed
// before the caret, or on request (ch 0). The entries of the program's snippets (Snipster.so),
// which join the list wherever snippets fit, are left out: these are the parser's own.
inline std::vector<std::wstring> ListTexts(QM::SyntaxParser::IACManager& manager, wchar_t ch,
                                           const QM::Base::CTextPoint& caret)
{
    wchar_t chTyped = ch;
    const QM::SyntaxParser::TACItems& aItems = ch ? manager.GetItemsOnChar(chTyped, caret) : manager.GetItems(caret);
    std::vector<std::wstring> aTexts;
    for (const auto& pItem : aItems)
        if (pItem->GetTypeText() != L"Snippet")
            aTexts.push_back(pItem->GetText());
    return aTexts;
}

} // namespace ProgramParser
