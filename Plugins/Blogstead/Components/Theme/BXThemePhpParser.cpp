#include "Plugins/Blogstead/Components/Theme/BXThemePhpParser.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/pluginkit/SiteFileUrl.h"
#include "Plugins/Blogstead/Components/BXDocManager.h"
#include "Plugins/Blogstead/Components/BXRegionDispatcher.h"

#include <algorithm>
#include <cwctype>

namespace Blogstead
{

using QM::SyntaxParser::SChangedRange;
using QM::SyntaxParser::SStateRegion;

namespace
{

bool IsThemeBlank(wchar_t ch)
{
    return std::iswspace(static_cast<std::wint_t>(ch)) != 0;
}

std::wstring ThemeTrimmed(std::wstring s)
{
    std::size_t nEnd = s.size();
    while (nEnd > 0 && IsThemeBlank(s[nEnd - 1]))
        --nEnd;
    std::size_t nBegin = 0;
    while (nBegin < nEnd && IsThemeBlank(s[nBegin]))
        ++nBegin;
    s.erase(nEnd);
    s.erase(0, nBegin);
    return s;
}

bool Among(const std::vector<const QM::SyntaxParser::ISynRegion*>& aKinds, const QM::SyntaxParser::ISynRegion* pKind)
{
    return pKind && std::find(aKinds.begin(), aKinds.end(), pKind) != aKinds.end();
}

} // namespace

CBXThemePhpParser::SKinds::SKinds(const QM::SyntaxParser::CDefRegions* pRegions)
{
    if (!pRegions || !pRegions->m_pXml || !pRegions->m_pPhp)
        return;
    const QM::SyntaxParser::SXmlRegions& xml = *pRegions->m_pXml;
    const QM::SyntaxParser::SXmlElementSet& element = *xml.m_pElement;
    // A start tag's "<"; an end tag's "</"; the script and style tags' own groups.
    aTagOpen = {element.m_pOpen, xml.m_pTag->m_pOpen, xml.m_pScript->m_pOpen, xml.m_pStyle->m_pOpen};
    aTagClose = {element.m_pClose, element.m_pSelfClose, xml.m_pTag->m_pClose, xml.m_pScript->m_pClose,
                 xml.m_pStyle->m_pClose};
    pAttrName = element.m_pAttrName;
    pOpenQuote = element.m_pAttribute->m_pOpenQuote;
    pCloseQuote = element.m_pAttribute->m_pCloseQuote;
    pValue = element.m_pAttribute->m_pValue;
    pLinkValue = element.m_pAttribute->m_pLinkValue;
    const QM::SyntaxParser::SPhpRegions& php = *pRegions->m_pPhp;
    const QM::SyntaxParser::SPhpBaseSet& base = *php.m_pBase;
    pPhpBegin = php.m_pDelimiter->m_pBegin;
    pPhpEnd = php.m_pDelimiter->m_pEnd;
    pCall = php.m_pFunction->m_pCall;
    pInclude = base.m_pInclude;
    pOpenBracket = base.m_pOpenBracket;
    pCloseBracket = base.m_pCloseBracket;
    pComma = base.m_pComma;
    pSemicolon = base.m_pSemicolon;
    pString = base.m_pString;
}

CBXThemePhpParser::CBXThemePhpParser(const QM::SyntaxParser::CDefRegions* pRegions,
                                     std::shared_ptr<CBXPhpBlocksKeeper> pKeeper, std::wstring sSiteFolder)
    : m_kinds(pRegions), m_pKeeper(std::move(pKeeper)), m_sSiteFolder(std::move(sSiteFolder))
{
}

CBXThemePhpParser::~CBXThemePhpParser()
{
    // No pass may run into the parser while it goes.
    m_dispatcher.Leave(this);
    m_path.Stop();
    if (m_pKeeper)
        m_pKeeper->Erase(Path(), this);
}

void CBXThemePhpParser::Join(std::shared_ptr<QM::PluginKit::CRegionDispatcher> pDispatcher,
                             std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    if (pReader)
        m_pReader = std::move(pReader);
    m_dispatcher.Join(std::move(pDispatcher), this);
}

void CBXThemePhpParser::InitComponent(QM::SyntaxParser::ISynxDocument* pDocument)
{
    m_pDocument = pDocument;
    if (!pDocument)
        return;
    if (!m_pReader)
        m_pReader = std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(pDocument->GetComponent(L"IReader"));
    // Saved under another name: the entry under the old path is this parser's to drop.
    m_path.Follow(pDocument,
                  [this](const std::wstring& sOld)
                  {
                      if (m_pKeeper)
                          m_pKeeper->Erase(sOld, this);
                  });
}

void CBXThemePhpParser::Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    if (pReader)
        m_pReader = std::move(pReader);
}

