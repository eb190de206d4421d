#include "Inspecta/PhpChecker/PhpDeclarationParsers.h"

namespace QM::Inspecta
{

namespace
{

enum EDeclarationState : int
{
    kDeclarationName = 0,
    kDeclarationAfterName = 1,
    kDeclarationValueStart = 2,
    kDeclarationValue = 3,
};

} // namespace

int CStaticExpressionParser::IsStart(const SStateRegion& region)
{
    const TKind kind = region.m_pRegion;
    // "readonly" is a modifier of its own since PHP 8.1.
    if (kind == m_k.pStatic || kind == m_k.pVarKeyword || IsKeyword(region, L"public") ||
        IsKeyword(region, L"protected") || IsKeyword(region, L"private") || IsKeyword(region, L"readonly"))
    {
        m_nState = kDeclarationName;
        return 1;
    }
    return 0;
}

int CConstExpressionParser::IsStart(const SStateRegion& region)
{
    if (!IsKeyword(region, L"const"))
        return 0;
    m_nState = kDeclarationName;
    return 1;
}

void CStaticExpressionParser::NameStep(const SStateRegion& region)
{
    const TKind kind = region.m_pRegion;
    if (kind == m_k.pVarDollar)
        return;
    if (m_k.IsVarName(kind))
    {
        m_nState = kDeclarationAfterName;
        return;
    }
    if (IsIgnorable(region))
        return;
    // More modifiers and the property's type (PHP 7.4 and 8): "public static ?int $a",
    // "private readonly A|B $b", "protected array $c".
    const bool bType =
        kind == m_k.pStatic || kind == m_k.pWord || IsBaseText(region, L"?") || IsBaseText(region, L"|") ||
        IsBaseText(region, L"&") || IsBaseText(region, L"\\") || IsOpen(region, L'(') || IsClose(region, L')') ||
        (kind == m_k.pKeyword && !EqualsLower(Text(region), L"fn") &&
         (!IsReservedWord(Text(region)) || EqualsLower(Text(region), L"array") ||
          EqualsLower(Text(region), L"public") || EqualsLower(Text(region), L"protected") ||
          EqualsLower(Text(region), L"private")));
    if (!bType)
        FinishAndHandBack(region);
}

void CConstExpressionParser::NameStep(const SStateRegion& region)
{
    if (region.m_pRegion == m_k.pWord)
        m_nState = kDeclarationAfterName;
    else if (!IsIgnorable(region))
        FinishAndHandBack(region);
}

int CStaticExpressionParser::Process(const SStateRegion& region)
{
    switch (m_nState)
    {
    case kDeclarationName:
        NameStep(region);
        break;
    case kDeclarationAfterName:
        if (region.m_pRegion == m_k.pComma)
            m_nState = kDeclarationName;
        else if (region.m_pRegion == m_k.pSemicolon)
            Finish(region);
        else if (region.m_pRegion == m_k.pAssign)
            m_nState = kDeclarationValueStart;
        else if (!IsIgnorable(region))
            Report(101, region);
        break;
    case kDeclarationValueStart:
        if (IsIgnorable(region))
            break;
        if (m_value.IsStart(region))
            m_nState = kDeclarationValue;
        else
            Report(101, region);
        break;
    case kDeclarationValue:
        m_value.Process(region);
        break;
    default:
        break;
    }
    return 0;
}

void CStaticExpressionParser::OnChildFinished(const SStateRegion& region, int)
{
    if (region.m_pRegion == m_k.pComma)
        m_nState = kDeclarationName;
    else if (region.m_pRegion == m_k.pSemicolon)
        Finish(region);
    else if (!PassesAfterValue(region))
        m_pParent->ReportError(101, region, 1);
}

// ---- class, interface, trait, enum

int CClassParser::IsStart(const SStateRegion& region)
{
    m_bEnum = IsKeyword(region, L"enum");
    if (region.m_pRegion == m_k.pClassKeyword || region.m_pRegion == m_k.pInterfaceKeyword ||
        IsKeyword(region, L"trait") || m_bEnum)
    {
        m_nState = 0;
        return 1;
    }
    return 0;
}

int CClassParser::Process(const SStateRegion& region)
{
    const TKind kind = region.m_pRegion;
    const bool bIgnorable = IsIgnorable(region);
    switch (m_nState)
    {
    case 0:
        if (kind == m_k.pClassName || kind == m_k.pInterfaceName || kind == m_k.pWord)
            m_nState = 1;
        else if (m_bEnum && !bIgnorable)
            FinishAndHandBack(region); // "enum" was a name of older code
        else if (IsOpen(region, L'{'))
        {
            m_nBrace = 1;
            m_nState = 8;
        }
        else if (!bIgnorable)
            Report(551, region);
        break;
    case 1:
        if (kind == m_k.pClassExtends)
            m_nState = 2;
        else if (kind == m_k.pKeyword)
        {
            if (EqualsLower(Text(region), L"implements"))
                m_nState = 5;
            else if (EqualsLower(Text(region), L"extends"))
                m_nState = 2;
            else
                Report(551, region);
        }
        else if (IsOpen(region, L'{'))
            FinishAndHandBack(region);
        // The backing type of an enum: "enum Suit: string".
        else if (m_bEnum && IsBaseText(region, L":"))
            m_nState = 9;
        else if (!bIgnorable)
            Report(551, region);
        break;
    case 2:
        if (IsName(region))
            m_nState = 3;
        else if (IsBaseText(region, L"\\"))
            m_nState = 4;
        else if (!bIgnorable)
            Report(551, region);
        break;
    case 3:
        if (IsOpen(region, L'{'))
            FinishAndHandBack(region);
        else if (kind == m_k.pKeyword)
        {
            if (EqualsLower(Text(region), L"implements"))
                m_nState = 5;
            else
                Report(551, region);
        }
        else if (kind == m_k.pComma)
            m_nState = 2;
        else if (IsBaseText(region, L"\\"))
            m_nState = 4;
        else if (!bIgnorable)
            Report(551, region);
        break;
    case 4:
        if (IsName(region))
            m_nState = 3;
        else if (!bIgnorable)
            Report(551, region);
        break;
    case 5:
        if (IsName(region))
            m_nState = 6;
        else if (IsBaseText(region, L"\\"))
            m_nState = 7;
        else if (!bIgnorable)
            Report(551, region);
        break;
    case 6:
        if (IsOpen(region, L'{'))
            FinishAndHandBack(region);
        else if (kind == m_k.pComma)
            m_nState = 5;
        else if (IsBaseText(region, L"\\"))
            m_nState = 7;
        else if (!bIgnorable)
            Report(551, region);
        break;
    case 7:
        if (IsName(region))
            m_nState = 6;
        else if (!bIgnorable)
            Report(551, region);
        break;
    case 8:
        if (IsOpen(region, L'{'))
            ++m_nBrace;
        else if (IsClose(region, L'}') && --m_nBrace == 0)
            m_nState = 1;
        break;
    case 9:
        if (IsName(region))
            m_nState = 1;
        else if (!bIgnorable)
            Report(551, region);
        break;
    default:
        break;
    }
    return 0;
}

// ---- namespace, use

int CNamespaceParser::IsStart(const SStateRegion& region)
{
    m_bNamed = false;
    if (IsKeyword(region, L"namespace"))
    {
        m_nState = 1;
        return 1;
    }
    if (IsKeyword(region, L"use"))
    {
        m_nState = 3;
        return 1;
    }
    return 0;
}

bool CNamespaceParser::IsNamePart(const SStateRegion& region)
{
    const TKind kind = region.m_pRegion;
    return kind == m_k.pWord || kind == m_k.pFunctionCall || kind == m_k.pFunctionName || kind == m_k.pClassName ||
           kind == m_k.pInterfaceName || kind == m_k.pStatic ||
           (kind == m_k.pKeyword && !EqualsLower(Text(region), L"as"));
}

int CNamespaceParser::Process(const SStateRegion& region)
{
    const TKind kind = region.m_pRegion;
    const bool bIgnorable = IsIgnorable(region);
    const bool bSeparator = IsBaseText(region, L"\\");
    switch (m_nState)
    {
    case 1:
        if (kind == m_k.pSemicolon)
            Finish(region);
        else if (IsOpen(region, L'{'))
            FinishAndHandBack(region);
        // "namespace\f()": a name relative to the current namespace, in an expression.
        else if (bSeparator && !m_bNamed)
            FinishAndHandBack(region);
        else if (IsNamePart(region) || bSeparator)
            m_bNamed = true;
        else if (!bIgnorable)
            Report(601, region);
        break;
    case 3:
        if (kind == m_k.pSemicolon)
            Finish(region);
        else if (IsKeyword(region, L"as"))
            m_nState = 4;
        else if (IsOpen(region, L'{'))
            m_nState = 5;
        // "use function A\f;", "use const A\B;".
        else if (IsNamePart(region) || kind == m_k.pComma || bSeparator || kind == m_k.pFunctionKeyword)
        {
        }
        else if (!bIgnorable)
            Report(601, region);
        break;
    case 4:
        if (kind == m_k.pSemicolon)
            Finish(region);
        else if (kind == m_k.pComma)
            m_nState = 3;
        else if (IsNamePart(region) || bSeparator)
        {
        }
        else if (!bIgnorable)
            Report(601, region);
        break;
    case 5:
        // Group use "use A\{B, C as D, function f};" and a trait's rules
        // "{ A::f insteadof B; B::f as protected g; }".
        if (IsClose(region, L'}'))
            Finish(region);
        else if (kind == m_k.pSemicolon || kind == m_k.pComma || bSeparator || IsBaseText(region, L"::") ||
                 IsNamePart(region) || IsKeyword(region, L"as") || kind == m_k.pFunctionKeyword)
        {
        }
        else if (!bIgnorable)
            Report(602, region);
        break;
    default:
        break;
    }
    return 0;
}

// ---- global

int CGlobalExpressionParser::IsStart(const SStateRegion& region)
{
    if (!IsKeyword(region, L"global"))
        return 0;
    m_nState = 0;
    return 1;
}

int CGlobalExpressionParser::Process(const SStateRegion& region)
{
    const TKind kind = region.m_pRegion;
    switch (m_nState)
    {
    case 0:
        if (kind == m_k.pVarDollar || IsBaseText(region, L"$"))
        {
        }
        else if (m_k.IsVarName(kind))
            m_nState = 1;
        else if (IsOpen(region, L'{'))
        {
            m_nBrace = 1;
            m_nState = 2;
        }
        else if (!IsIgnorable(region))
            Report(101, region);
        break;
    case 1:
        if (kind == m_k.pComma)
            m_nState = 0;
        else if (kind == m_k.pSemicolon)
            Finish(region);
        else if (!IsIgnorable(region))
            Report(101, region);
        break;
    case 2:
        if (IsOpen(region, L'{'))
            ++m_nBrace;
        else if (IsClose(region, L'}') && --m_nBrace == 0)
            m_nState = 1;
        break;
    default:
        break;
    }
    return 0;
}

} // namespace QM::Inspecta
