#pragma once
// The inspector's text sources over documents of the running host: a page or a style sheet
// opened as the user opens it, its editor's document buffer, and the semantic tree its own
// parser keeps (the HTML parser in the XML mode the inspector puts it in).

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxStructures/Tree.h"
#include "Lib/testing/BackgroundPass.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/tests/DocHost.h"

#include <algorithm>
#include <memory>
#include <string>

namespace InspectorTest
{

using HostTree = QM::SyntaxParser::tree<QM::SyntaxParser::SSemanticTreeNode>;
using TreePosition = HostTree::iterator;

inline QM::Editor::IDocBuffer* BufferOf(CQuillmereDoc* pDoc)
{
    return pDoc ? pDoc->GetController()->GetDocBuffer() : nullptr;
}

inline std::shared_ptr<QM::SyntaxParser::ISynxDocument> SynxDocOf(QM::SDK::IDocument* pDocument)
{
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        DocTest::Host().GetComponent(L"IParserComponent"));
    return pParser ? pParser->GetSynxDocManager()->GetDocument(pDocument) : nullptr;
}

using QM::Testing::BackgroundPassOver;

// The tree of the document's semantic parser of the language after a parse of its present text
// (null when none comes): the HTML parser keeps its attributes (bXml), as the inspector has it.
inline HostTree* ParsedTree(QM::SDK::IDocument* pDocument, const std::wstring& sLanguage, bool bXml = false)
{
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pParsed = SynxDocOf(pDocument);
    std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> pParser =
        pParsed ? pParsed->GetSemanticParser(sLanguage) : nullptr;
    if (!pParser)
        return nullptr;
    // The first parse of an opened document runs from its own timer.
    DocTest::WaitUntilColoured(DocTest::Doc(pDocument));
    if (!BackgroundPassOver(*pParsed))
        return nullptr;
    if (bXml)
        pParser->SetXmlMode(true);
    pParsed->Parse(false);
    HostTree* pTree = pParser->GetSemanticTree();
    const bool bParsed =
        DocTest::PumpUntil([&] { return pTree && !pTree->empty() && pTree->begin()->first_child; });
    // The tree may show before the pass that makes it has ended.
    return bParsed && BackgroundPassOver(*pParsed) ? pTree : nullptr;
}

// The same, parsed without waiting for the document's colours (only for a background pass under
// way): for a text just edited (its colours came with the edit) or one without anything to
// colour. Null for no tree at all.
inline HostTree* ParseNow(QM::SDK::IDocument* pDocument, const std::wstring& sLanguage, bool bXml = false)
{
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pParsed = SynxDocOf(pDocument);
    std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> pParser =
        pParsed ? pParsed->GetSemanticParser(sLanguage) : nullptr;
    if (!pParser || !BackgroundPassOver(*pParsed))
        return nullptr;
    if (bXml)
        pParser->SetXmlMode(true);
    pParsed->Parse(true);
    HostTree* pTree = pParser->GetSemanticTree();
    return pTree && !pTree->empty() ? pTree : nullptr;
}

// Parsed at once, as ParseNow, and again while the document's parser has not yet caught up with
// an edit of its buffer: until the top level's last node ends where the text's last character
// other than a blank does (null when that does not come within the time).
inline HostTree* ParseCaughtUp(QM::SDK::IDocument* pDocument, QM::Editor::IDocBuffer* pBuffer,
                               const std::wstring& sLanguage, bool bXml = false, int nMs = 5000)
{
    const std::wstring sText = pBuffer->GetText(L"\n");
    const std::size_t nLast = sText.find_last_not_of(L" \t\r\n");
    QM::Base::CTextPoint end(0, 0);
    if (nLast != std::wstring::npos)
    {
        const std::size_t nLineStart = sText.rfind(L'\n', nLast);
        end.y = int(std::count(sText.begin(), sText.begin() + std::ptrdiff_t(nLast), L'\n'));
        end.x = int(nLast - (nLineStart == std::wstring::npos ? 0 : nLineStart + 1)) + 1;
    }
    HostTree* pTree = nullptr;
    auto caughtUp = [&]
    {
        pTree = ParseNow(pDocument, sLanguage, bXml);
        // A text without anything the parser makes a node of (plain words) has a bare top. A page
        // with a tag always has nodes: a bare top there is the tree of a text before it, such as
        // the empty one a whole-text replacement's deletion leaves for a moment.
        if (!pTree || nLast == std::wstring::npos)
            return pTree != nullptr;
        if (!pTree->begin()->first_child)
            return sLanguage != L"HTML" || sText.find(L'<') == std::wstring::npos;
        QM::Base::CTextPoint last(0, 0);
        for (TreePosition n = pTree->begin()->first_child; n; n = n->next_sibling)
            if (n->data.m_ptEnd.y > last.y || (n->data.m_ptEnd.y == last.y && n->data.m_ptEnd.x > last.x))
                last = n->data.m_ptEnd;
        return last.y == end.y && last.x == end.x;
    };
    return DocTest::PumpUntil(caughtUp, nMs) ? pTree : nullptr;
}

inline std::string Narrow(const std::wstring& s)
{
    return std::string(s.begin(), s.end());
}

// One line per node: depth, kind, name, start-end; for a failure's message.
inline std::string Brief(const HostTree* pTree)
{
    std::wstring s;
    if (pTree)
        for (TreePosition n = pTree->begin(); n; n = HostTree::next(n))
            s += std::to_wstring(HostTree::depth(n)) + L" " + std::to_wstring(n->data.m_Data) + L" " +
                 n->data.m_sName + L" " + std::to_wstring(n->data.m_ptStart.y) + L":" +
                 std::to_wstring(n->data.m_ptStart.x) + L"-" + std::to_wstring(n->data.m_ptEnd.y) + L":" +
                 std::to_wstring(n->data.m_ptEnd.x) + L"\n";
    return std::string(s.begin(), s.end());
}

// A node's name without the spaces before it (an attribute's name starts with the space before it).
inline std::wstring NameOf(TreePosition n)
{
    const std::wstring& s = n->data.m_sName;
    return s.substr(std::min(s.find_first_not_of(L' '), s.size()));
}

// The first node in pre-order of the kind and name.
inline TreePosition FindKind(const HostTree* pTree, int nKind, const std::wstring& sName)
{
    for (TreePosition n = pTree ? pTree->begin() : nullptr; n; n = HostTree::next(n))
        if (n->data.m_Data == nKind && NameOf(n) == sName)
            return n;
    return nullptr;
}

} // namespace InspectorTest
