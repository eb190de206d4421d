#pragma once
// The heads and nesting of PHP's control structures: if/elseif/else (with the ":" form), while,
// do ... while, for, switch and its case labels, throw and catch. Expressions in a head are checked
// by a member expression parser; a body is handed to the root as a nested statement, while the
// head's parser waits on the root's stack. Findings: 251, 252, 254, 351, 401, 451, 501, 102, and
// 901 "Odd semicolon" as a warning.

#include "Inspecta/PhpChecker/PhpExpressionParsers.h"

#include <vector>

namespace QM::Inspecta
{

// A parser that owns a member expression: ReportError forwarded with skip, AddErrors forwarded.
class CHeadParser : public CStatementParser, public CParentParser
{
public:
    using CStatementParser::CStatementParser;

    void ReportError(int nCode, const SStateRegion& region, int) override { m_pParent->ReportError(nCode, region, 1); }
    void AddErrors(const std::vector<SCAError>& aErrors) override { m_pParent->AddErrors(aErrors); }
    // A closure or anonymous class in a member expression reached its body: the head waits on
    // the root's stack in the member's state, and resumes the member after the body.
    void StartChild(const SStateRegion& region, int nFind) override;
    void OnResume() override;
    void Reset() override { m_aWaiting.clear(); }
    void OnParseBegin(int) override
    {
        m_aWaiting.clear();
        m_aDeferred.clear();
    }
    void OnParseEnd() override { HandOver(m_aDeferred); }

protected:
    // The member that runs in that state; null for a state without one.
    virtual CExpressionStatementParser* MemberAt(int nState) = 0;
    // The body of the statement ended (not a member's closure).
    virtual void OnBodyEnded() {}

    // A member expression of the head starts at the region (ignorable regions wait): nRunning,
    // else finding nCode.
    void StartMember(CExpressionStatementParser& member, const SStateRegion& region, int nRunning, int nCode);
    // States 0 to 2 of a head: its "(" (else finding nCode), the member's first region, the member
    // running.
    void HeadStep(CExpressionStatementParser& member, const SStateRegion& region, int nCode);
    // Alternative syntax: the ':' after a head.
    bool IsColon(const SStateRegion& region) { return IsBaseText(region, L":"); }

    int m_nState = 0;
    std::vector<SCAError> m_aDeferred;

private:
    // The states of the heads waiting for a member's closure body, innermost last.
    std::vector<int> m_aWaiting;
};

class CIfElseParser : public CHeadParser
{
public:
    CIfElseParser(CPhpText& text, CParentParser* pParent) : CHeadParser(text, pParent), m_condition(text, this) {}

    int Process(const SStateRegion& region) override;
    int IsStart(const SStateRegion& region) override;
    void OnParseBegin(int nMode) override;
    void OnParseEnd() override;
    void OnChildFinished(const SStateRegion& region, int nReprocess) override;

protected:
    CExpressionStatementParser* MemberAt(int nState) override { return nState == 2 ? &m_condition : nullptr; }
    void OnBodyEnded() override { m_nState = 5; }

private:
    struct SRange
    {
        int nChain;
        int x1, y1, x2, y2;
    };
    struct SOpenIf
    {
        int nChain;
        int nAlternative;
    };
    void PopOpen()
    {
        if (!m_aOpen.empty())
            m_aOpen.pop_back();
    }

    CExpressionStatementParser m_condition;
    // The conditions of every chain of the pass, in text order.
    std::vector<SRange> m_aRanges;
    int m_nChains = 0;
    std::vector<SOpenIf> m_aOpen;
    int m_nConditionX = 0;
    int m_nConditionY = 0;
    // The region handed back after an "else", which state 5 may meet again: its place and kind
    // (the lexer hands regions over in one reused record, so its address says nothing).
    SStateRegion m_handed;
    bool m_bHanded = false;
};

class CWhileParser : public CHeadParser
{
public:
    CWhileParser(CPhpText& text, CParentParser* pParent) : CHeadParser(text, pParent), m_condition(text, this) {}

    int Process(const SStateRegion& region) override;
    int IsStart(const SStateRegion& region) override;
    void OnParseBegin(int nMode) override;
    void OnParseEnd() override;
    void OnChildFinished(const SStateRegion& region, int nReprocess) override;

protected:
    CExpressionStatementParser* MemberAt(int nState) override { return nState == 2 ? &m_condition : nullptr; }
    void OnBodyEnded() override;

private:
    CExpressionStatementParser m_condition;
    int m_nDo = 0;
    std::vector<int> m_aDo;
};

class CForParser : public CHeadParser
{
public:
    CForParser(CPhpText& text, CParentParser* pParent) : CHeadParser(text, pParent), m_clauses(text, this) {}

    int Process(const SStateRegion& region) override;
    int IsStart(const SStateRegion& region) override;
    void OnParseBegin(int nMode) override;
    void OnParseEnd() override;
    void OnChildFinished(const SStateRegion& region, int nReprocess) override;

protected:
    CExpressionStatementParser* MemberAt(int nState) override { return nState == 4 ? &m_clauses : nullptr; }
    void OnBodyEnded() override { m_nState = 6; }

private:
    void ClauseStart(const SStateRegion& region);

    CForExpressionParser m_clauses;
    int m_nSection = 0;
};

class CSwitchParser : public CHeadParser
{
public:
    CSwitchParser(CPhpText& text, CParentParser* pParent)
        : CHeadParser(text, pParent), m_subject(text, this), m_label(text, this)
    {
    }

    int Process(const SStateRegion& region) override;
    int IsStart(const SStateRegion& region) override;
    void OnParseBegin(int nMode) override;
    void OnParseEnd() override {}
    void OnChildFinished(const SStateRegion& region, int nReprocess) override;

protected:
    CExpressionStatementParser* MemberAt(int nState) override
    {
        return nState == 2 ? static_cast<CExpressionStatementParser*>(&m_subject)
                           : (nState == 5 ? &m_label : nullptr);
    }

private:
    CExpressionStatementParser m_subject;
    CCaseExpressionParser m_label;
    bool m_bCase = false;
};

// "throw" (up to its ';') and the head of "catch"; "try" and "finally" only have blocks.
class CTryCatchParser : public CStatementParser
{
public:
    using CStatementParser::CStatementParser;

    int Process(const SStateRegion& region) override;
    int IsStart(const SStateRegion& region) override;

private:
    int m_nState = 0;
};

} // namespace QM::Inspecta
