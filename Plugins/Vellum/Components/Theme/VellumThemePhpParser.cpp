#include "Plugins/Vellum/Components/Theme/VellumThemePhpParser.h"

#include "Interface/SyntaxParser/StateRegion.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateKeepers.h"
#include "Lib/helpers/Trim.h"
#include "Lib/pluginkit/SiteFileUrl.h"

#include <algorithm>
#include <cwctype>

namespace Vellum
{

using QM::SyntaxParser::SChangedRange;
using QM::SyntaxParser::SStateRegion;

namespace
{

bool IsOpening(wchar_t ch)
{
    return ch == L'(' || ch == L'[' || ch == L'{';
}

bool IsClosing(wchar_t ch)
{
    return ch == L')' || ch == L']' || ch == L'}';
}

// Where a separator region's own character is: its blanks come before it.
TPoint BeforeLast(const SStateRegion& region)
{
    return TPoint(std::max(region.m_ptEnd.x - 1, 0), region.m_ptEnd.y);
}

// The kinds the states of many regions do something with: other kinds only move the open
// block's end or tell whether the text stands inside a tag or an attribute's quotes (Idle), or
// are passed over (the arguments of a call or an include).
using R = SVellumRegions;
constexpr unsigned Bit(R::ERole eRole)
{
    return 1u << eRole;
}
constexpr unsigned kIdle = Bit(R::MarkupTag) | Bit(R::PhpDelimiter) | Bit(R::CallOrInclude) |
                           Bit(R::Keyword) | Bit(R::AttributePart);
constexpr unsigned kArguments = Bit(R::PhpDelimiter) | Bit(R::Separator);
constexpr unsigned kInclude = Bit(R::PhpDelimiter) | Bit(R::Semicolon) | Bit(R::String);

// No quoted attribute value under way.
const TPoint kNoValueStart(-1, -1);

// The words looked for, as views made once (not measured at each comparison).
constexpr std::wstring_view kEcho = L"echo", kSrc = L"src";

} // namespace

CVellumThemePhpParser::CVellumThemePhpParser(SVellumKindsOf kinds, std::shared_ptr<CVellumPhpBlocksKeeper> pKeeper,
                                             std::wstring sSiteFolder)
    : CVellumTemplateConsumer(std::move(kinds)), m_pKeeper(std::move(pKeeper)), m_sSiteFolder(std::move(sSiteFolder))
{
}

CVellumThemePhpParser::~CVellumThemePhpParser()
{
    Detach();
    if (m_pKeeper)
        WithPath([&](const std::wstring& sPath) { m_pKeeper->Remove(sPath, this); });
}

void CVellumThemePhpParser::OnPathChanged(const std::wstring& sOld)
{
    if (m_pKeeper)
        m_pKeeper->Remove(sOld, this);
}

bool CVellumThemePhpParser::OnParseBegin(const SChangedRange&, std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    BeginPass(std::move(pReader));
    m_pass = SPass();
    m_passed.m_pRegion = nullptr;
    // Room for the calls' texts of nearly every template at once: they are a part of the text (23 %
    // over WordPress's PHP files, more in a file of many calls), and a block grown as they come is
    // moved with all it holds each time the heap has no room after it (a third of the text left
    // some 150 such moves over those files). What is left over goes back at the pass's end, in
    // place. (A file of megabytes asks for a megabyte at most, and grows from there as it needs.)
    constexpr std::size_t kMostRoomAsked = std::size_t(1) << 18;
    const std::size_t nText = WholeTextSize();
    m_pass.callTexts.reserve(std::min(nText / 2, kMostRoomAsked));
    // The same for the calls' records and the blocks (one call in some 200 characters and one
    // block in some 2,000 over WordPress's PHP files): a list grown from nothing is moved at each
    // doubling, five or six times for a file's calls. A little over the usual share is asked (the
    // share asked a little under it left some 750 files a run moving their calls once, and each
    // move doubles the room a file keeps); a file without calls keeps room for a record in each
    // 160 characters of its text (a quarter of a byte a character).
    constexpr std::size_t kMostCallsAsked = std::size_t(1) << 12;
    constexpr std::size_t kMostBlocksAsked = std::size_t(1) << 8;
    m_pass.aCalls.reserve(std::min(nText / 160, kMostCallsAsked));
    m_pass.aBlocks.reserve(std::min(nText / 1024 + 1, kMostBlocksAsked));
    return true;
}

bool CVellumThemePhpParser::ReadsInRestState(const QM::SyntaxParser::ISynRegion* pRegion, int nState)
{
    static constexpr unsigned kRead[] = {kIdle, kArguments, kInclude};
    return nState >= 0 && nState < 3 && (Bit(m_kinds.Role(pRegion)) & kRead[nState]) != 0;
}

std::span<const std::int8_t> CVellumThemePhpParser::RestStatesOfWord() const
{
    // As RestState tells them, state by state.
    static constexpr std::int8_t kStates[] = {0, 1, 2, -1, -1, -1, -1, 1};
    static_assert(Idle == 0 && FunctionArgs == 1 && IncludeArg == 2 && MethodArgs == 7);
    return kStates;
}

[[gnu::always_inline]] inline bool CVellumThemePhpParser::MayBeEcho(const SStateRegion& region) const
{
    // Most keywords are shorter or end otherwise: their text is not read.
    const bool bWide = region.m_ptEnd.y != region.m_ptStart.y || region.m_ptEnd.x - region.m_ptStart.x >= 4;
    // (Where the reader must be asked, the one that reads the text asks.)
    wchar_t ch = 0;
    return bWide && (!LastCharInPlace(region, ch) || ch == L'o');
}

[[gnu::always_inline]] inline bool CVellumThemePhpParser::IsEcho(const SStateRegion& region) const
{
    return MayBeEcho(region) && LastChar(region) == L'o' && TrimmedView(region) == kEcho;
}

bool CVellumThemePhpParser::OnMaybeEcho(const SStateRegion& region)
{
    if (IsEcho(region))
        m_pass.eState = Echo;
    return false;
}

// (In line in OnRegion: asked at nearly every call.)
[[gnu::always_inline]] inline void CVellumThemePhpParser::TakePassed()
{
    // Every state at rest keeps what it was in until a region it reads there.
    PassBy(m_passed);
    m_passed.m_pRegion = nullptr;
}

[[gnu::always_inline]] inline void CVellumThemePhpParser::PassBy(const SStateRegion& region)
{
    SPass& p = m_pass;
    if (p.bInPhp)
    {
        if (p.eState == Idle && !p.aBlocks.empty())
            p.aBlocks.back().m_end = region.m_ptEnd;
        return;
    }
    PassByMarkup(region);
}

[[gnu::always_inline]] inline void CVellumThemePhpParser::PassByMarkup(const SStateRegion& region)
{
    // Each of these says all there is to say about both: inside a tag or not, and where the
    // quoted value under way begins (none), whatever came before it since the last region read.
    SPass& p = m_pass;
    switch (m_kinds.Role(region.m_pRegion))
    {
    case R::MarkupOpen:
        p.bInTag = true;
        p.ptValueStart = kNoValueStart;
        break;
    case R::MarkupClose:
        p.bInTag = false;
        p.ptValueStart = kNoValueStart;
        break;
    case R::Quote:
        p.bInTag = true;
        p.ptValueStart = region.m_pRegion == m_kinds.pOpenQuote ? region.m_ptEnd : kNoValueStart;
        break;
    default:
        break;
    }
}

bool CVellumThemePhpParser::MayAccept(const SChangedRange& range)
{
    if (range.m_nMode == SChangedRange::Full || range.m_sText.size() != 1)
        return true;
    const wchar_t ch = range.m_sText[0];
    return !(std::iswalnum(static_cast<std::wint_t>(ch)) || ch == L'_');
}

bool CVellumThemePhpParser::ReadsRegion(const QM::SyntaxParser::ISynRegion* pRegion)
{
    // The markup it reads is the tags' and the attributes' kinds (asked for every kind of each
    // file's parse: told by the one look-up of the roles).
    switch (m_kinds.Role(pRegion))
    {
    case R::MarkupTag:
    case R::MarkupOpen:
    case R::MarkupClose:
    case R::Quote:
    case R::AttributePart:
        return true;
    default:
        return m_kinds.IsPhpCode(pRegion);
    }
}

[[gnu::always_inline]] inline void CVellumThemePhpParser::BeginCallTexts()
{
    m_pass.callTexts.Cut(m_pass.nCallTexts);
}

[[gnu::always_inline]] inline void CVellumThemePhpParser::AddCallText(std::wstring_view sText)
{
    m_pass.callTexts.push_back(sText);
}

// (In line: every function call ends here.)
[[gnu::always_inline]] inline void CVellumThemePhpParser::TakeCall()
{
    SPass& p = m_pass;
    const std::size_t nSize = p.callTexts.size();
    SPhpBlocksFound::SCall* pCall = Call();
    p.nCall = SIZE_MAX;
    if (nSize == p.nCallTexts)
        return;
    if (pCall)
    {
        pCall->nTexts = static_cast<std::uint32_t>(p.nCallTexts);
        pCall->nTextsSize = static_cast<std::uint32_t>(nSize - p.nCallTexts);
        p.nCallTexts = nSize;
    }
    else
        p.callTexts.Cut(p.nCallTexts);
}

void CVellumThemePhpParser::OnParseDone()
{
    if (m_passed.m_pRegion)
        TakePassed();
    // A call the text ends in keeps what it read.
    if (m_pass.eState == FunctionArgs || m_pass.eState == IncludeArg)
        TakeCall();
    if (m_pKeeper)
    {
        SPhpBlocksFound found;
        found.aBlocks = std::exchange(m_pass.aBlocks, {});
        found.aCalls = std::exchange(m_pass.aCalls, {});
        // (What follows the last call taken is the texts of one not kept.)
        m_pass.callTexts.Cut(m_pass.nCallTexts);
        found.pTexts = m_pass.callTexts.Release();
        WithPath([&](const std::wstring& sPath) { m_pKeeper->SetBlocks(sPath, std::move(found), this); });
    }
    m_pass = SPass();
}

SPhpBlockItem* CVellumThemePhpParser::AddItem(int nKind)
{
    SPhpBlock* pBlock = Block();
    if (!pBlock)
        return nullptr;
    SPhpBlockItem& item = pBlock->m_items.emplace_back();
    item.m_kind = nKind;
    return &item;
}

void CVellumThemePhpParser::RemoveItem()
{
    if (SPhpBlock* pBlock = Block(); pBlock && !pBlock->m_items.empty())
        pBlock->m_items.pop_back();
}

// (In line: every call of a template adds one.)
[[gnu::always_inline]] inline void CVellumThemePhpParser::AddCall(const SStateRegion& region)
{
    SPass& p = m_pass;
    p.nCall = SIZE_MAX;
    SPhpBlock* pBlock = Block();
    if (!pBlock)
        return;
    SPhpBlocksFound::SCall& call = p.aCalls.emplace_back();
    call.nBlock = static_cast<std::uint32_t>(p.aBlocks.size() - 1);
    call.nBefore = static_cast<std::uint32_t>(pBlock->m_items.size());
    call.m_callStart = region.m_ptStart;
    call.m_callEnd = region.m_ptEnd;
    p.nCall = p.aCalls.size() - 1;
}

void CVellumThemePhpParser::RemoveCall()
{
    // (The call being read is the last one added.)
    if (Call())
    {
        m_pass.aCalls.pop_back();
        m_pass.nCall = SIZE_MAX;
    }
}

void CVellumThemePhpParser::Rehandle(const SStateRegion& region)
{
    m_pass.eState = Idle;
    OnIdle(region);
}

bool CVellumThemePhpParser::OnRegion(const SStateRegion& region)
{
    // The states of many regions here, in a function that keeps little at hand: most regions
    // that reach the parser are read in them. A construct's own states go on in OnConstruct.
    SPass& p = m_pass;
    if (m_passed.m_pRegion)
    {
        // (Outside a block: taken out of line, so that the call costs the many other regions
        // no frame.)
        if (!p.bInPhp) [[unlikely]]
            return OnRegionPastMarkup(region);
        TakePassed();
    }
    switch (p.eState)
    {
    case Idle:
        // A fifth of the calls: a keyword between constructs is looked at for "echo" alone.
        if (region.m_pRegion == m_kinds.pKeyword)
            return MayBeEcho(region) ? OnMaybeEcho(region) : false;
        // (A kind it does nothing else with there only moves the open block's end, in OnIdle
        // too: the dispatcher hands it no other kind there.)
        return OnIdle(region);
    // (Both read only the kinds they wait for there: any other leaves them as they are.)
    case FunctionArgs:
    case MethodArgs:
        return OnArguments(region, p.eState == MethodArgs);
    default:
        return OnConstruct(region);
    }
}

bool CVellumThemePhpParser::OnRegionPastMarkup(const SStateRegion& region)
{
    TakePassed();
    return OnRegion(region);
}

bool CVellumThemePhpParser::OnConstruct(const SStateRegion& region)
{
    const SVellumRegions& k = m_kinds;
    const QM::SyntaxParser::ISynRegion* pKind = region.m_pRegion;
    SPass& p = m_pass;
    switch (p.eState)
    {
    case IncludeArg:
        if (pKind == k.pPhpEnd && Block())
        {
            RemoveCall();
            Rehandle(region);
        }
        else if (pKind == k.pSemicolon)
        {
            if (!p.sClass.empty())
                AddCallText(p.sClass);
            TakeCall();
            p.sClass.clear();
            p.eState = Idle;
        }
        else if (pKind == k.pString)
            // The included file: the last quoted text before the semicolon.
            p.sClass.assign(View(region));
        break;
    case Echo:
        if (pKind == k.pVarDollar)
        {
            p.ptMember = region.m_ptStart;
            p.eState = EchoVar;
        }
        else if (pKind == k.pStringBegin)
        {
            p.bStringItem = false;
            p.eState = EchoString;
        }
        else if (pKind == k.pWord)
        {
            p.sClass.assign(TrimmedView(region));
            p.eState = EchoStatic;
        }
        else
            Rehandle(region);
        break;
    case EchoVar:
        if (k.IsVarName(pKind))
        {
            p.aChain.clear();
            p.aChain.emplace_back(TrimmedView(region));
            // A chain without a member word stands at its variable: its "$", or the name where the
            // dollar's region holds the blanks before it.
            const std::wstring_view sDollar = View(p.ptMember, region.m_ptStart);
            const std::size_t nDollar = sDollar.rfind(L'$');
            if (nDollar != std::wstring_view::npos && p.ptMember.y == region.m_ptStart.y)
                p.ptMember.x += static_cast<int>(nDollar);
            else
                p.ptMember = region.m_ptStart;
            p.eState = EchoMember;
        }
        else
            Rehandle(region);
        break;
    case EchoMember:
        if (pKind == k.pWord)
        {
            p.ptMember = region.m_ptStart;
            p.aChain.emplace_back(TrimmedView(region));
        }
        else if (pKind == k.pCall)
        {
            std::wstring sName = Text(region);
            std::erase_if(sName, [](wchar_t ch) { return ch == L' ' || ch == L'\t' || ch == L'\n' || ch == L'\r'; });
            if (sName == L"escape")
            {
                p.eState = EscapeCall;
                break;
            }
            p.aChain.push_back(std::move(sName));
            if (SPhpBlockItem* pItem = AddItem(SPhpBlockItem::MethodCall))
                pItem->m_path = p.aChain;
            p.nDepth = 0;
            p.eState = MethodArgs;
        }
        else if (pKind != k.pArrow)
        {
            if (SPhpBlockItem* pItem = AddItem(SPhpBlockItem::MemberChain))
            {
                pItem->m_members = p.aChain;
                pItem->m_memberPos = p.ptMember;
            }
            Rehandle(region);
        }
        break;
    case EchoString:
        if (pKind == k.pString)
        {
            if (SPhpBlockItem* pItem = AddItem(SPhpBlockItem::Text))
            {
                pItem->m_text = Text(region);
                p.bStringItem = true;
            }
        }
        else if (pKind == k.pStringEnd)
            ;
        else if (pKind == k.pSemicolon || pKind == k.pComma || pKind == k.pCloseBracket)
            p.eState = Idle;
        else if (pKind == k.pPhpEnd)
            Rehandle(region);
        else
        {
            // A concatenation, say: the string alone is not what is shown.
            if (std::exchange(p.bStringItem, false))
                RemoveItem();
            Rehandle(region);
        }
        break;
    case EscapeCall:
        if (pKind == k.pOpenBracket)
            p.eState = Echo;
        else
            Rehandle(region);
        break;
    case EchoStatic:
        if (pKind == k.pCall)
        {
            p.sMethod.assign(TrimmedView(region));
            p.eState = StaticCall;
        }
        else if (!(pKind == k.pBase && LastChar(region) == L':'))
            Rehandle(region);
        break;
    case StaticCall:
        if (pKind == k.pOpenBracket)
        {
            if ((p.sClass == L"JText" && (p.sMethod == L"_" || p.sMethod == L"sprintf")) ||
                (p.sClass == L"JFilterOutput" && p.sMethod == L"ampReplace"))
            {
                // The first argument is what is shown.
                p.eState = Echo;
                break;
            }
            if (SPhpBlockItem* pItem = AddItem(SPhpBlockItem::MethodCall))
            {
                pItem->m_path = {p.sClass, p.sMethod};
                pItem->m_methodArgsStart = region.m_ptEnd;
            }
            p.nDepth = 1;
            p.ptArgument = region.m_ptEnd;
            p.eState = MethodArgs;
        }
        else
            Rehandle(region);
        break;
    }
    return false;
}

[[gnu::always_inline]] inline void CVellumThemePhpParser::FinishArgument(const TPoint& to, bool bMethod)
{
    SPass& p = m_pass;
    // Trimmed where the reader keeps it: one string made, none for an empty argument.
    const std::wstring_view sArgument = QM::Base::TrimSpacesView(View(p.ptArgument, to));
    if (sArgument.empty())
        return;
    if (!bMethod)
    {
        if (Call())
            AddCallText(sArgument);
        return;
    }
    if (SPhpBlockItem* pItem = Item())
        AddMethodArgument(*pItem, sArgument);
}

void CVellumThemePhpParser::AddMethodArgument(SPhpBlockItem& item, std::wstring_view sArgument)
{
    // A template's calls have one or two arguments nearly always: room for two at the first
    // spares most calls' list a second block.
    if (item.m_methodArgs.empty())
        item.m_methodArgs.reserve(2);
    item.m_methodArgs.emplace_back(sArgument);
}

bool CVellumThemePhpParser::OnUnfinishedCall(const SStateRegion& region, bool bMethod)
{
    // An unfinished function call goes; a method call stays with what it read.
    if (!bMethod)
        RemoveCall();
    Rehandle(region);
    return false;
}

bool CVellumThemePhpParser::OnArgumentComma(const SStateRegion& region, bool bMethod)
{
    FinishArgument(BeforeLast(region), bMethod);
    m_pass.ptArgument = region.m_ptEnd;
    return false;
}

bool CVellumThemePhpParser::OnCallClosed(const SStateRegion& region, bool bMethod)
{
    FinishArgument(BeforeLast(region), bMethod);
    if (!bMethod)
    {
        if (SPhpBlocksFound::SCall* pCall = Call())
            pCall->m_callEnd = region.m_ptEnd;
        TakeCall();
    }
    m_pass.eState = Idle;
    return false;
}

bool CVellumThemePhpParser::OnBracketAsked(const SStateRegion& region, bool bMethod)
{
    return OnBracket(region, bMethod, LastChar(region));
}

[[gnu::always_inline]] inline bool CVellumThemePhpParser::OnBracket(const SStateRegion& region, bool bMethod, wchar_t ch)
{
    SPass& p = m_pass;
    if (region.m_pRegion == m_kinds.pOpenBracket)
    {
        if (IsOpening(ch) && ++p.nDepth == 1 && ch == L'(')
        {
            p.ptArgument = region.m_ptEnd;
            if (!bMethod)
            {
                if (SPhpBlocksFound::SCall* pCall = Call())
                    pCall->m_callArgsStart = region.m_ptEnd;
            }
            else if (SPhpBlockItem* pItem = Item())
                pItem->m_methodArgsStart = region.m_ptEnd;
        }
        return false;
    }
    if (IsClosing(ch) && --p.nDepth == 0 && ch == L')')
        return OnCallClosed(region, bMethod);
    return false;
}

[[gnu::always_inline]] inline bool CVellumThemePhpParser::OnArguments(const SStateRegion& region, bool bMethod)
{
    const SVellumRegions& k = m_kinds;
    const QM::SyntaxParser::ISynRegion* pKind = region.m_pRegion;
    if (pKind == k.pPhpEnd && Block())
        return OnUnfinishedCall(region, bMethod);
    if (pKind == k.pComma)
        // Only the call's own commas part its arguments, not those of a call or array inside.
        return m_pass.nDepth == 1 ? OnArgumentComma(region, bMethod) : false;
    if (pKind != k.pOpenBracket && pKind != k.pCloseBracket)
        return false;
    // (Read in place nearly always: where the reader must be asked, out of line.)
    wchar_t ch = 0;
    if (!LastCharInPlace(region, ch))
        return OnBracketAsked(region, bMethod);
    return OnBracket(region, bMethod, ch);
}

bool CVellumThemePhpParser::OnIdle(const SStateRegion& region)
{
    const SVellumRegions& k = m_kinds;
    const QM::SyntaxParser::ISynRegion* pKind = region.m_pRegion;
    SPass& p = m_pass;
    // (Half of the regions here: told first.)
    if (pKind == k.pCall || pKind == k.pInclude)
    {
        // (The name first: the arguments follow it.)
        BeginCallTexts();
        AddCallText(TrimmedView(region));
        AddCall(region);
        p.nDepth = 0;
        p.sClass.clear();
        p.ptArgument = region.m_ptEnd;
        p.eState = pKind == k.pCall ? FunctionArgs : IncludeArg;
        if (p.bInPhp && Block())
            Block()->m_end = region.m_ptEnd;
        return false;
    }
    // An opening tag other than body after a block: the preview shows no placeholder for the
    // block when it gives no text.
    if (pKind == k.pTagName && p.nFirstLoud < p.aBlocks.size())
    {
        // (Read in place: only whether it begins with "body" in any letter case matters.)
        constexpr std::wstring_view kBody = L"body";
        const std::wstring_view sName = View(region);
        const bool bBody = sName.size() >= kBody.size() &&
                           std::equal(kBody.begin(), kBody.end(), sName.begin(), [](wchar_t chBody, wchar_t ch)
                                      { return chBody == static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(ch))); });
        if (!bBody)
        {
            for (std::size_t i = p.nFirstLoud; i < p.aBlocks.size(); ++i)
                p.aBlocks[i].m_bSilent = 1;
            p.nFirstLoud = p.aBlocks.size();
        }
    }

    if (pKind == k.pTagOpen || pKind == k.pEndTagOpen || pKind == k.pScriptOpen || pKind == k.pStyleOpen ||
        pKind == k.pTagClose || pKind == k.pTagSelfClose || pKind == k.pEndTagClose || pKind == k.pScriptClose ||
        pKind == k.pStyleClose || pKind == k.pOpenQuote || pKind == k.pCloseQuote)
        // As where they are passed over between constructs.
        PassBy(region);
    else if (pKind == k.pPhpBegin)
    {
        const std::wstring_view sText = View(region);
        std::size_t nBlanks = 0;
        while (nBlanks < sText.size() && (sText[nBlanks] == L' ' || sText[nBlanks] == L'\t'))
            ++nBlanks;
        SPhpBlock block;
        block.m_start = TPoint(region.m_ptStart.x + static_cast<int>(nBlanks), region.m_ptStart.y);
        block.m_end = region.m_ptEnd;
        block.m_bInTag = p.bInTag ? 1 : 0;
        p.aBlocks.push_back(std::move(block));
        p.bInPhp = true;
    }
    else if (pKind == k.pPhpEnd && Block())
    {
        Block()->m_end = region.m_ptEnd;
        p.bInPhp = false;
    }

    if (pKind == k.pKeyword)
    {
        if (IsEcho(region))
            p.eState = Echo;
    }
    else if (pKind == k.pAttrName)
    {
        if (LastChar(region) == L'c' && TrimmedView(region) == kSrc)
            p.bSrc = true;
    }
    else if (pKind == k.pLinkValue)
    {
        if (View(region).find(L"template_rtl.css") != std::wstring_view::npos)
        {
            SPhpBlock block;
            block.m_start = region.m_ptStart;
            block.m_end = region.m_ptEnd;
            block.m_bInTag = p.bInTag ? 1 : 0;
            block.m_items.emplace_back();
            block.m_items.back().m_text = L"_BLOCK_RTL_STYLE";
            p.aBlocks.push_back(std::move(block));
        }
        else if (p.ptValueStart != kNoValueStart)
            ConvertPath(region);
    }
    else if (pKind == k.pValue)
    {
        if (std::exchange(p.bSrc, false) && p.ptValueStart != kNoValueStart)
            ConvertPath(region);
    }
    else if (p.bInPhp && Block())
    {
        Block()->m_end = region.m_ptEnd;
        if (pKind == k.pPhpEnd)
            p.bInPhp = false;
    }
    return false;
}