bool CBXThemePhpParser::OnParseBegin(const SChangedRange&, std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    // Every background pass hands over the whole document's regions, so each one (not only the
    // first, full one) rebuilds the blocks.
    if (pReader)
        m_pReader = std::move(pReader);
    m_pass = SPass();
    return true;
}

bool CBXThemePhpParser::MayAccept(const SChangedRange& range)
{
    if (range.m_nMode == SChangedRange::Full || range.m_sText.size() != 1)
        return true;
    const wchar_t ch = range.m_sText[0];
    return !(std::iswalnum(static_cast<std::wint_t>(ch)) || ch == L'_');
}

bool CBXThemePhpParser::ReadsRegion(const QM::SyntaxParser::ISynRegion* pRegion)
{
    // An argument's text is read whole between its separators, so the regions inside it (most of
    // a theme's PHP) are never handed over one by one.
    if (!pRegion)
        return false;
    const SKinds& k = m_kinds;
    if (Among(k.aTagOpen, pRegion) || Among(k.aTagClose, pRegion))
        return true;
    for (R pKind : {k.pAttrName, k.pOpenQuote, k.pCloseQuote, k.pValue, k.pLinkValue, k.pPhpBegin, k.pPhpEnd, k.pCall,
                    k.pInclude, k.pOpenBracket, k.pCloseBracket, k.pComma, k.pSemicolon, k.pString})
        if (pKind == pRegion)
            return true;
    return false;
}

void CBXThemePhpParser::OnParseDone()
{
    SPass& p = m_pass;
    // A file that ends inside a block (the usual style: no closing "?>") keeps the calls it
    // completed there; one still open is dropped as at "?>".
    if (p.bInPhp && !p.aBlocks.empty())
    {
        if (p.eMode != Outside && !p.aCalls.empty())
            p.aCalls.pop_back();
        p.aBlocks.back().m_calls = std::move(p.aCalls);
    }
    if (m_pKeeper)
        m_pKeeper->Set(Path(), std::move(p.aBlocks), this);
    m_pass = SPass();
}

std::wstring CBXThemePhpParser::Text(const TPoint& from, const TPoint& to) const
{
    if (!m_pReader || !(from < to))
        return {};
    return m_pReader->GetTextRange(from.x, from.y, to.x, to.y);
}

std::wstring CBXThemePhpParser::Text(const SStateRegion& region) const
{
    return Text(region.m_ptStart, region.m_ptEnd);
}

wchar_t CBXThemePhpParser::LastChar(const SStateRegion& region) const
{
    // A bracket region holds the blanks before its bracket.
    const std::wstring s = Text(TPoint(std::max(region.m_ptEnd.x - 1, 0), region.m_ptEnd.y), region.m_ptEnd);
    return s.size() == 1 ? s[0] : 0;
}

bool CBXThemePhpParser::OnRegion(const SStateRegion& region)
{
    switch (m_pass.eMode)
    {
    case Outside:
        OnOutside(region);
        break;
    case InCall:
        OnCall(region);
        break;
    case InInclude:
        OnInclude(region);
        break;
    }
    return false;
}

