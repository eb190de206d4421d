#pragma once
// Finds the `<jdoc:include ...>` statements of a template document: the tag name in any letter
// case, each attribute under its name as written with its value and the value's range (a quoted
// value's from its opening quote to just after its closing quote), the first of a name written
// twice. A statement whose closing bracket never comes is not kept. Each complete pass replaces
// the document's entry in the statements store; the entry goes with the consumer.

#include "Plugins/Vellum/Components/Theme/VellumTemplateConsumer.h"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Vellum
{

class CVellumJDocKeeper;

class CVellumJDocSynx final : public CVellumTemplateConsumer, public QM::PluginKit::IRestingRegionConsumer
{
public:
    CVellumJDocSynx(SVellumKindsOf kinds, std::shared_ptr<CVellumJDocKeeper> pKeeper);
    ~CVellumJDocSynx() override;

    std::wstring GetComponentName() override { return L"CVellumJDocSynx"; }
    // Every pass: each one hands over the whole text.
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange& range, std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    // An edit on its own asks for a pass only where it may change a statement: a document that
    // holds one, or a character that can begin or end one.
    bool MayAccept(const QM::SyntaxParser::SChangedRange& range) override;
    void OnParseDone() override;
    bool OnRegion(const QM::SyntaxParser::SStateRegion& region) override;
    bool ReadsRegion(const QM::SyntaxParser::ISynRegion* pRegion) override;
    // Outside a statement it waits for a tag's "<" and name: the rest of a page changes nothing
    // there, and a PHP file holds neither.
    bool IsAtRest() const override { return m_pass.nState == 0; }
    bool ReadsAtRest(const QM::SyntaxParser::ISynRegion* pRegion) override
    {
        return pRegion && (pRegion == m_kinds.pTagOpen || pRegion == m_kinds.pTagName);
    }
    std::span<const QM::SyntaxParser::ISynRegion* const> ListedKinds() const override { return m_aRead; }
    const int* RestWord() const override { return &m_pass.nState; }
    std::span<const std::int8_t> RestStatesOfWord() const override { return QM::PluginKit::kRestAtZero; }
    std::span<QM::SyntaxParser::ISynRegion* const> AnswersOver() const override { return m_kinds.aAll; }

private:
    void OnPathChanged(const std::wstring& sOld) override;
    void OnAttributesRegion(const QM::SyntaxParser::SStateRegion& region);

    // What one pass builds: made afresh at its start, so that nothing of a pass cut short reaches
    // the next.
    struct SPass
    {
        int nState = 0;
        std::vector<SJDocStatement> aStatements;
        SJDocStatement statement;
        std::wstring sAttributeName;
        TPoint ptPendingOpen{0, 0};
        SJDocAttribute attribute;
        TPoint ptStyleValue{0, 0};
    } m_pass;
    std::shared_ptr<CVellumJDocKeeper> m_pKeeper;
    // Those ReadsRegion answers true for.
    std::array<const QM::SyntaxParser::ISynRegion*, 13> m_aRead{};
};

} // namespace Vellum