void CVellumThemePhpParser::ConvertPath(const SStateRegion& region)
{
    SPass& p = m_pass;
    std::wstring sValue = Text(region);
    // A value naming a folder ("images/logo.png/") still names the file.
    while (!sValue.empty() && (sValue.back() == L'/' || sValue.back() == L'\\' || std::iswspace(static_cast<std::wint_t>(sValue.back()))))
        sValue.pop_back();
    const std::wstring sAddress = QM::PluginKit::SiteFileUrl(Path(), m_sSiteFolder, std::move(sValue));
    if (sAddress.empty())
        return;
    // PHP code inside the value is shown as the file.
    while (!p.aBlocks.empty() && !(p.aBlocks.back().m_start < p.ptValueStart) && p.aBlocks.back().m_end < region.m_ptEnd)
        p.aBlocks.pop_back();
    while (!p.aCalls.empty() && p.aCalls.back().nBlock >= p.aBlocks.size())
        p.aCalls.pop_back();
    p.nFirstLoud = std::min(p.nFirstLoud, p.aBlocks.size());
    SPhpBlock block;
    block.m_start = p.ptValueStart;
    block.m_end = region.m_ptEnd;
    block.m_bInTag = p.bInTag ? 1 : 0;
    block.m_items.emplace_back();
    block.m_items.back().m_text = sAddress;
    p.aBlocks.push_back(std::move(block));
}

} // namespace Vellum
