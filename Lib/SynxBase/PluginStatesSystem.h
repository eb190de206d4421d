#pragma once
// The frame of a plug-in language's own states system, made before its parser (the base parser
// constructor then hands it the parser's region maker): it owns its states in the order they
// are added, builds their rules once when the region maker arrives, re-arms the identifier class
// where lexing resumes and answers no embedded system.

#include "Interface/SyntaxParser/IStatesSystem.h"

#include <vector>

namespace QM::SyntaxParser
{

class CBaseSyntaxSystem;

class CPluginStatesSystem : public CStatesSystemBase
{
public:
    // Deletes the states in the order they were added.
    ~CPluginStatesSystem() override;

    void SetActiveObject(CTokenizer* pTokenizer) override;
    // Keeps the region maker (CAccessViolation when it is not alive) and, the first time,
    // builds every state's rules in the order the states were added.
    void SetRegionMaker(CRegionMaker* pRegionMaker) override;
    // Lexing (re)starts: the region maker resumes at the record, the next token is read as an
    // identifier where it can be, every state's rules rewind.
    void OnRegionChange(CState* pState, const SStateRegion* pRegion) override;
    void AddStatesSystem(CStatesSystemBase*) override {}
    CState* GetEntryState(CState*) override { return nullptr; }
    CState* GetStateForRegion(std::uint32_t) override { return nullptr; }

    // The next token is read as one identifier where it can be.
    void ArmIdent();
    CRegionMaker* GetRegionMaker() const { return m_pRegionMaker; }
    const std::vector<CState*>& GetStates() const { return m_aStates; }

protected:
    // Registers a state the system made; the system deletes it. Returns it.
    template <class TState> TState* AddState(TState* pState)
    {
        m_aStates.push_back(pState);
        return pState;
    }
    CTokenizer* GetTokenizer() const { return m_pTokenizer; }

private:
    CRegionMaker* m_pRegionMaker = nullptr;
    CTokenizer* m_pTokenizer = nullptr;
    // The tokenizer's classes when they are the library's own kind (armed in line), else null.
    CBaseSyntaxSystem* m_pClasses = nullptr;
    std::vector<CState*> m_aStates;
};

} // namespace QM::SyntaxParser
