#include "Plugins/Blogstead/Components/BXFuncArgs.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/IStringAreasKeeper.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Interface/SyntaxParser/SynxStructures.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/pluginkit/WordReplace.h"
#include "Plugins/Blogstead/Components/BXDocManager.h"
#include "Plugins/Blogstead/Components/BXRegionDispatcher.h"
#include "Win/CharType.h"
#include "Win/Gui/Image.h"

#include <algorithm>
#include <cwctype>
#include <string_view>
#include <tuple>

namespace Blogstead
{

using QM::SyntaxParser::SChangedRange;
using QM::SyntaxParser::SStateRegion;

namespace
{

bool Encloses(const TArgPoint& from, const TArgPoint& to, const TArgPoint& pt)
{
    return !(pt < from) && !(to < pt);
}

// The entries' word: hyphens belong to it (a value such as "menu-order" is replaced whole).
bool StopsEntryWord(wchar_t ch)
{
    return ch != L'-' && IsQueryDelimiter(ch);
}

} // namespace

bool IsQueryDelimiter(wchar_t ch)
{
    return ch == 1 || QM::PluginKit::IsEditorDelimiter(ch);
}

// ---- The query-string reader ----------------------------------------------------------------

void CQueryArgsReader::Reset()
{
    m_nState = 0;
    m_args.clear();
}

void CQueryArgsReader::Read(const std::wstring& sText, TArgPoint origin)
{
    TArgPoint at = origin;
    std::size_t n = 0;
    while (n < sText.size())
    {
        const TArgPoint start = at;
        std::size_t nEnd = n + 1;
        if (!IsQueryDelimiter(sText[n]))
            while (nEnd < sText.size() && !IsQueryDelimiter(sText[nEnd]))
                ++nEnd;
        const std::wstring sToken = sText.substr(n, nEnd - n);
        if (sToken == L"\n")
        {
            // The token ends where the next line starts.
            at = TArgPoint(0, at.y + 1);
        }
        else
            at.x += static_cast<int>(nEnd - n);
        OnToken(sToken, start, at);
        n = nEnd;
    }
}

void CQueryArgsReader::OnToken(const std::wstring& sToken, TArgPoint start, TArgPoint end)
{
    switch (m_nState)
    {
    case 0:
        if (!IsQueryDelimiter(sToken[0]))
        {
            m_args.push_back(SQueryArg{sToken, start, end, {}, {}});
            m_nState = 1;
        }
        break;
    case 1:
        if (sToken == L"=")
        {
            SQueryArg& arg = m_args.back();
            arg.valueStart = arg.valueEnd = end;
            arg.nameEnd = start;
            m_nState = 2;
        }
        else
        {
            // A name that no "=" follows is no option.
            m_args.pop_back();
            m_nState = 0;
        }
        break;
    default:
        if (sToken == L"&")
        {
            m_args.back().valueEnd = start;
            m_nState = 0;
        }
        else
            m_args.back().valueEnd = end;
        break;
    }
}

// ---- The parser -----------------------------------------------------------------------------

CBXFuncArgsParser::CBXFuncArgsParser(const QM::SyntaxParser::CDefRegions* pRegions,
                                     const std::vector<std::wstring>& aFunctions)
    : m_known(aFunctions.begin(), aFunctions.end())
{
    if (pRegions && pRegions->m_pPhp)
    {
        const QM::SyntaxParser::SPhpBaseSet& base = *pRegions->m_pPhp->m_pBase;
        m_pCall = pRegions->m_pPhp->m_pFunction->m_pCall;
        m_pOpenBracket = base.m_pOpenBracket;
        m_pStringBegin = base.m_pStringBegin;
        m_pString = base.m_pString;
        m_pStringEnd = base.m_pStringEnd;
    }
}

CBXFuncArgsParser::~CBXFuncArgsParser()
{
    // No pass may run into the parser while it goes.
    m_dispatcher.Leave(this);
}

void CBXFuncArgsParser::Join(std::shared_ptr<QM::PluginKit::CRegionDispatcher> pDispatcher,
                             std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    if (pReader)
        m_pReader = std::move(pReader);
    m_dispatcher.Join(std::move(pDispatcher), this);
}

void CBXFuncArgsParser::InitComponent(QM::SyntaxParser::ISynxDocument* pDocument)
{
    if (pDocument && !m_pReader)
        m_pReader = std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(pDocument->GetComponent(L"IReader"));
}

void CBXFuncArgsParser::Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    if (pReader)
        m_pReader = std::move(pReader);
}

