#pragma once
// Function and method heads, closures, and blocks. A function head ends at its "{" (handed back:
// the block parser checks the body statement by statement) or at its ";" (a declaration without a
// body); a closure met inside an expression asks for its body as a nested statement and hands the
// region after the body back to its expression. Findings: 201 "Error in function name", 202 "Error
// in function parameter", 204 "Missing '{'".

#include "Inspecta/PhpChecker/PhpStatementParser.h"

namespace QM::Inspecta
{

class CFunctionStatementParser : public CStatementParser
{
public:
    using CStatementParser::CStatementParser;

    int Process(const SStateRegion& region) override;
    int IsStart(const SStateRegion& region) override;

protected:
    // State 0: the name.
    virtual void NameStep(const SStateRegion& region);
    // State 3: after the parameter list.
    virtual void AfterParameters(const SStateRegion& region);
    // State 6: after the "use" list.
    virtual void AfterUseList(const SStateRegion& region);
    // The "{" that ends the head.
    virtual void OnBodyBrace(const SStateRegion& region) { FinishAndHandBack(region); }

    // The "&" of a function or closure returning a reference.
    bool IsReferenceMark(const SStateRegion& region);
    // A bracketed list (parameters or "use"); nNext: the state after its ")".
    void ListStep(const SStateRegion& region, int nNext);
    // The return type after ":".
    void ReturnTypeStep(const SStateRegion& region);

    int m_nState = 0;
    int m_nDepth = 0;
};

// A closure inside an expression; its parent is the owning expression parser.
class CAnonymousFunctionParser : public CFunctionStatementParser
{
public:
    using CFunctionStatementParser::CFunctionStatementParser;

    int Process(const SStateRegion& region) override;
    void OnResume() override { m_nState = kBodyEnded; }

    static constexpr int kBodyEnded = 100;

protected:
    void NameStep(const SStateRegion& region) override;
    void AfterUseList(const SStateRegion& region) override;
    // The body runs as a nested statement while the expression and the closure wait.
    void OnBodyBrace(const SStateRegion& region) override { Body(region); }
};

// A block "{ ... }": each statement in it runs as a nested statement, up to the matching "}".
class CCompoundStatementParser : public CStatementParser
{
public:
    using CStatementParser::CStatementParser;

    int Process(const SStateRegion& region) override;
    int IsStart(const SStateRegion& region) override { return IsOpen(region, L'{'); }
};

} // namespace QM::Inspecta
