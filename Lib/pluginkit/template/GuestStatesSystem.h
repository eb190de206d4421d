#pragma once
// The frame of a language whose constructs sit inside an HTML page (a template
// language: Volt, Blade, Smarty, Twig). The HTML lexer hands such a system a
// token where one of its constructs may begin; the system's states lex the
// construct and give the text back to the HTML state that entered it.
//
// The system owns its states (in the order they were added), builds their rules
// once, when the parser's region maker arrives (a plug-in makes its system before
// the parser exists), and knows the host: the markup system whose start state it
// is handed when it is attached.

#include "Interface/SyntaxParser/IStatesSystem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QM::PluginKit
{

class CGuestStatesSystem : public QM::SyntaxParser::CStatesSystemBase
{
public:
    // sLanguage: the language part of the system's region names ("Volt" of "Volt:Volt Base"),
    // by which a restart tells the system's own records from the host's.
    explicit CGuestStatesSystem(std::wstring sLanguage);
    // Deletes the states in the order they were added.
    ~CGuestStatesSystem() override;

    // CAccessViolation while no start state is set.
    QM::SyntaxParser::CState* GetStartState() override;
    void SetActiveObject(QM::SyntaxParser::CTokenizer* pTokenizer) override;
    // Keeps the maker; the first call builds every state's rules, in the order added.
    void SetRegionMaker(QM::SyntaxParser::CRegionMaker* pRegionMaker) override;
    // Resets the maker to the record. A record of the system's own language sets where the
    // construct returns to (the host's state for the record's context, else the host's start
    // state) and gives pState the record's context. Every state's rules rewind.
    void OnRegionChange(QM::SyntaxParser::CState* pState, const QM::SyntaxParser::SStateRegion* pRegion) override;
    // Nothing is attached to a template language.
    void AddStatesSystem(QM::SyntaxParser::CStatesSystemBase*) override {}
    // Remembers the host (the system of pHostStart) and its start state, which becomes the
    // state a construct returns to until an entry says otherwise; answers the start state.
    QM::SyntaxParser::CState* GetEntryState(QM::SyntaxParser::CState* pHostStart) override;
    QM::SyntaxParser::CState* GetStateForRegion(std::uint32_t) override { return nullptr; }

    // The host state the construct being lexed returns to: the one that handed the start
    // state its first token, the one a restart's record names, else the host's start state.
    // Null before the system is attached.
    QM::SyntaxParser::CState* GetOuterState() const;
    // Makes identifiers (a letter or "_", then letters, digits, "_") one token for the next
    // token read. No-op without a tokenizer.
    void ArmIdentifiers();

    const std::wstring& GetLanguage() const { return m_sLanguage; }
    QM::SyntaxParser::CRegionMaker* GetRegionMaker() const { return m_pRegionMaker; }
    QM::SyntaxParser::CTokenizer* GetTokenizer() const { return m_pTokenizer; }
    QM::SyntaxParser::CStatesSystemBase* GetHostSystem() const { return m_pHostSystem; }
    const std::vector<QM::SyntaxParser::CState*>& GetStates() const { return m_aStates; }
    bool AreRulesBuilt() const { return m_bRulesBuilt; }

protected:
    // Registers a state; the system deletes it. Returns it.
    template <class TState> TState* AddState(TState* pState)
    {
        m_aStates.push_back(pState);
        return pState;
    }
    void SetStartState(QM::SyntaxParser::CState* pState) { m_pStartState = pState; }

private:
    std::wstring m_sLanguage;
    std::vector<QM::SyntaxParser::CState*> m_aStates;
    QM::SyntaxParser::CState* m_pStartState = nullptr;
    QM::SyntaxParser::CRegionMaker* m_pRegionMaker = nullptr;
    QM::SyntaxParser::CTokenizer* m_pTokenizer = nullptr;
    QM::SyntaxParser::CStatesSystemBase* m_pHostSystem = nullptr;
    QM::SyntaxParser::CState* m_pHostStart = nullptr;
    bool m_bRulesBuilt = false;
};

} // namespace QM::PluginKit