bool CBXFuncArgsParser::OnParseBegin(const SChangedRange&, std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    if (pReader)
        m_pReader = std::move(pReader);
    m_pass = SPass();
    return true;
}

bool CBXFuncArgsParser::ReadsRegion(const QM::SyntaxParser::ISynRegion* pRegion)
{
    // What stands between them is checked in the text, so the other regions (most of a file)
    // are never handed over one by one.
    return pRegion && (pRegion == m_pCall || pRegion == m_pOpenBracket || pRegion == m_pStringBegin ||
                       pRegion == m_pString || pRegion == m_pStringEnd);
}

std::wstring CBXFuncArgsParser::Text(const SStateRegion& region) const
{
    if (!m_pReader || !(region.m_ptStart < region.m_ptEnd))
        return {};
    return m_pReader->GetTextRange(region.m_ptStart.x, region.m_ptStart.y, region.m_ptEnd.x, region.m_ptEnd.y);
}

bool CBXFuncArgsParser::FollowsDirectly(const SStateRegion& region) const
{
    const TArgPoint& from = m_pass.lastEnd;
    if (!(from < region.m_ptStart))
        return true;
    if (!m_pReader)
        return false;
    for (const wchar_t ch : m_pReader->GetTextRange(from.x, from.y, region.m_ptStart.x, region.m_ptStart.y))
        if (!std::iswspace(static_cast<std::wint_t>(ch)))
            return false;
    return true;
}

bool CBXFuncArgsParser::OnRegion(const SStateRegion& region)
{
    SPass& p = m_pass;
    const R pKind = region.m_pRegion;
    if (p.nMode != 0 && !FollowsDirectly(region))
        p.nMode = 0;
    switch (p.nMode)
    {
    case 0:
        break;
    case 1:
        p.nMode = pKind == m_pOpenBracket ? 2 : 0;
        break;
    default:
        if (pKind == m_pStringBegin)
        {
            p.calls.push_back(STemplateCall{p.sName, region.m_ptEnd, region.m_ptEnd, {}});
            p.reader.Reset();
            p.nMode = 3;
        }
        else
            p.nMode = 0;
        break;
    case 3:
        // Inside the recorded call's string.
        if (pKind == m_pString)
        {
            p.reader.Read(Text(region), region.m_ptStart);
            p.calls.back().args = p.reader.Args();
            p.calls.back().end = region.m_ptEnd;
        }
        else
        {
            // The string ends before its closing quote: a caret after the quote is outside it.
            if (pKind == m_pStringEnd)
                p.calls.back().end = region.m_ptStart;
            p.nMode = 0;
        }
        break;
    }
    if (p.nMode == 0 && pKind == m_pCall)
    {
        // The name's region may hold the blanks before it.
        std::wstring sName = Text(region);
        std::size_t nFrom = 0;
        while (nFrom < sName.size() && std::iswspace(static_cast<std::wint_t>(sName[nFrom])))
            ++nFrom;
        sName = Win::ToLowerCase(sName.substr(nFrom));
        if (m_known.count(sName))
        {
            p.sName = std::move(sName);
            p.nMode = 1;
        }
    }
    p.lastEnd = region.m_ptEnd;
    return false;
}

void CBXFuncArgsParser::OnParseDone()
{
    std::vector<STemplateCall> calls = std::move(m_pass.calls);
    m_pass = SPass();
    std::lock_guard lock(m_lock);
    m_calls = std::move(calls);
}

std::vector<STemplateCall> CBXFuncArgsParser::GetCalls() const
{
    std::lock_guard lock(m_lock);
    return m_calls;
}

