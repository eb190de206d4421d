#pragma once
// The common states system of one language: it owns the language's states (in
// creation order), names the start state, keeps the parser's region maker and
// tokenizer, resets itself where a parse (re)starts, and fills keyword tables
// from keyword files.

#include "Interface/SyntaxParser/IStatesSystem.h"
#include "Lib/SynxBase/KeywordTable.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class CBaseSyntaxSystem;
class CDefRegions;

class CStatesSystem : public CStatesSystemBase
{
public:
    // The region maker must be alive (CAccessViolation otherwise).
    CStatesSystem(CDefRegions* pRegions, CRegionMaker* pRegionMaker);
    ~CStatesSystem() override;

    // CAccessViolation when the start state is missing or dead.
    CState* GetStartState() override;
    // CAccessViolation when the tokenizer is not alive.
    void SetActiveObject(CTokenizer* pTokenizer) override;
    void SetRegionMaker(CRegionMaker*) override {}
    // Resets the region maker to the record; with a record, arms the identifier
    // class (XML names for a region of the language "XML", else identifiers); then
    // rewinds every state's rules.
    void OnRegionChange(CState* pState, const SStateRegion* pRegion) override;
    void AddStatesSystem(CStatesSystemBase*) override {}
    CState* GetEntryState(CState*) override { return nullptr; }
    CState* GetStateForRegion(std::uint32_t) override { return nullptr; }

    // Adds every "/root/keywords/keyword/@name" of the XML file with nValue. A file
    // that cannot be read adds nothing. A word the table refuses (listed twice,
    // longer than 30 characters) is skipped and logged, so one bad word does not
    // cost the language its colouring.
    void LoadKeywords(const std::wstring& sPath, CKeywordTable& table, CKeywordTable::Value nValue);
    // A keyword file's table with every word's value nValue, as LoadKeywords fills it, made
    // once for every system that asks for the same file and value while any of them holds it
    // (each document of a project builds its own parser), and made again when the file
    // changes. Once made it is only read, so parsers on other threads may read it at once.
    static std::shared_ptr<const CKeywordTable> SharedKeywords(const std::wstring& sPath, CKeywordTable::Value nValue);
    // The same for a list the language holds itself; sName tells the lists apart.
    static std::shared_ptr<const CKeywordTable> SharedKeywords(const wchar_t* sName,
                                                              std::initializer_list<const wchar_t*> aWords,
                                                              CKeywordTable::Value nValue);
    // CAccessViolation when no live tokenizer is set.
    CTokenizer* GetActiveObject();

    // The system that embeds this one (set by the embedder), or null.
    void SetHostSystem(CStatesSystemBase* pHost) { m_pHostSystem = pHost; }
    CStatesSystemBase* GetHostSystem() const { return m_pHostSystem; }

    CDefRegions* GetDefRegions() const { return m_pRegions; }
    CRegionMaker* GetRegionMaker() const { return m_pRegionMaker; }
    const std::vector<CState*>& GetStates() const { return m_aStates; }

protected:
    // Registers a state the system made; the system deletes it. Returns it.
    template <class TState> TState* AddState(TState* pState)
    {
        m_aStates.push_back(pState);
        return pState;
    }
    void SetStartState(CState* pState) { m_pStartState = pState; }
    // Calls BuildRules on every registered state, in registry order.
    void BuildAllRules();

    CDefRegions* m_pRegions;
    CRegionMaker* m_pRegionMaker;
    CState* m_pStartState = nullptr;
    CTokenizer* m_pActiveObject = nullptr;
    // The tokenizer's class set when it is the parser's own kind (its identifier
    // class re-armed without a call), else null.
    CBaseSyntaxSystem* m_pTokenClasses = nullptr;
    CStatesSystemBase* m_pHostSystem = nullptr;
    std::vector<CState*> m_aStates;
    // Each state's context as built, taken before the first parse.
    std::vector<std::uint32_t> m_aInitialContexts;
};

} // namespace QM::SyntaxParser
