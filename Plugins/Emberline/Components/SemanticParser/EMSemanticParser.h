#pragma once
// Follows what a PHP document loads through the framework's loader and what its database calls
// return. `$this->load->library('email')` and `$this->load->model('blog/Post_model', 'posts')`
// become properties of the loading object (this: email -> email, posts -> Post_model) in the
// document's entry of the object table, which the completion handler reads; `$q =
// $this->db->get(...)` gives the PHP semantic tree's variable q the type "EM_DB_result", so that
// member completion on `$q->` offers the result class's members.
//
// One per PHP semantic parser of a document, joined to the document's parser after that semantic
// parser: at the end of a pass the semantic parser's tree is the one of the pass, and the types
// written into it go with it to the structures keeper. Takes full passes and partial ones that
// span more than one line. A full pass replaces the file's entry; a partial one adds what it
// found to it, so that an edit in one place does not drop the loads of the rest of the file until
// the next full pass. Runs on the parse worker; the object table locks itself.

#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/SynxBase/RegionText.h"
#include "Lib/buffer/TextPoint.h"
#include "Lib/pluginkit/DocumentPathFollower.h"
#include "Plugins/Emberline/Components/SemanticParser/EMParserLink.h"
#include "Plugins/Emberline/Components/SemanticParser/EMPassRecords.h"
#include "Plugins/Emberline/Components/SemanticParser/EMPassText.h"
#include "Plugins/Emberline/Components/SemanticParser/EMPropertiesTables.h"

#include <boost/signals2/connection.hpp>

#include <array>
#include <map>
#include <memory>
#include <memory_resource>
#include <mutex>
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