void CBXThemePhpParser::StartCall(const SStateRegion& region, EMode eMode)
{
    SPass& p = m_pass;
    SBXFuncCall call;
    call.m_nKind = SBXFuncCall::Call;
    call.m_sName = ThemeTrimmed(Text(region));
    call.m_start = region.m_ptStart;
    call.m_end = region.m_ptEnd;
    p.aCalls.push_back(std::move(call));
    p.sArgument.clear();
    p.nDepth = 0;
    p.eMode = eMode;
}

void CBXThemePhpParser::OnOutside(const SStateRegion& region)
{
    const SKinds& k = m_kinds;
    SPass& p = m_pass;
    const R pKind = region.m_pRegion;
    if (Among(k.aTagOpen, pKind))
        p.bInTag = true;
    else if (Among(k.aTagClose, pKind))
        p.bInTag = false;
    else if (pKind == k.pPhpBegin)
    {
        const std::wstring sText = Text(region);
        int nBlanks = 0;
        while (nBlanks < static_cast<int>(sText.size()) && (sText[nBlanks] == L' ' || sText[nBlanks] == L'\t'))
            ++nBlanks;
        SBXPhpBlock block;
        block.m_start = TPoint(region.m_ptStart.x + nBlanks, region.m_ptStart.y);
        block.m_end = region.m_ptEnd;
        block.m_nInTag = p.bInTag ? 1 : 0;
        p.aBlocks.push_back(std::move(block));
        p.aCalls.clear();
        p.bInPhp = true;
    }
    else if (pKind == k.pPhpEnd)
    {
        if (!p.aBlocks.empty())
        {
            p.aBlocks.back().m_end = region.m_ptEnd;
            p.aBlocks.back().m_calls = std::move(p.aCalls);
        }
        p.aCalls.clear();
        p.bInPhp = false;
    }
    else if (pKind == k.pCall)
        StartCall(region, InCall);
    else if (pKind == k.pInclude)
        StartCall(region, InInclude);
    else if (pKind == k.pAttrName)
    {
        if (ThemeTrimmed(Text(region)) == L"src")
            p.bSrc = true;
    }
    else if (pKind == k.pOpenQuote)
        p.ptValueStart = region.m_ptEnd;
    else if (pKind == k.pLinkValue)
    {
        if (p.ptValueStart != TPoint(-1, -1))
            OnFileAttribute(region);
    }
    else if (pKind == k.pValue)
    {
        if (p.bSrc && p.ptValueStart != TPoint(-1, -1))
            OnFileAttribute(region);
        p.bSrc = false;
    }
    else if (pKind == k.pCloseQuote)
        p.ptValueStart = TPoint(-1, -1);
    else if (p.bInPhp && !p.aBlocks.empty())
        p.aBlocks.back().m_end = region.m_ptEnd;
}

void CBXThemePhpParser::FinishArgument(const SStateRegion& separator)
{
    // The regions from the last separator to this one, whose region holds the blanks before it.
    SPass& p = m_pass;
    std::wstring sArgument = ThemeTrimmed(Text(p.ptArgument, separator.m_ptStart));
    p.ptArgument = separator.m_ptEnd;
    if (!sArgument.empty() && !p.aCalls.empty())
        p.aCalls.back().m_args.push_back(std::move(sArgument));
}

void CBXThemePhpParser::OnCall(const SStateRegion& region)
{
    const SKinds& k = m_kinds;
    SPass& p = m_pass;
    const R pKind = region.m_pRegion;
    if (pKind == k.pComma && p.nDepth == 1)
    {
        FinishArgument(region);
        return;
    }
    if (pKind == k.pPhpEnd)
    {
        // The call never closed inside its block.
        if (!p.aCalls.empty())
            p.aCalls.pop_back();
        p.eMode = Outside;
        OnOutside(region);
        return;
    }
    // Every bracket counts: a comma inside an array literal ("[3, 4]") separates no arguments.
    if (pKind == k.pOpenBracket)
    {
        const wchar_t ch = LastChar(region);
        if (ch == L'(' || ch == L'[' || ch == L'{')
            if (++p.nDepth == 1)
            {
                if (!p.aCalls.empty())
                    p.aCalls.back().m_argsStart = region.m_ptEnd;
                p.ptArgument = region.m_ptEnd;
                return;
            }
    }
    else if (pKind == k.pCloseBracket)
    {
        const wchar_t ch = LastChar(region);
        if ((ch == L')' || ch == L']' || ch == L'}') && p.nDepth > 0 && --p.nDepth == 0)
        {
            FinishArgument(region);
            if (!p.aCalls.empty())
                p.aCalls.back().m_end = region.m_ptEnd;
            p.eMode = Outside;
            return;
        }
    }
}

