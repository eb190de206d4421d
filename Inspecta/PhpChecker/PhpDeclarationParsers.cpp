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

} // namespace QM::Inspecta
