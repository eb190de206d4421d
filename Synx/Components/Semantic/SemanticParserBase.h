#pragma once
// What every semantic parser shares: its trees and code area, the parser and reader
// it reads regions from, and the decision whether a pass concerns it. The language
// parsers derive from CSemanticParserBase; CEmptySemanticParser stands in for a
// document that has none, so that every document answers for some language.

#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Lib/SynxStructures/CodeArea.h"

#include <memory>
#include <string>

namespace QM::SyntaxParser
{

class CDefRegions;
class IParser;
class IReader;
class ISynRegion;

class CSemanticParser : public ISemanticParserBase
{
public:
    ~CSemanticParser() override;

    void InitComponent(ISynxDocument* pDocument) override { m_pDocument = pDocument; }
    tree<SSemanticTreeNode>* GetSemanticTree() override { return &m_tree; }
    CSemanticTree* GetCacheTree() { return &m_tree; }
    ISynxDocument* GetDocument() const { return m_pDocument; }

    int m_nValid = 10;

protected:
    CSemanticTree m_tree;
    CFunctionsTree m_functions;
    ISynxDocument* m_pDocument = nullptr;
};

class CSemanticParserBase : public IStateRegionHandler, public CSemanticParser
{
public:
    // pRegions: the region table the parser recognises its regions in (not owned);
    // pAreaRegion and sWordChars make up its code area.
    CSemanticParserBase(CDefRegions* pRegions, ISynRegion* pAreaRegion, std::wstring sWordChars);
    // Leaves the parser's consumer list: the parser may outlive this one.
    ~CSemanticParserBase() override;

    // The reader outside passes (the document's); a pass reads through the one it hands over.
    virtual void SetReader(std::shared_ptr<IReader> pReader)
    {
        m_pOwnReader = pReader;
        m_pReader = std::move(pReader);
    }
    // Takes part in a full pass always; in a partial one only when the change is more than
    // one character or a significant one, and lies where this parser needs it. A pass it
    // declines leaves it reading through its own reader.
    bool OnParseBegin(const SChangedRange& change, std::shared_ptr<IReader> pReader) override;
    // False for a one-character edit of a letter, a digit or "_" (or an empty one): the
    // significant characters of every language are punctuation and blanks. Asked on the
    // user-interface thread, it reads the change alone.
    bool MayAccept(const SChangedRange& change) override;
    // Only a parser that took part in the pass hears that it is done; every one goes back to
    // its own reader then.
    void OnParseDone() final;
    virtual void OnParseFinished() {}
    virtual void OnParseSkipped() {}
    virtual bool NeedsReparse(int x, int y) = 0;
    virtual void Reset(bool bFull) = 0;
    // Registers this parser as a consumer of the parser's background passes and reads
    // through the parser's reader.
    virtual void SetParser(std::shared_ptr<IParser> pParser);
    virtual bool IsSignificantChar(const SChangedRange& change) = 0;
    // Whether the edit's re-lex made or took away a region that bounds this language's code
    // (an opening or closing tag): the areas change wherever the edit lies, whatever it typed.
    virtual bool MovesAreaBounds(const SChangedRange&) const { return false; }
    ICodeArea* GetCodeArea() { return &m_area; }
    // False: the passes leave their trees and code area with this parser, not in the keeper (a
    // check's document, whose checks read them here on the pass's thread, and which nothing
    // else reads).
    void SetStoresResults(bool bStores) { m_bStoresResults = bStores; }

    // Keeps the document and its structures keeper, and registers the language there.
    void InitComponent(ISynxDocument* pDocument) override;

    using IStateRegionHandler::m_nValid;

protected:
    // Joins the passes of the document's parser, unless SetParser gave this one a parser: the
    // parsers a factory adds without one are served in the order the document holds them.
    void JoinDocumentParser(ISynxDocument* pDocument);
    // Whether the keeper's stored code area of this language holds (x, y): what a change
    // there must re-parse. Without a keeper the parser's own area answers.
    bool IsInStoredArea(int x, int y);
    // The end of a pass: nodes of the re-parsed range up to ptRangeEnd that the pass did not
    // make again go, then the tree's listeners hear of it.
    void FinishTree(const QM::Base::CTextPoint& ptRangeEnd);
    // Tells the keeper that this parser read no pass for the change (SPendingChanges).
    void NoteDeclined(const SChangedRange& change);
    // Hands the results to the keeper, stamped with the text version the pass began at: the
    // whole tree (and code area) after a full pass, the range m_ptNeededStart..m_ptNeededEnd
    // after a partial one; the function-call tree too when bFunctions. With bLetGo the keeper
    // takes a full pass's trees instead of a copy: for a parser that starts its trees afresh
    // once they are stored.
    void StoreResults(bool bFunctions, bool bLetGo = false);

    std::shared_ptr<IParser> m_pParser;
    // The reader being read: a pass's while the pass runs, m_pOwnReader between passes. A
    // pass's reader holds the whole text as the pass began, split into lines; kept after
    // the pass it would keep a copy of a large file alive for nothing.
    std::shared_ptr<IReader> m_pReader;
    std::shared_ptr<IReader> m_pOwnReader;
    CDefRegions* m_pRegions = nullptr;
    CCodeArea m_area;
    bool m_bAccepted = false;
    ISynxStructuresKeeper* m_pKeeper = nullptr;
    // The language's pending changes as the pass found them (read before Reset).
    SPendingChanges m_pending;
    int m_bFullPass = 0;
    bool m_bStoresResults = true;
    QM::Base::CTextPoint m_ptNeededStart{-1, -1};
    QM::Base::CTextPoint m_ptNeededEnd{INT_MAX, INT_MAX};
};

// The semantic parser of a document whose language has none: declines every pass.
class CEmptySemanticParser : public CSemanticParserBase
{
public:
    CEmptySemanticParser() : CSemanticParserBase(nullptr, nullptr, L"") {}

    // Keeps the document only: "empty" has no entry in the keeper.
    void InitComponent(ISynxDocument* pDocument) override { CSemanticParser::InitComponent(pDocument); }
    std::wstring GetLanguage() override { return L"empty"; }
    std::wstring GetHandlerName() override { return L"CEmptySemanticParser"; }
    bool OnParseBegin(const SChangedRange&, std::shared_ptr<IReader>) override { return false; }
    bool MayAccept(const SChangedRange&) override { return false; }
    void OnParseEnd() override {}
    bool OnRegion(const SStateRegion&) override { return false; }
    bool NeedsReparse(int, int) override { return false; }
    void Reset(bool) override {}
    bool IsSignificantChar(const SChangedRange&) override { return false; }
};

} // namespace QM::SyntaxParser
