#pragma once
// Learns the objects framework classes make with the class loader: in every full parse of a PHP
// document it matches `$this->name =& load_class('Class', ...)` (and `$var = load_class(...)`),
// and at the end of the parse registers (enclosing class, name, Class) in the class table for
// each match on `$this` that lies in a class. One per PHP semantic parser of a document, joined
// to the document's parser after that semantic parser, so that at its end the semantic parser's
// tree is the one of the pass that is ending. Runs on the parse worker.

#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/SynxBase/RegionText.h"
#include "Lib/buffer/TextPoint.h"
#include "Plugins/Emberline/Components/SemanticParser/EMParserLink.h"
#include "Plugins/Emberline/Components/SemanticParser/EMPassRecords.h"
#include "Plugins/Emberline/Components/SemanticParser/EMPassText.h"

#include <array>
#include <memory>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace QM::SyntaxParser
{
class CDefRegions;
class IParser;
class IReader;
class ISemanticParserBase;
class ISynRegion;
class ISynxDocument;
} // namespace QM::SyntaxParser

class CEMClassPropertiesTable;

class CEMLoadClassSP : public QM::SyntaxParser::IStateRegionHandler,
                       public QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>,
                       public QM::PluginKit::IRestingRegionConsumer
{
public:
    struct SRecord
    {
        QM::Base::CTextPoint ptStart;
        QM::Base::CTextPoint ptEnd;
        // (In the parser's room for the pass's records.)
        std::pmr::wstring sProperty;
        std::pmr::wstring sClass;
        int nThis = 0;

        bool operator==(const SRecord&) const = default;
    };

    // The table is shared: a pass that ends after the plug-in let go of its own writes into a
    // table that is still alive.
    CEMLoadClassSP(QM::SyntaxParser::CDefRegions* pRegions, QM::SyntaxParser::ISemanticParserBase* pPhpParser,
                   std::shared_ptr<CEMClassPropertiesTable> pClasses);
    ~CEMLoadClassSP() override;
    CEMLoadClassSP(const CEMLoadClassSP&) = delete;
    CEMLoadClassSP& operator=(const CEMLoadClassSP&) = delete;

    // Joins the document's Emberline parsers (after those already there; the first of them joins
    // the document's parser after its semantic parsers) and keeps the document's reader.
    void Attach(QM::SyntaxParser::ISynxDocument& document);
    // The same with the document's dispatcher in hand.
    void Attach(const std::shared_ptr<CEMRegionDispatcher>& pDispatcher);

    void Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    // Full parses only: a partial one sees a stretch of the text.
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange& range, std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    bool MayAccept(const QM::SyntaxParser::SChangedRange& range) override;
    void OnParseEnd() override;
    void OnParseDone() override {}
    bool OnRegion(const QM::SyntaxParser::SStateRegion& region) override;
    // The kinds that move the state machine, and the separators that end a statement (a comma, a
    // semicolon, a closing bracket): without them a variable just before the next statement
    // would still wait for its "=" there. Comments, keywords, numbers, closing quotes and the
    // other languages of the file never reach it: a project's parse holds millions of them.
    bool ReadsRegion(const QM::SyntaxParser::ISynRegion* pRegion) override;
    // Between statements that may match it waits for a variable alone.
    bool IsAtRest() const override { return m_nState == 0; }
    bool ReadsAtRest(const QM::SyntaxParser::ISynRegion* pRegion) override { return IsVarName(pRegion); }
    std::span<const QM::SyntaxParser::ISynRegion* const> ListedKinds() const override { return m_aRead; }
    const int* RestWord() const override { return &m_nState; }
    std::span<const std::int8_t> RestStatesOfWord() const override { return QM::PluginKit::kRestAtZero; }
    std::wstring GetHandlerName() override { return L"CEMLoadClassSP"; }

    void InitComponent(QM::SyntaxParser::ISynxDocument* pDocument) override;
    std::wstring GetComponentName() override { return L"CEMLoadClassSP"; }

    // The matches of the last full parse (worker thread, or after the pass).
    const std::pmr::vector<SRecord>& GetRecords() const { return m_aRecords.Get(); }

private:
    // The steps that read text, out of line, each answering OnRegion's false: the variable before
    // an arrow or an "=" (whether it is $this), a call's name after the "=", the class's string in
    // load_class's brackets (taking the record).
    [[gnu::noinline]] bool OnArrowOrAssign(bool bArrow);
    [[gnu::noinline]] bool OnCall(const QM::SyntaxParser::SStateRegion& region);
    [[gnu::noinline]] bool OnClassString(const QM::SyntaxParser::SStateRegion& region);
    // The text from..to without its blanks, where the reader keeps it: valid until the next read.
    std::wstring_view ViewAt(const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to) const;
    bool IsVarName(const QM::SyntaxParser::ISynRegion* pRegion) const
    {
        // A variable's name in a function and at the top level are regions of two sets.
        return pRegion && (pRegion == m_kinds.pVarName || pRegion == m_kinds.pGlobalVarName);
    }
    // The variable from..to is $this (in line in the one step that asks).
    bool IsThis(const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to) const;

    QM::SyntaxParser::CDefRegions* m_pRegions;
    // The kinds the state machine compares with, taken once: every region of a parse is asked.
    struct SKinds
    {
        const QM::SyntaxParser::ISynRegion* pVarName = nullptr;
        const QM::SyntaxParser::ISynRegion* pGlobalVarName = nullptr;
        const QM::SyntaxParser::ISynRegion* pAssign = nullptr;
        const QM::SyntaxParser::ISynRegion* pArrow = nullptr;
        const QM::SyntaxParser::ISynRegion* pWord = nullptr;
        const QM::SyntaxParser::ISynRegion* pCall = nullptr;
        const QM::SyntaxParser::ISynRegion* pBase = nullptr;
        const QM::SyntaxParser::ISynRegion* pString = nullptr;
        const QM::SyntaxParser::ISynRegion* pOpenBracket = nullptr;
        const QM::SyntaxParser::ISynRegion* pStringBegin = nullptr;
        const QM::SyntaxParser::ISynRegion* pClassName = nullptr;
        const QM::SyntaxParser::ISynRegion* pCloseBracket = nullptr;
        const QM::SyntaxParser::ISynRegion* pComma = nullptr;
        const QM::SyntaxParser::ISynRegion* pSemicolon = nullptr;
        const QM::SyntaxParser::ISynRegion* pDot = nullptr;
    } m_kinds;
    // Those ReadsRegion answers true for.
    std::array<const QM::SyntaxParser::ISynRegion*, 14> m_aRead{};
    QM::SyntaxParser::ISemanticParserBase* m_pPhpParser;
    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    // The short texts the state machine compares (a variable's last characters, a call's name),
    // read where the reader keeps them: nearly every variable of a project's files is asked.
    mutable CEMPassText m_text;
    CEMParserLink m_parser;
    int m_nState = 0;
    QM::Base::CTextPoint m_ptStart;
    QM::Base::CTextPoint m_ptEnd;
    // A controller's few loads and their texts.
    CEMPassRecords<SRecord, 768, 4> m_aRecords;
    int m_nThis = 0;
    std::shared_ptr<CEMClassPropertiesTable> m_pClasses;
};
