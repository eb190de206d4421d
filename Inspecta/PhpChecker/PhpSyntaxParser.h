#pragma once
// The PHP statement checker of a document's check: a consumer of the regions its private parser
// document lexes, which hands every region inside "<?php ... ?>" to the statement parser that
// runs (or to the first that a statement begins with), and posts the pass's findings for the file
// at the pass's end. A parser that reaches a nested statement (a block's statements, a closure's
// body) waits on the checker's stack while the nested one runs.

#include "Inspecta/PhpChecker/PhpStatementParser.h"
#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/SynxBase/RegionRelay.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{
class CDefRegions;
class IParser;
class ISynxDocument;
} // namespace QM::SyntaxParser

namespace QM::Inspecta
{

class CCAErrorsManager;

class CPhpSyntaxParser : public QM::SyntaxParser::IStateRegionHandler,
                         public QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>,
                         public CParentParser
{
public:
    // pErrors may be null: the findings are then only kept (GetErrors).
    CPhpSyntaxParser(QM::SyntaxParser::CDefRegions* pRegions, CCAErrorsManager* pErrors);
    ~CPhpSyntaxParser() override;
    CPhpSyntaxParser(const CPhpSyntaxParser&) = delete;
    CPhpSyntaxParser& operator=(const CPhpSyntaxParser&) = delete;

    // Once, right after construction: takes the document's reader, joins its parser's consumers
    // and makes the statement parsers. CCriticalError "Bad sweak pointer" when the document has
    // no "IReader" or no "IParser". With bBeside it joins the background consumers instead of the
    // live ones: a check document's full parse hands those its regions on a thread of their own
    // while the lexer goes on (CCacher::SetBackgroundBesideLexer), so the statements are checked
    // there, beside the markup and style parsers, from the same regions in the same order.
    void Init(QM::SyntaxParser::ISynxDocument* pDocument, bool bBeside = false);
    // The path the next pass's findings are reported under (none: they are only kept).
    void SetFileName(const std::wstring& sName) { m_sFileName = sName; }
    // The last pass's findings, in the order raised.
    const std::vector<SCAError>& GetErrors() const { return m_aErrors; }
    // Whether a pass whose reader keeps its text in one piece runs the statement parsers on a
    // thread of their own while the lexer goes on: the regions reach them in batches, in the
    // order made, and the pass's end waits for them, so the findings and their batch are those
    // of a pass on one thread. Set between passes.
    void SetConcurrent(bool bConcurrent) { m_bConcurrent = bConcurrent; }

    // IStateRegionHandler.
    void Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange& range,
                      std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    void OnParseEnd() override;
    void OnParseDone() override {}
    bool OnRegion(const SStateRegion& region) override;
    std::wstring GetHandlerName() override { return L"CCAPhpSemanticParser"; }

    // IComponent1: the reader and the parser's consumers, without the statement parsers.
    void InitComponent(QM::SyntaxParser::ISynxDocument* pDocument) override;
    std::wstring GetComponentName() override { return L"CCAPhpSemanticParser"; }

    // CParentParser.
    void OnChildFinished(const SStateRegion& region, int nReprocess) override;
    void StartChild(const SStateRegion& region, int nFind) override;
    void ReportError(int nCode, const SStateRegion& region, int nSkip) override;
    void AddErrors(const std::vector<SCAError>& aErrors) override;

private:
    void Attach(QM::SyntaxParser::ISynxDocument* pDocument, bool bBeside);
    // What one region does to the statement parsers.
    void Consume(const SStateRegion& region);
    void Dispatch(const SStateRegion& region);
    // The first parser of the order of trial that a statement begins with at the region.
    CStatementParser* FindStart(const SStateRegion& region);

    QM::SyntaxParser::CDefRegions* m_pRegions;
    CCAErrorsManager* m_pErrorsManager;
    CPhpText m_text;
    std::weak_ptr<QM::SyntaxParser::IParser> m_pParser;
    std::wstring m_sFileName;
    std::vector<SCAError> m_aErrors;
    bool m_bSkip = false;
    bool m_bInsidePhp = false;
    bool m_bInAttribute = false;
    int m_nAttributeDepth = 0;
    // 1 from "__halt_compiler" to its ';', 2 after it.
    int m_nHalt = 0;
    std::vector<CStatementParser*> m_aStack;
    CStatementParser* m_pCurrent = nullptr;
    // In the order of trial: the first whose IsStart accepts a region takes it.
    std::vector<std::unique_ptr<CStatementParser>> m_aParsers;
    bool m_bConcurrent = false;
    // Joined the background consumers (Init's bBeside), not the live ones.
    bool m_bBackgroundList = false;
    // The running pass's hand-over to the statement parsers' thread; not running for a pass on
    // one thread. A pass that ended early (stopped, or raising) drops it at the next begin.
    QM::SyntaxParser::CRegionRelay m_relay;
};

} // namespace QM::Inspecta
