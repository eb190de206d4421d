#pragma once
// The YAML lexer: nine states over the lexer kit that mark block map keys, block list items,
// flow collections and comments, everything else as base text, with the regions of the YAML
// region set. It exists for colouring only: it keeps no indentation, does not know quoted
// scalars, anchors, tags, block scalars or documents, and never reports an error.

#include "Lib/SynxBase/PluginStatesSystem.h"
#include "Lib/SynxBase/States.h"

#include <cstdint>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{
class ISynRegion;
}

namespace Strata
{

class CYamlRegionSet;
class CYamlStatesSystem;

// What every YAML state knows of its system, and the bracket handling each state class answers.
class CYamlState : public QM::SyntaxParser::CState
{
public:
    explicit CYamlState(CYamlStatesSystem* pSystem);
    // Arms the identifier class for the next token.
    void OnActivate() override;
    // The bracket handling of the class first; the rules when it does not decide.
    QM::SyntaxParser::CState* FindNextState(const QM::SyntaxParser::CToken& token) override;

protected:
    // The blank right after a key's colon begins its value, as any other character there does
    // ("k: [a]" has a sequence in the value, "k:[a]" one right after the key): the tokenizer
    // hands blanks over with the token after them, so a token with blanks before it is first
    // taken into the value state (as the key's last rule enters it), which then decides.
    QM::SyntaxParser::CState* BlankIntoValue(const QM::SyntaxParser::CToken& token, QM::SyntaxParser::CState* pValue);

    // The state a brace or square bracket leads to, or null to leave the token to the rules.
    virtual QM::SyntaxParser::CState* OnBracket(wchar_t chBracket, const QM::SyntaxParser::CToken& token)
    {
        return nullptr;
    }
    // The pending text closed as region nBefore, then the token alone as nToken.
    void CloseBefore(const QM::SyntaxParser::CToken& token, int nBefore, int nToken);
    // "{" entered from a block-level state: the pending text as nBefore, the brace alone.
    QM::SyntaxParser::CState* OpenMapping(const QM::SyntaxParser::CToken& token, int nBefore);
    // "[" entered: the pending text as nBefore, the bracket alone, the sequence's way back.
    QM::SyntaxParser::CState* OpenSequence(const QM::SyntaxParser::CToken& token, int nBefore, int nReturnCode);
    // "}" in a flow mapping state: block at depth 0, else pInside.
    QM::SyntaxParser::CState* CloseMapping(const QM::SyntaxParser::CToken& token, QM::SyntaxParser::CState* pInside);

    CYamlStatesSystem* m_pSys;
};

class CYamlBaseState : public CYamlState
{
public:
    using CYamlState::CYamlState;
    void BuildRules() override;

protected:
    QM::SyntaxParser::CState* OnBracket(wchar_t ch, const QM::SyntaxParser::CToken& token) override;
};

class CYamlLisItemState : public CYamlState
{
public:
    using CYamlState::CYamlState;
    void BuildRules() override;

protected:
    QM::SyntaxParser::CState* OnBracket(wchar_t ch, const QM::SyntaxParser::CToken& token) override;
};

class CYamlMapKeyState : public CYamlState
{
public:
    using CYamlState::CYamlState;
    void BuildRules() override;
    QM::SyntaxParser::CState* FindNextState(const QM::SyntaxParser::CToken& token) override;

protected:
    QM::SyntaxParser::CState* OnBracket(wchar_t ch, const QM::SyntaxParser::CToken& token) override;
};

class CYamlMapValueState : public CYamlState
{
public:
    using CYamlState::CYamlState;
    void BuildRules() override;

protected:
    QM::SyntaxParser::CState* OnBracket(wchar_t ch, const QM::SyntaxParser::CToken& token) override;
};

class CYamlBaseInBracketState : public CYamlState
{
public:
    using CYamlState::CYamlState;
    void BuildRules() override;

protected:
    QM::SyntaxParser::CState* OnBracket(wchar_t ch, const QM::SyntaxParser::CToken& token) override;
};

class CYamlMapKeyInBracketState : public CYamlState
{
public:
    using CYamlState::CYamlState;
    void BuildRules() override;
    QM::SyntaxParser::CState* FindNextState(const QM::SyntaxParser::CToken& token) override;

protected:
    QM::SyntaxParser::CState* OnBracket(wchar_t ch, const QM::SyntaxParser::CToken& token) override;
};

class CYamlMapValueInBracketState : public CYamlState
{
public:
    using CYamlState::CYamlState;
    void BuildRules() override;

protected:
    QM::SyntaxParser::CState* OnBracket(wchar_t ch, const QM::SyntaxParser::CToken& token) override;
};

class CYamlListInBracketState : public CYamlState
{
public:
    using CYamlState::CYamlState;
    void BuildRules() override;

protected:
    QM::SyntaxParser::CState* OnBracket(wchar_t ch, const QM::SyntaxParser::CToken& token) override;
};

class CYamlCommentState : public CYamlState
{
public:
    using CYamlState::CYamlState;
    void BuildRules() override;
    // A line break ends the comment; every other token stays in it.
    QM::SyntaxParser::CState* FindNextState(const QM::SyntaxParser::CToken& token) override;
    // A comment the text ends in, without a line break after it, is still a comment.
    void FlushRegion() override;
};

class CYamlStatesSystem : public QM::SyntaxParser::CPluginStatesSystem
{
public:
    // The region set must be alive (CAccessViolation otherwise); the application is not used.
    CYamlStatesSystem(CYamlRegionSet* pRegions, QM::SDK::IApplication* pApplication);

    // The CRC-8 of "YAML" (polynomial 0x31, initial 0xFF) times 256 plus n: 0xB500 + n. The
    // codes are stored in region records as the flow sequence's context.
    static std::uint32_t ReturnCode(int n);

    QM::SyntaxParser::CState* GetStartState() override { return m_pBase; }
    // Lexing (re)starts as in every plug-in language, with both depths back at 0. A re-parse
    // resumes only at records of the block-level states, where both depths are 0 in every parse.
    void OnRegionChange(QM::SyntaxParser::CState* pState, const QM::SyntaxParser::SStateRegion* pRegion) override;

    // The state a flow sequence or a comment returns to for that code (block for any other).
    QM::SyntaxParser::CState* StateForCode(std::uint32_t nCode) const;
    QM::SyntaxParser::ISynRegion* Region(int n) const;

    int m_nBraceDepth = 0;
    int m_nBracketDepth = 0;
    std::uint32_t m_aReturnCodes[4] = {};

    CYamlBaseState* m_pBase;
    CYamlLisItemState* m_pListItem;
    CYamlMapValueState* m_pMapValue;
    CYamlMapKeyState* m_pMapKey;
    CYamlBaseInBracketState* m_pFlowMapping;
    CYamlMapKeyInBracketState* m_pFlowMapKey;
    CYamlMapValueInBracketState* m_pFlowMapValue;
    CYamlListInBracketState* m_pFlowSequence;
    CYamlCommentState* m_pComment;

private:
    CYamlRegionSet* m_pRegions;
};

} // namespace Strata
