#pragma once
// Property, static-variable and constant declarations: "public $a = 1, $b;", "static $n = 0;",
// "var $x;", "const A = 1, B = 2;". Each declared name may take an initialiser, checked by a
// member expression that ends at the ',' or ';' after it. A modifier that turns out to belong to
// something else ("public function", "static::") hands its region back to the statement starters.

#include "Inspecta/PhpChecker/PhpExpressionParsers.h"

namespace QM::Inspecta
{

class CStaticExpressionParser : public CStatementParser, public CParentParser
{
public:
    CStaticExpressionParser(CPhpText& text, CParentParser* pParent) : CStatementParser(text, pParent), m_value(text, this) {}

    int Process(const SStateRegion& region) override;
    int IsStart(const SStateRegion& region) override;
    void OnParseBegin(int nMode) override { m_value.OnParseBegin(nMode); }
    void OnParseEnd() override { m_value.OnParseEnd(); }

    void OnChildFinished(const SStateRegion& region, int nReprocess) override;
    void ReportError(int nCode, const SStateRegion& region, int) override { m_pParent->ReportError(nCode, region, 1); }
    void AddErrors(const std::vector<SCAError>& aErrors) override { m_pParent->AddErrors(aErrors); }

protected:
    // State 0: the region where the declared name is due.
    virtual void NameStep(const SStateRegion& region);
    // Whether the region that ended a value may be passed over without a finding.
    virtual bool PassesAfterValue(const SStateRegion& region) { return IsIgnorable(region); }

    int m_nState = 0;
    CStaticOperandParser m_value;
};

class CConstExpressionParser : public CStaticExpressionParser
{
public:
    using CStaticExpressionParser::CStaticExpressionParser;

    int IsStart(const SStateRegion& region) override;

protected:
    void NameStep(const SStateRegion& region) override;
    bool PassesAfterValue(const SStateRegion&) override { return false; }
};

// Class, interface, trait and enum heads up to their "{" (handed back: the body is a block).
class CClassParser : public CStatementParser
{
public:
    using CStatementParser::CStatementParser;

    int Process(const SStateRegion& region) override;
    int IsStart(const SStateRegion& region) override;

private:
    // A name of a parent or an interface.
    bool IsName(const SStateRegion& region) { return region.m_pRegion == m_k.pWord || region.m_pRegion == m_k.pKeyword; }

    int m_nState = 0;
    int m_nBrace = 0;
    bool m_bEnum = false;
};

// "namespace" and "use" statements, group use and a class's trait "use" with its braces.
class CNamespaceParser : public CStatementParser
{
public:
    using CStatementParser::CStatementParser;

    int Process(const SStateRegion& region) override;
    int IsStart(const SStateRegion& region) override;

private:
    // A part of a qualified name (PHP 8 takes reserved words there too).
    bool IsNamePart(const SStateRegion& region);

    int m_nState = 0;
    bool m_bNamed = false;
};

// "global $a, $b;" and "global ${...};".
class CGlobalExpressionParser : public CStatementParser
{
public:
    using CStatementParser::CStatementParser;

    int Process(const SStateRegion& region) override;
    int IsStart(const SStateRegion& region) override;

private:
    int m_nState = 0;
    int m_nBrace = 0;
};

} // namespace QM::Inspecta
