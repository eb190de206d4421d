#pragma once
// Gives the PHP semantic tree the class of a variable assigned from a factory call: for every
// `$var = Class::method(...);` whose method the function-types table knows, the variable's node
// in the tree of the pass gets the table's return class, so that member completion after `$var->`
// offers that class's members. Runs after the document's PHP semantic parser in each pass and
// writes into its tree only in a pass in which that parser built one, before the tree goes to the
// structures keeper. That parser builds its tree afresh in every whole pass; a pass over part of
// the text it may decline, and only its tree-changed signal tells. The signal is listened to only
// for a document an editor holds: a file of a project's run is parsed once, whole, and thousands
// of them need no connection each.

#include "Plugins/Vellum/Components/Theme/VellumTemplateConsumer.h"

#include <boost/signals2/connection.hpp>

#include <array>
#include <atomic>
#include <memory>
#include <span>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace QM::SyntaxParser
{
class ISemanticParserBase;
}

namespace Vellum
{

class CVellumFuncTypesLoader;

class CVellumSemanticParser final : public CVellumTemplateConsumer,
                                    public QM::PluginKit::IRestingRegionConsumer
{
public:
    CVellumSemanticParser(SVellumKindsOf kinds, std::shared_ptr<CVellumFuncTypesLoader> pTypes,
                          std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> pPhpParser);
    ~CVellumSemanticParser() override;

    std::wstring GetComponentName() override { return L"CVellumSemanticParser"; }
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange& range, std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    // Never asks for a pass of its own: it only has something to write into when the PHP parser
    // makes one.
    bool MayAccept(const QM::SyntaxParser::SChangedRange& range) override;
    bool OnRegion(const QM::SyntaxParser::SStateRegion& region) override;
    // The kinds of the assignment's form: a variable, "=", "::" and ";". The regions of a text
    // follow one another without a gap, so one that does not start where the variable ended had
    // code of another kind before it, which ends the form as it would if read.
    bool ReadsRegion(const QM::SyntaxParser::ISynRegion* pRegion) override;
    // Outside the form it waits for an "=" alone: of the variables, "::" and ";" before it only
    // the last one counts (a variable starts the form, the others end it), which the dispatcher
    // hands over at the "=" (a template has many more variables than assignments). After the "="
    // it waits for a "PHP:PHP Base" region (where "::" is) or the ";", and once the first came,
    // for the ";" alone: nothing else there changes what it records (an assignment's right side
    // holds many variables and "=").
    bool IsAtRest() const override { return RestState() >= 0; }
    bool ReadsAtRest(const QM::SyntaxParser::ISynRegion* pRegion) override { return ReadsInRestState(pRegion, 0); }
    int RestStates() const override { return 3; }
    int RestState() const override;
    bool ReadsInRestState(const QM::SyntaxParser::ISynRegion* pRegion, int nState) override;
    QM::SyntaxParser::SStateRegion* PassedOver() override { return &m_passed; }
    // Only outside the form does it take what it passed over.
    bool KeepsPassedInRestState(int nState) const override { return nState == 0; }
    std::span<const QM::SyntaxParser::ISynRegion* const> ListedKinds() const override { return m_aRead; }
    const int* RestWord() const override { return &m_nState; }
    std::span<const std::int8_t> RestStatesOfWord() const override;
    std::span<QM::SyntaxParser::ISynRegion* const> AnswersOver() const override { return m_kinds.aAll; }
    void OnParseEnd() override;
    void OnParseDone() override {}

    // The records of the last pass (its thread, or after it).
    const std::vector<SVarType>& GetRecords() const { return m_aRecords; }
    // Writes the records into the PHP semantic parser's tree as it stands.
    void ApplyTypes();

private:
    // The form's ";" and its "=" (out of line, answering false for OnRegion from its tail, so
    // that the regions between cost it no frame).
    [[gnu::noinline]] bool OnSemicolon(const QM::SyntaxParser::SStateRegion& region);
    [[gnu::noinline]] bool OnAssign(const QM::SyntaxParser::SStateRegion& region);
    // Whether the region comes right after the variable, with nothing but comments between.
    bool FollowsVariable(const QM::SyntaxParser::SStateRegion& variable, const QM::SyntaxParser::SStateRegion& region) const;

    std::shared_ptr<CVellumFuncTypesLoader> m_pTypes;
    std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> m_pPhpParser;
    boost::signals2::scoped_connection m_treeChanged;
    std::atomic<bool> m_bTreeOfThisPass{false};
    // The pass under way covers the whole text.
    bool m_bWholePass = false;

    // Outside the form, after its "=", and after a "PHP:PHP Base" region (where "::" is) came
    // after the "=": only then is the text read at the ";".
    int m_nState = 0;
    // At rest, the last region before the next "=" of the kinds it reads (no kind: none).
    QM::SyntaxParser::SStateRegion m_passed;
    QM::SyntaxParser::SStateRegion m_variable;
    TPoint m_ptAssignEnd;
    std::vector<SVarType> m_aRecords;
    // Those ReadsRegion answers true for.
    std::array<const QM::SyntaxParser::ISynRegion*, 5> m_aRead{};
};

// Where the first "::" of a right side's code stands (one inside a quoted string or a comment
// is not code); npos when there is none.
std::size_t FirstColonsInCode(std::wstring_view sText);

} // namespace Vellum
