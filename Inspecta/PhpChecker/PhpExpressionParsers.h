#pragma once
// The expression parsers of the PHP statement checker: one expression at a time, region by region.
// After an operand only an operator, a closing bracket of the expression, an assignment or the
// terminator may follow; at an operand position only an operand, a prefix operator or an opening
// bracket. Bracket depths are kept so that the terminator is taken only once everything opened
// was closed. The subclasses differ in where an expression ends; the operand parsers end after
// one operand. Findings: 101 "Expression error" and 102 "Missing ';'", both skipping to the next
// ';'.

#include "Inspecta/PhpChecker/PhpFunctionParsers.h"
#include "Inspecta/PhpChecker/PhpStatementParser.h"

#include <vector>

namespace QM::Inspecta
{

class CExpressionStatementParser : public CStatementParser, public CParentParser
{
public:
    CExpressionStatementParser(CPhpText& text, CParentParser* pParent);

    int Process(const SStateRegion& region) override;
    int IsStart(const SStateRegion& region) override;
    void OnParseBegin(int nMode) override;
    void OnResume() override;
    void Reset() override { m_nSaved = 0; }

    // CParentParser: the closure, and the statements of its body through it.
    void OnChildFinished(const SStateRegion& region, int nReprocess) override;
    void StartChild(const SStateRegion& region, int nFind) override;
    void ReportError(int nCode, const SStateRegion& region, int nSkip) override;
    void AddErrors(const std::vector<SCAError>&) override {}

protected:
    // The region that ends the expression.
    virtual int IsTerminator(const SStateRegion& region);
    // The region after a complete operand (state 3).
    virtual void AfterOperand(const SStateRegion& region);
    // The region after an operand that may still take "->", "[", "(" or a postfix "++"/"--".
    virtual void OperandStep(const SStateRegion& region);

    // The shared first-region table; bHeredoc: "<<<" starts an operand too.
    int StartAt(const SStateRegion& region, bool bHeredoc);
    // Takes the first region of an expression and waits in that state.
    int Accept(int nState)
    {
        m_s.nState = nState;
        return 1;
    }
    void Fail(int nCode, const SStateRegion& region) { m_pParent->ReportError(nCode, region, 1); }
    void FinishExpression(const SStateRegion& region) { m_pParent->OnChildFinished(region, 0); }
    // AfterOperand's steps that the operand parsers share while a bracket of theirs is open.
    void ContinueAfterOperand(const SStateRegion& region);
    // Whether any bracket or array construct of the expression is open.
    bool IsOpenAnything() const;
    // Whether a comma or "=>" here is one of the innermost "match" arms' own.
    bool AtMatchLevel() const;

    // Region classes (texts trimmed; words without regard to case).
    bool IsArithmeticOperator(const SStateRegion& region);
    bool IsBinaryOperator(const SStateRegion& region);
    bool IsPrefixOperator(const SStateRegion& region);
    bool IsIncDec(const SStateRegion& region);
    bool IsOutputKeyword(const SStateRegion& region);
    bool IsCallLikeKeyword(const SStateRegion& region);
    bool IsCastType(const SStateRegion& region);

private:
    // One state's region.
    void Step(const SStateRegion& region);
    void Operand(const SStateRegion& region);
    void OpenShortArray();
    // Parameters of an arrow function, arguments of an anonymous class: balanced "(" ")" up to the
    // one that closes them, then nNext.
    void BracketedStep(const SStateRegion& region, int nNext);
    void StartClassBody(const SStateRegion& region);
    void StartClosure(const SStateRegion& region, int nResume);
    void SaveState();
    void RestoreState();

    CAnonymousFunctionParser m_closure;

protected:
    // The depths at the "{" of a "match"'s arms.
    struct SMatch
    {
        int nBrace = 0;
        int nParen = 0;
        int nIndex = 0;
        int nArrays = 0;
    };
    // Everything the saved states keep of a running expression.
    struct SState
    {
        int nResume = 3;
        int nState = 0;
        int nCall = 0;
        int nSkip = 0;
        int nParen = 0;
        int nIndex = 0;
        int nBrace = 0;
        int nArray = 0;
        int nShortArray = 0;
        int nElement = 0;
        int nNotArrow = 1;
        // Open "(" of an arrow function's parameters or an anonymous class's arguments.
        int nFnParen = 0;
        // The paren depth + 1 of a "yield" that may take one "=>"; 0: none.
        int nYield = 0;
        // The parenthesis being passed over is a "match" subject's.
        bool bMatchHead = false;
        // The last region that was not white space or a comment was "new".
        bool bAfterNew = false;
        // The statement is a list of expressions ("echo a, b").
        bool bList = false;
        // What the nested statement started from here is: a closure's body or a class's.
        int nBody = 0;
        // The paren depth at each open "array(", the index depth at each open "[".
        std::vector<int> aArrays;
        std::vector<int> aShortArrays;
        std::vector<SMatch> aMatches;
    };
    SState m_s;

private:
    std::vector<SState> m_aSaved;
    // How many saved states are in use: the vectors of a popped state keep their room for the next.
    std::size_t m_nSaved = 0;
};

// One complete operand: the region after it ends it and is taken.
class COperandParser : public CExpressionStatementParser
{
public:
    using CExpressionStatementParser::CExpressionStatementParser;

protected:
    void AfterOperand(const SStateRegion& region) override;
    void OperandStep(const SStateRegion& region) override;
};

// An initialiser of "static", a property or "const": a heredoc start is an operand too, and the
// value is a whole constant expression ("1 << 2", "self::A . 'x'", PHP 5.6 on), ended by a ','
// of its own depth or the ';', which its owner takes.
class CStaticOperandParser : public COperandParser
{
public:
    using COperandParser::COperandParser;
    int IsStart(const SStateRegion& region) override;

protected:
    void AfterOperand(const SStateRegion& region) override;
    void OperandStep(const SStateRegion& region) override;
};

// A "case" label: ends at ';' or ':'.
class CCaseExpressionParser : public CExpressionStatementParser
{
public:
    using CExpressionStatementParser::CExpressionStatementParser;

protected:
    int IsTerminator(const SStateRegion& region) override;
};

// A part of a "for" head: ends at a ',' of its own depth, ';' or "?>".
class CForExpressionParser : public CExpressionStatementParser
{
public:
    using CExpressionStatementParser::CExpressionStatementParser;

protected:
    int IsTerminator(const SStateRegion& region) override;
};

// The subject of a "foreach": ends at "as".
class CForeachConditionParser : public CExpressionStatementParser
{
public:
    using CExpressionStatementParser::CExpressionStatementParser;

protected:
    int IsTerminator(const SStateRegion& region) override;
};

// The key of a "foreach": ends at "=>".
class CForeachValueParser : public CExpressionStatementParser
{
public:
    using CExpressionStatementParser::CExpressionStatementParser;

protected:
    int IsTerminator(const SStateRegion& region) override;
};

} // namespace QM::Inspecta