std::pair<std::wstring, std::wstring> CBXFuncArgsParser::FindCallAt(const TArgPoint& pt) const
{
    std::lock_guard lock(m_lock);
    for (const STemplateCall& call : m_calls)
    {
        if (!Encloses(call.start, call.end, pt))
            continue;
        for (const SQueryArg& arg : call.args)
            if (Encloses(arg.valueStart, arg.valueEnd, pt))
                return {call.name, arg.name};
        return {call.name, {}};
    }
    return {};
}

std::pair<std::wstring, std::wstring> CBXFuncArgsParser::FindCallIn(QM::SyntaxParser::IReader& reader,
                                                                   const TArgPoint& pt) const
{
    STemplateCall call;
    {
        std::lock_guard lock(m_lock);
        const auto it = std::find_if(m_calls.rbegin(), m_calls.rend(), [&](const STemplateCall& c) { return !(pt < c.start); });
        if (it == m_calls.rend())
            return {};
        call.name = it->name;
        call.start = it->start;
    }
    if (call.start.x < 1)
        return {};
    const std::wstring sQuote = reader.GetTextRange(call.start.x - 1, call.start.y, call.start.x, call.start.y);
    if (sQuote != L"'" && sQuote != L"\"")
        return {};
    const std::wstring sText = reader.GetTextRange(call.start.x, call.start.y, pt.x, pt.y);
    for (std::size_t n = 0; n < sText.size(); ++n)
    {
        if (sText[n] == L'\\')
            ++n;
        else if (sText[n] == sQuote[0])
            return {};
    }
    CQueryArgsReader args;
    args.Read(sText, call.start);
    return {call.name, args.State() == 2 ? args.Args().back().name : std::wstring()};
}

std::shared_ptr<CBXFuncArgsParser> MakeFuncArgsParser(QM::SyntaxParser::ISynxDocument& document,
                                                      const QM::SyntaxParser::CDefRegions* pRegions,
                                                      const CBXACDataLoader& table)
{
    auto pParser = DocumentPart<QM::SyntaxParser::IParser>(document, L"IParser");
    auto pReader = DocumentPart<QM::SyntaxParser::IReader>(document, L"IReader");
    auto pArgs = std::make_shared<CBXFuncArgsParser>(pRegions, table.GetFunctionNames());
    pArgs->Join(BXRegionDispatcherOf(document), pReader);
    return pArgs;
}

// ---- The completion -------------------------------------------------------------------------

CBXFuncArgsACHandler::CBXFuncArgsACHandler(const CBXACDataLoader* pTable, std::shared_ptr<CBXFuncArgsParser> pParser,
                                           QM::SDK::IApplication* pApp, QM::SyntaxParser::ISynxDocument* pDocument)
    : m_pApplication(pApp), m_pDocument(pDocument), m_pTable(pTable), m_pParser(std::move(pParser)),
      m_hIcon(Win::LoadIcon(19000, L"Blogstead"))
{
}

bool CBXFuncArgsACHandler::AcceptsItem(QM::SyntaxParser::TACItem pItem)
{
    return pItem && pItem->GetTypeText() == L"BX" && pItem->GetTypeText2() == L"ParamName";
}

bool CBXFuncArgsACHandler::IsInContext(int x, int y)
{
    m_PlainParams.clear();
    m_FuncName.clear();
    m_ParamName.clear();
    if (!m_pDocument || !m_pTable)
        return false;
    const TArgPoint pt(x, y);
    QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = m_pDocument->GetStructuresKeeper();
    if (!pKeeper || pKeeper->GetLanguageAt(x, y) != L"PHP")
        return false;
    // A one-word function: the innermost call whose brackets hold the caret, the caret in a string.
    const QM::SyntaxParser::SFunctionCall call = pKeeper->GetFunctionCallAt(L"PHP", pt, true);
    m_PlainParams = m_pTable->FindPlainFunction(Win::ToLowerCase(call.m_sName.str()));
    if (!m_PlainParams.empty())
    {
        auto pStrings = DocumentPart<QM::SyntaxParser::IStringAreasKeeper>(*m_pDocument, L"CPhpStringAreasKeeper");
        if (pStrings->IsInString(pt))
            return true;
        m_PlainParams.clear();
    }
    if (!m_pParser)
        return false;
    const auto pReader = std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(m_pDocument->GetComponent(L"IReader"));
    std::tie(m_FuncName, m_ParamName) = pReader ? m_pParser->FindCallIn(*pReader, pt) : m_pParser->FindCallAt(pt);
    return !m_FuncName.empty();
}

