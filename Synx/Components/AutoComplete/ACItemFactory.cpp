#include "Synx/Components/AutoComplete/ACItemFactory.h"

#include "Synx/Components/AutoComplete/XmlHtml/XmlACItem.h"
#include "Synx/Components/AutoComplete/css/CssACItem.h"
#include "Synx/Components/AutoComplete/php/PhpACItem.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Win/Gui/Image.h"

#include <initializer_list>

namespace QM::SyntaxParser
{

namespace
{

const char* const kFactorySource = "Components/AutoComplete/ACItemFactory";
constexpr int kFactoryLineApplication = 25;
constexpr int kLineRegions = 26;
constexpr int kLinePhp = 59;
constexpr int kLineJs = 73;
constexpr int kLinePhpPlain = 94;
constexpr int kLineMarkup = 125;
constexpr int kLineCss = 142;

// The strips the four action icons come from: the region images (white mask) and the HTML
// toolbar's images (silver mask).
constexpr Win::UINT kRegionImages = 11;
constexpr Win::UINT kToolbarImages = 2003;
constexpr int kFileImage = 22;
constexpr int kFolderImage = 21;
constexpr int kColorPickImage = 4;
constexpr int kBrowseImage = 27;

// A sans face with wide coverage: entities draw their character in it.
const wchar_t* const kSymbolFace = L"DejaVu Sans";
constexpr int kSymbolPoints = 90;

[[noreturn]] void CannotCreate(int nLine)
{
    throw QM::Base::CWorkError(L"Could not create AC Item", nLine, kFactorySource);
}

bool IsOneOf(ISynRegion* pRegion, std::initializer_list<ISynRegion*> aRegions)
{
    for (ISynRegion* p : aRegions)
        if (pRegion == p)
            return true;
    return false;
}

Win::HICON IconOf(ISynRegion* pRegion)
{
    return pRegion ? pRegion->GetIcon() : nullptr;
}

// Two icons out of a strip, the list dropped afterwards; null where the strip has none.
void TakeIcons(Win::UINT nStrip, Win::COLORREF crMask, int nFirst, Win::HICON& hFirst, int nSecond,
               Win::HICON& hSecond)
{
    Win::CImageList images;
    if (!images.Create(nStrip, 16, 5, crMask))
        return;
    hFirst = images.ExtractIcon(nFirst);
    hSecond = images.ExtractIcon(nSecond);
}

} // namespace

CACItemFactory::CACItemFactory(QM::SDK::IApplication* pApplication, CDefRegions* pRegions)
    : m_pApplication(pApplication), m_pRegions(pRegions)
{
    if (!QM::Base::IsAlive(pApplication))
        throw QM::Base::CAccessViolation(kFactoryLineApplication, kFactorySource);
    if (!pRegions || pRegions->m_nValid != 10)
        throw QM::Base::CAccessViolation(kLineRegions, kFactorySource);
    m_symbolFont.CreatePointFont(kSymbolPoints, kSymbolFace);
    TakeIcons(kRegionImages, Win::RGB(255, 255, 255), kFileImage, m_hFile, kFolderImage, m_hFolder);
    TakeIcons(kToolbarImages, Win::RGB(192, 192, 192), kColorPickImage, m_hColorPick, kBrowseImage, m_hBrowse);
}

CACItemFactory::~CACItemFactory()
{
    m_nValid = 100;
    for (Win::HICON hIcon : {m_hColorPick, m_hBrowse, m_hFile, m_hFolder})
        if (hIcon)
            Win::DestroyIcon(hIcon);
}

IACItemFactory::TItem CACItemFactory::CreatePhpItem(ISynRegion* pRegion, const std::wstring& sText)
{
    const SPhpRegions& php = *m_pRegions->m_pPhp;
    if (IsOneOf(pRegion, {php.m_pVar->m_pName, php.m_pGlobal->m_pVarName}))
        return std::make_shared<CPhpACVarItem>(m_pApplication, IconOf(php.m_pGlobal->m_pVarName), sText);
    if (IsOneOf(pRegion, {php.m_pFunction->m_pName, php.m_pGlobal->m_pFuncName}))
        return std::make_shared<CPhpACFunctionItem>(m_pApplication, IconOf(php.m_pGlobal->m_pFuncName), sText);
    if (pRegion == php.m_pClass->m_pName)
        return std::make_shared<CPhpACClassItem>(m_pApplication, IconOf(pRegion), sText);
    if (pRegion == php.m_pInterface->m_pName)
        return std::make_shared<CPhpACInterfaceItem>(m_pApplication, IconOf(pRegion), sText);
    if (IsOneOf(pRegion, {php.m_pBase->m_pKeyword, php.m_pBase->m_pWord}))
        return std::make_shared<CPhpACInterfaceItem>(m_pApplication, IconOf(php.m_pBase->m_pKeyword), sText);
    if (pRegion == php.m_pComment->m_pDocContent)
        return std::make_shared<CPhpDocCommandItem>(m_pApplication, IconOf(php.m_pBase->m_pKeyword), sText);
    CannotCreate(kLinePhp);
}

IACItemFactory::TItem CACItemFactory::CreateJSItem(ISynRegion* pRegion, const std::wstring& sText)
{
    const SJsRegions& js = *m_pRegions->m_pJs;
    if (pRegion == js.m_pVar->m_pName)
        return std::make_shared<CJSACVarItem>(m_pApplication, IconOf(pRegion), sText);
    if (IsOneOf(pRegion, {js.m_pFunction->m_pName, js.m_pFunction->m_pCall, js.m_pFunction->m_pName2}))
        return std::make_shared<CJSACFunctionItem>(m_pApplication, IconOf(js.m_pFunction->m_pName), sText);
    if (pRegion == js.m_pBase->m_a[1])
        return std::make_shared<CJSACVarItem>(m_pApplication, IconOf(pRegion), sText);
    CannotCreate(kLineJs);
}

IACItemFactory::TItem CACItemFactory::CreatePhpPlainItem(ISynRegion* pRegion, const std::wstring& sText)
{
    const SPhpRegions& php = *m_pRegions->m_pPhp;
    Win::HICON hIcon = nullptr;
    if (IsOneOf(pRegion, {php.m_pVar->m_pName, php.m_pGlobal->m_pVarName}))
        hIcon = IconOf(php.m_pGlobal->m_pVarName);
    else if (IsOneOf(pRegion, {php.m_pFunction->m_pName, php.m_pGlobal->m_pFuncName}))
        hIcon = IconOf(php.m_pGlobal->m_pFuncName);
    else if (IsOneOf(pRegion, {php.m_pClass->m_pName, php.m_pInterface->m_pName, php.m_pBase->m_pKeyword}))
        hIcon = IconOf(pRegion);
    else
        CannotCreate(kLinePhpPlain);
    return std::make_shared<CPhpACItem>(m_pApplication, hIcon, sText);
}

IACItemFactory::TItem CACItemFactory::CreatePhpArrayItem(ISynRegion*, const std::wstring& sText)
{
    return std::make_shared<CPhpACArrayItem>(m_pApplication, IconOf(m_pRegions->m_pPhp->m_pGlobal->m_pVarName),
                                             sText);
}

IACItemFactory::TItem CACItemFactory::CreateMarkupItem(ISynRegion* pRegion, const std::wstring& sText,
                                                       Win::HICON hIcon, bool bNonClosing)
{
    const SXmlRegions& xml = *m_pRegions->m_pXml;
    if (!pRegion)
        return std::make_shared<CXmlACItem>(m_pApplication, hIcon, sText);
    if (pRegion == xml.m_pElement->m_pName)
    {
        if (bNonClosing)
            return std::make_shared<CHtmlNonClosingTagACItem>(m_pApplication, IconOf(pRegion), sText);
        return std::make_shared<CXmlTagACItem>(m_pApplication, IconOf(pRegion), sText);
    }
    if (pRegion == xml.m_pElement->m_pAttrName)
        return std::make_shared<CXmlAttrACItem>(m_pApplication, hIcon ? hIcon : IconOf(pRegion), sText);
    if (pRegion == xml.m_pTag->m_pName)
        return std::make_shared<CXmlCloseTagACItem>(m_pApplication, IconOf(pRegion), sText);
    if (pRegion == xml.m_pElement->m_pAttribute->m_pValue)
        return std::make_shared<CXmlAttrValueACItem>(m_pApplication, IconOf(pRegion), sText);
    CannotCreate(kLineMarkup);
}

IACItemFactory::TItem CACItemFactory::CreateEntityItem(const std::wstring& sText, int nCharCode)
{
    return std::make_shared<CXmlSpecSymbolACItem>(m_pApplication, IconOf(m_pRegions->m_pXml->m_pSpecialSymbol), sText,
                                                  nCharCode, m_symbolFont.GetSafeHandle());
}

IACItemFactory::TItem CACItemFactory::CreateCSSItem(ISynRegion* pRegion, const std::wstring& sText)
{
    const SCssRegions& css = *m_pRegions->m_pCss;
    if (pRegion == css.m_pBody->m_pParamName)
        return std::make_shared<CCSSACAttributeItem>(m_pApplication, IconOf(pRegion), sText);
    // The first of the two element-name and pseudo-class regions.
    if (pRegion == css.m_pSelector->m_a[2])
        return std::make_shared<CCSSACSelectorItem>(m_pApplication, IconOf(pRegion), sText);
    if (pRegion == css.m_pSelector->m_a[6])
        return std::make_shared<CCSSACPseudoclassItem>(m_pApplication, IconOf(pRegion), sText);
    CannotCreate(kLineCss);
}

IACItemFactory::TItem CACItemFactory::CreateCSSValueItem(const std::wstring& sText, const std::wstring& sProperty)
{
    return std::make_shared<CCSSACValueItem>(m_pApplication, IconOf(m_pRegions->m_pCss->m_pBody->m_pParamValue), sText,
                                             sProperty);
}

IACItemFactory::TItem CACItemFactory::CreateCSSFileBrowseItem(const std::wstring& sText, const std::wstring&)
{
    return std::make_shared<CCSSFileBrowseAcItem>(m_pApplication, sText, m_hBrowse);
}

IACItemFactory::TItem CACItemFactory::CreateItem(const std::wstring& sText, Win::HICON hIcon)
{
    return std::make_shared<CPhpACItem>(m_pApplication, hIcon, sText);
}

IACItemFactory::TItem CACItemFactory::CreateColorPickItem(const std::wstring& sText, const std::wstring&)
{
    return std::make_shared<CColorPickAcItem>(m_pApplication, sText, m_hColorPick);
}

IACItemFactory::TItem CACItemFactory::CreateSCSSItem(ISynRegion* pRegion, const std::wstring& sText)
{
    const SCssRegions& css = *m_pRegions->m_pCss;
    ISynRegion* pClassName = css.m_pSelector->m_a[5];
    ISynRegion* pElementId = css.m_pSelector->m_a[4];
    ISynRegion* pAtRule = css.m_pSelector->m_a[0];
    if (pRegion == css.m_pScss->m_pVariable)
        return std::make_shared<CPhpACVarItem>(m_pApplication, IconOf(pRegion), sText);
    if (pRegion == css.m_pScss->m_pFunction)
        return std::make_shared<CPhpACFunctionItem>(m_pApplication, IconOf(pRegion), sText);
    if (pRegion == css.m_pScss->m_pMixin)
        return std::make_shared<CSCSSSelectorItem>(m_pApplication, IconOf(pRegion), sText);
    if (IsOneOf(pRegion, {pClassName, pElementId}))
        return std::make_shared<CSCSSSelectorItem>(m_pApplication, IconOf(pClassName), sText);
    if (pRegion == pAtRule)
        return std::make_shared<CSCSSAtRuleItem>(m_pApplication, IconOf(pRegion), sText);
    if (pRegion == css.m_pLess->m_pVariable)
        return std::make_shared<CLESSVariableItem>(m_pApplication, IconOf(pAtRule), sText);
    return std::make_shared<CPhpACItem>(m_pApplication, IconOf(pRegion), sText);
}

IACItemFactory::TItem CACItemFactory::CreateLESSItem(ISynRegion* pRegion, const std::wstring& sText)
{
    const SCssRegions& css = *m_pRegions->m_pCss;
    ISynRegion* pClassName = css.m_pSelector->m_a[5];
    if (pRegion == css.m_pLess->m_pVariable)
        return std::make_shared<CLESSVariableItem>(m_pApplication, IconOf(css.m_pScss->m_pVariable), sText);
    if (IsOneOf(pRegion, {pClassName, css.m_pSelector->m_a[4]}))
        return std::make_shared<CLESSSelectorItem>(m_pApplication, IconOf(pClassName), sText);
    return CreateSCSSItem(pRegion, sText);
}

IACItemFactory::TItem CACItemFactory::CreateFileBrowseItem(const std::wstring& sText, const std::wstring&)
{
    return std::make_shared<CFileBrowseAcItem>(m_pApplication, sText, m_hBrowse);
}

IACItemFactory::TItem CACItemFactory::CreateFileSystemItem(const std::wstring& sText, bool bFolder)
{
    return std::make_shared<CFSAcItem>(m_pApplication, sText, bFolder ? m_hFolder : m_hFile, !bFolder);
}

} // namespace QM::SyntaxParser