void CBXThemePhpParser::OnInclude(const SStateRegion& region)
{
    const SKinds& k = m_kinds;
    SPass& p = m_pass;
    const R pKind = region.m_pRegion;
    if (pKind == k.pPhpEnd)
    {
        // No semicolon before the block's end: the include is dropped.
        if (!p.aCalls.empty())
            p.aCalls.pop_back();
        p.eMode = Outside;
        OnOutside(region);
    }
    else if (pKind == k.pSemicolon)
    {
        if (!p.sArgument.empty() && !p.aCalls.empty())
            p.aCalls.back().m_args.push_back(std::exchange(p.sArgument, {}));
        p.sArgument.clear();
        p.eMode = Outside;
    }
    else if (pKind == k.pString)
        // The included file: the last quoted text before the semicolon.
        p.sArgument = Text(region);
}

std::wstring CBXThemePhpParser::FileAddressOf(std::wstring sValue) const
{
    return QM::PluginKit::SiteFileUrl(Path(), m_sSiteFolder, std::move(sValue));
}

void CBXThemePhpParser::OnFileAttribute(const SStateRegion& region)
{
    SPass& p = m_pass;
    const std::wstring sAddress = FileAddressOf(Text(region));
    if (sAddress.empty())
        return;
    // The PHP blocks inside the value are shown as the file.
    while (!p.aBlocks.empty() && p.ptValueStart <= p.aBlocks.back().m_start && p.aBlocks.back().m_end < region.m_ptEnd)
        p.aBlocks.pop_back();
    SBXPhpBlock block;
    block.m_start = p.ptValueStart;
    block.m_end = region.m_ptEnd;
    block.m_nInTag = p.bInTag ? 1 : 0;
    SBXFuncCall value;
    value.m_nKind = SBXFuncCall::Value;
    value.m_sValue = sAddress;
    block.m_calls.push_back(std::move(value));
    p.aBlocks.push_back(std::move(block));
}

std::shared_ptr<CBXThemePhpParser> MakeThemeParser(QM::SyntaxParser::ISynxDocument& document,
                                                     const QM::SyntaxParser::CDefRegions* pRegions,
                                                     std::shared_ptr<CBXPhpBlocksKeeper> pKeeper, std::wstring sSiteFolder)
{
    auto pParser = DocumentPart<QM::SyntaxParser::IParser>(document, L"IParser");
    auto pReader = DocumentPart<QM::SyntaxParser::IReader>(document, L"IReader");
    auto pTheme = std::make_shared<CBXThemePhpParser>(pRegions, std::move(pKeeper), std::move(sSiteFolder));
    pTheme->Join(BXRegionDispatcherOf(document), pReader);
    return pTheme;
}

void InstallThemeSlots(CBXDocManager& manager)
{
    SBXDocSlots& slots = manager.Slots();
    slots.eraseBlocks = [](CBXDocManager& docs, const std::wstring& sPath) { docs.GetBlocksKeeper()->Erase(sPath); };
    slots.themeParser = [](SBXDocContext& context) -> SBXDocSlots::ComponentPtr
    {
        auto pComponent = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
            context.pApp->GetComponent(L"IParserComponent"));
        if (!pComponent)
            throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
        return MakeThemeParser(*context.pDocument, pComponent->GetDefRegions(), context.pManager->GetBlocksKeeper(),
                               context.pManager->GetSiteFolder());
    };
}

} // namespace Blogstead