void CBXFuncArgsACHandler::CollectItems(QM::SyntaxParser::TACItems& aOut, int, int)
{
    if (!m_PlainParams.empty())
    {
        for (const SBXFuncParam& param : m_PlainParams)
            aOut.push_back(std::make_shared<CBXACItemBase>(param.name, m_hIcon, m_pApplication));
        m_PlainParams.clear();
        return;
    }
    if (!m_pTable)
        return;
    const TBXFunctions& functions = m_pTable->GetQueryFunctions();
    const auto it = functions.find(m_FuncName);
    if (it == functions.end())
        return;
    if (!m_ParamName.empty())
    {
        for (const SBXFuncParam& param : it->second)
            if (param.name == m_ParamName)
            {
                for (const std::wstring& sValue : param.values)
                    aOut.push_back(std::make_shared<CBXFuncParamValue>(sValue, m_hIcon, m_pApplication));
                return;
            }
        return;
    }
    for (const SBXFuncParam& param : it->second)
        aOut.push_back(std::make_shared<CBXFuncParamName>(param.name, m_hIcon, m_pApplication));
}

// ---- The entries ----------------------------------------------------------------------------

CBXACItemBase::CBXACItemBase(std::wstring sText, Win::HICON hImage, QM::SDK::IApplication* pApp)
    : CBXACItemBase(sText, sText, hImage, pApp)
{
}

CBXACItemBase::CBXACItemBase(std::wstring sText, std::wstring sInsert, Win::HICON hImage, QM::SDK::IApplication* pApp)
    : m_pApplication(pApp), m_sText(std::move(sText)), m_sKey(Win::ToLowerCase(m_sText)), m_sInsert(std::move(sInsert)),
      m_hImage(hImage)
{
}

void CBXACItemBase::Apply()
{
    QM::PluginKit::ReplaceWordAtCaret(m_pApplication, m_sInsert, StopsEntryWord, StopsEntryWord);
}

bool CBXACItemBase::IsEqual(std::shared_ptr<QM::Editor::IACItem> pOther)
{
    return pOther && pOther->GetImage() == m_hImage && pOther->GetText() == m_sText;
}

CBXFuncParamName::CBXFuncParamName(std::wstring sText, Win::HICON hImage, QM::SDK::IApplication* pApp)
    : CBXACItemBase(sText, sText + L"=", hImage, pApp)
{
}

void InstallArgumentSlots(CBXDocManager& manager)
{
    SBXDocSlots& slots = manager.Slots();
    slots.argumentsParser = [](SBXDocContext& context) -> SBXDocSlots::ComponentPtr
    {
        auto pComponent = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
            context.pApp->GetComponent(L"IParserComponent"));
        if (!pComponent)
            throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
        // The table is read at the plug-in's first use, which a site's document may be.
        context.pManager->LoadCompletionTable();
        return MakeFuncArgsParser(*context.pDocument, pComponent->GetDefRegions(), context.pManager->GetACData());
    };
    slots.argumentsCompletion = [](SBXDocContext& context, const SBXDocSlots::ComponentPtr& pComponent)
    {
        auto pParser = std::dynamic_pointer_cast<CBXFuncArgsParser>(pComponent);
        if (!pParser)
            return;
        DocumentPart<QM::SyntaxParser::IACManager>(*context.pDocument, L"IACManager")
            ->AddHandler(std::make_shared<CBXFuncArgsACHandler>(&context.pManager->GetACData(), std::move(pParser),
                                                                context.pApp, context.pDocument.get()));
    };
}

} // namespace Blogstead