class CEMSemanticParser : public QM::SyntaxParser::IStateRegionHandler,
                          public QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>,
                          public QM::PluginKit::IRestingRegionConsumer
{
public:
    // A variable that receives a database call's result.
    struct SResultRecord
    {
        // (In the parser's room for the pass's records.)
        std::pmr::wstring sVariable;
        QM::Base::CTextPoint ptStart;
        // The class's name in the result types' table, which lives as long as the program (a
        // controller of a project's run assigns a dozen results: no copy of the name for each).
        std::wstring_view sClass;

        bool operator==(const SResultRecord&) const = default;
    };

    CEMSemanticParser(QM::SyntaxParser::CDefRegions* pRegions,
                      std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> pPhpParser,
                      std::shared_ptr<CEMObjectPropertiesTable> pObjects);
    ~CEMSemanticParser() override;
    CEMSemanticParser(const CEMSemanticParser&) = delete;
    CEMSemanticParser& operator=(const CEMSemanticParser&) = delete;

    // Joins the document's Emberline parsers (after those already there; the first of them joins
    // the document's parser after its semantic parsers) and keeps the document's reader.
    void Attach(QM::SyntaxParser::ISynxDocument& document);
    // The same with the document's dispatcher in hand.
    void Attach(const std::shared_ptr<CEMRegionDispatcher>& pDispatcher);

    void Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange& range, std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    bool MayAccept(const QM::SyntaxParser::SChangedRange& range) override;
    void OnParseEnd() override;
    void OnParseDone() override {}
    bool OnRegion(const QM::SyntaxParser::SStateRegion& region) override;
    // The kinds the state machine moves on, and those that break a load call's arguments or a
    // statement (a number, a concatenation, a keyword): comments, blanks, operators and the other
    // languages of the file never reach it.
    bool ReadsRegion(const QM::SyntaxParser::ISynRegion* pRegion) override;
    // Outside a statement it waits for a variable, or for the semicolon that ends an assignment.
    bool IsAtRest() const override { return m_nState == 0; }
    bool ReadsAtRest(const QM::SyntaxParser::ISynRegion* pRegion) override
    {
        return IsVarName(pRegion) || pRegion == m_kinds.pSemicolon;
    }
    std::span<const QM::SyntaxParser::ISynRegion* const> ListedKinds() const override { return m_aRead; }
    const int* RestWord() const override { return &m_nState; }
    std::span<const std::int8_t> RestStatesOfWord() const override { return QM::PluginKit::kRestAtZero; }
    std::wstring GetHandlerName() override { return L"CEMSemanticParser"; }

    // Keeps the document, its reader and its path (followed when the host's path changes).
    void InitComponent(QM::SyntaxParser::ISynxDocument* pDocument) override;
    std::wstring GetComponentName() override { return L"CEMSemanticParser"; }

    // What the last accepted pass found (worker thread, or after the pass).
    TEMVariablesMap GetVariables() const;
    const std::pmr::vector<SResultRecord>& GetResultRecords() const { return m_aRecords.Get(); }
    // The result class of a database method ("query", "get", "get_where", "getwhere").
    const std::map<std::wstring, std::wstring>& GetResultTypes() const { return m_resultTypes; }

private:
    // The region's text where the reader keeps it: valid until the next read. (In line: every member
    // name after an arrow is read.)
    [[gnu::always_inline]] std::wstring_view View(const QM::SyntaxParser::SStateRegion& region,
                                                  bool bTrim) const
    {
        if (!m_pReader)
            return {};
        const std::wstring_view s = m_text.Of(m_pReader, region);
        return bTrim ? CEMPassText::Trimmed(s) : s;
    }
    bool IsVarName(const QM::SyntaxParser::ISynRegion* pRegion) const
    {
        // A variable's name in a function and at the top level are regions of two sets.
        return pRegion && (pRegion == m_kinds.pVarName || pRegion == m_kinds.pGlobalVarName);
    }
    // The step of state 0, and of every state that gives up on a region (which then steps as in 0).
    void Basic(const QM::SyntaxParser::SStateRegion& region);
    void GiveUp(const QM::SyntaxParser::SStateRegion& region);
    // The steps that read the region's text, out of line: a member's name after an arrow, a
    // member's opening bracket or a bracket inside its brackets, a loader's method, what stands
    // in a load's brackets, a database method's name. Each answers OnRegion's false.
    [[gnu::noinline]] bool OnMemberWord(const QM::SyntaxParser::SStateRegion& region);
    [[gnu::noinline]] bool OnBracket(const QM::SyntaxParser::SStateRegion& region);
    [[gnu::noinline]] bool OnLoadMethod(const QM::SyntaxParser::SStateRegion& region);
    [[gnu::noinline]] bool OnLoadArgument(const QM::SyntaxParser::SStateRegion& region);
    [[gnu::noinline]] bool OnDbMethod(const QM::SyntaxParser::SStateRegion& region);
    void ClearLoad();
    // Enters the load into the pass's variables, taking its texts (ClearLoad follows).
    void RegisterLoad();
    void ApplyResultTypes();

    struct SKinds
    {
        const QM::SyntaxParser::ISynRegion* pVarName = nullptr;
        const QM::SyntaxParser::ISynRegion* pGlobalVarName = nullptr;
        const QM::SyntaxParser::ISynRegion* pSemicolon = nullptr;
        const QM::SyntaxParser::ISynRegion* pArrow = nullptr;
        const QM::SyntaxParser::ISynRegion* pAssign = nullptr;
        const QM::SyntaxParser::ISynRegion* pWord = nullptr;
        const QM::SyntaxParser::ISynRegion* pCall = nullptr;
        const QM::SyntaxParser::ISynRegion* pOpenBracket = nullptr;
        const QM::SyntaxParser::ISynRegion* pCloseBracket = nullptr;
        const QM::SyntaxParser::ISynRegion* pString = nullptr;
        const QM::SyntaxParser::ISynRegion* pStringBegin = nullptr;
        const QM::SyntaxParser::ISynRegion* pStringEnd = nullptr;
        const QM::SyntaxParser::ISynRegion* pComma = nullptr;
        // Read only to end what they break.
        const QM::SyntaxParser::ISynRegion* pKeyword = nullptr;
        const QM::SyntaxParser::ISynRegion* pNumber = nullptr;
        const QM::SyntaxParser::ISynRegion* pDot = nullptr;
    } m_kinds;
    // Those ReadsRegion answers true for.
    std::array<const QM::SyntaxParser::ISynRegion*, 16> m_aRead{};

    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    // The words the state machine compares, read where the reader keeps them.
    mutable CEMPassText m_text;
    CEMParserLink m_parser;
    QM::SyntaxParser::ISynxDocument* m_pDocument = nullptr;
    // The document's path, the key of its entry.
    QM::PluginKit::CDocumentPathFollower m_path;

    int m_nState = 0;
    int m_nDepth = 0;
    wchar_t m_chOpen = 0;
    int m_bAssigned = 0;
    int m_bFirstString = 0;
    int m_bAlias = 0;
    // Where a load's strings stand (read when the load is entered: most calls never are).
    QM::Base::CTextPoint m_ptLoaded;
    QM::Base::CTextPoint m_ptLoadedEnd;
    QM::Base::CTextPoint m_ptAlias;
    QM::Base::CTextPoint m_ptAliasEnd;
    QM::Base::CTextPoint m_ptObject;
    QM::Base::CTextPoint m_ptArrow;
    QM::Base::CTextPoint m_ptVariable;
    QM::Base::CTextPoint m_ptVariableEnd;
    // The variable a statement assigns to, from its start to its end.
    QM::Base::CTextPoint m_ptAssigned;
    QM::Base::CTextPoint m_ptAssignedEnd;
    int m_bFullPass = 0;
    // A controller's dozen database results and their variables' names, and its loads.
    CEMPassRecords<SResultRecord, 2048, 8> m_aRecords;
    // (In the records' room: emptied before it.)
    TEMPassVariablesMap m_variables{m_aRecords.Room()};
    // The same table for every parser.
    const std::map<std::wstring, std::wstring>& m_resultTypes;

    std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> m_pPhpParser;
    std::shared_ptr<CEMObjectPropertiesTable> m_pObjects;
};
