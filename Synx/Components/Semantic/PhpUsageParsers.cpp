#include "Synx/Components/Semantic/PhpUsageParsers.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/Semantic/SemanticText.h"
#include "Win/Reaper.h"

#include <algorithm>
#include <tuple>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

// ---- shared part

CPhpUsageParser::CPhpUsageParser(CDefRegions* pRegions, std::wstring sName)
    : m_php(PhpRegionsOf(pRegions)), m_sName(std::move(sName))
{
}

CPhpUsageParser::~CPhpUsageParser()
{
    if (auto pParser = m_pParser.lock())
        pParser->RemoveBackgroundConsumer(this);
    m_nValid = 100;
}

void CPhpUsageParser::InitComponent(ISynxDocument* pDocument)
{
    m_parsed = pDocument->sigParsed.connect([this](ISynxDocument* p) { OnDocumentParsed(p); });
    if (auto pReader = std::dynamic_pointer_cast<IReader>(pDocument->GetComponent(L"IReader")))
        SetReader(pReader);
    if (auto pParser = std::dynamic_pointer_cast<IParser>(pDocument->GetComponent(L"IParser")))
    {
        pParser->AddBackgroundConsumer(this);
        m_pParser = pParser;
    }
}

bool CPhpUsageParser::OnParseBegin(const SChangedRange& change, std::shared_ptr<IReader> pReader)
{
    // Every pass hears all the stored regions, so any pass can collect anew. Besides full ones
    // it takes the passes of an edit that may end a key or a member written after the opening
    // (a quote, a bracket, a blank, a ";" or more than a character): a letter typed into a name
    // leaves the last collection standing until such a key comes.
    if (change.m_nMode != SChangedRange::Full &&
        (change.m_sText.size() == 1 && SemanticText::IsWordKey(change.m_sText[0])))
        return false;
    m_pReader = std::move(pReader);
    StartPass();
    return true;
}

void CPhpUsageParser::OnParseEnd()
{
    std::lock_guard lock(m_lock);
    Publish();
    m_bPublished = true;
}

void CPhpUsageParser::OnDocumentParsed(ISynxDocument*)
{
    std::lock_guard lock(m_lock);
    if (!m_bPublished)
        return;
    TakeOver();
    m_bPublished = false;
}

std::wstring CPhpUsageParser::Text(const CTextPoint& from, const CTextPoint& to)
{
    return m_pReader ? m_pReader->GetTextRange(from.x, from.y, to.x, to.y) : std::wstring();
}

CTextPoint CPhpUsageParser::BeforeEnd(const SStateRegion& r)
{
    return CTextPoint(std::max(r.m_ptEnd.x - 1, 0), r.m_ptEnd.y);
}

wchar_t CPhpUsageParser::LastChar(const SStateRegion& r)
{
    const std::wstring s = Text(BeforeEnd(r), r.m_ptEnd);
    return s.empty() ? L'\0' : s.back();
}

// ---- array keys

CPhpArraysSemanticParser::CPhpArraysSemanticParser(CDefRegions* pRegions)
    : CPhpUsageParser(pRegions, L"CPhpArraysSemanticParser")
{
}

void CPhpArraysSemanticParser::StartPass()
{
    m_mapParsedKeys.clear();
    m_nState = 0;
}

void CPhpArraysSemanticParser::Publish()
{
    m_mapPublishedKeys = std::move(m_mapParsedKeys);
    m_mapParsedKeys.clear();
}

void CPhpArraysSemanticParser::TakeOver()
{
    m_mapKeys = std::move(m_mapPublishedKeys);
    m_mapPublishedKeys.clear();
}

bool CPhpArraysSemanticParser::OnRegion(const SStateRegion& region)
{
    // A handler that hands the region on to another state answers true.
    for (int nGuard = 0; Handle(region) && nGuard < 4; ++nGuard)
    {
    }
    return false;
}

void CPhpArraysSemanticParser::PopFrame()
{
    if (m_aFrames.empty())
        return;
    m_frame.m_ptPathStart = m_aFrames.back().m_ptPathStart;
    m_aFrames.pop_back();
}

bool CPhpArraysSemanticParser::Handle(const SStateRegion& r)
{
    const ISynRegion* R = r.m_pRegion;
    const SPhpBaseSet& base = *m_php.m_pBase;
    switch (m_nState)
    {
    case 0:
        if (R == m_php.m_pVar->m_pName)
        {
            m_aFrames.clear();
            m_frame.m_ptPathStart = r.m_ptStart;
            m_nState = 1;
        }
        return false;
    case 1:
        if (R == base.m_pOpenBracket)
        {
            const wchar_t ch = LastChar(r);
            m_frame.m_ptBracketStart = r.m_ptStart;
            m_frame.m_ptBracketEnd = r.m_ptEnd;
            if (ch == L'[' || ch == L'(')
            {
                m_frame.m_chBracket = ch;
                m_nState = ch == L'[' ? 2 : 3;
                m_aFrames.push_back(m_frame);
            }
            else
                m_nState = 0;
        }
        else if (R == base.m_pCloseBracket)
            PopFrame();
        else if (R == base.m_pArrow || R == base.m_pWord || R == m_php.m_pFunction->m_pCall)
        {
        }
        else if (m_aFrames.empty())
        {
            m_nState = 0;
            return true;
        }
        return false;
    case 2:
        if (R == base.m_pStringBegin)
            m_nState = 4;
        else if (R == m_php.m_pVar->m_pDollar)
            m_frame.m_ptDollar = BeforeEnd(r);
        else if (R == m_php.m_pVar->m_pName)
        {
            m_frame.m_ptPathStart = r.m_ptStart;
            m_nState = 5;
        }
        else if (R == base.m_pCloseBracket)
            m_nState = 0;
        else
            m_nState = 1;
        return false;
    case 3:
        if (R == base.m_pCloseBracket)
        {
            if (LastChar(r) == L')')
            {
                PopFrame();
                m_nState = 1;
            }
            else
                m_nState = 0;
        }
        else if (R == m_php.m_pVar->m_pName)
        {
            m_frame.m_ptPathStart = r.m_ptStart;
            m_nState = 1;
        }
        else if (R == base.m_pSemicolon)
            m_nState = 0;
        return false;
    case 4:
        if (R == base.m_pCloseBracket)
        {
            if (LastChar(r) == L']')
            {
                RecordKey(r, true);
                m_nState = 1;
            }
            else
                m_nState = 0;
            return false;
        }
        if (R == base.m_pString || R == base.m_pStringEnd)
            return false;
        m_nState = 2;
        return true;
    case 5:
        if (R == base.m_pCloseBracket)
        {
            if (LastChar(r) == L']')
            {
                RecordKey(r, false);
                m_nState = 1;
            }
            else
                m_nState = 0;
            return false;
        }
        m_nState = 1;
        return true;
    default:
        m_nState = 0;
        return false;
    }
}

void CPhpArraysSemanticParser::RecordKey(const SStateRegion& r, bool bString)
{
    if (m_aFrames.empty())
        return;
    const SArrayAccessFrame& top = m_aFrames.back();
    const std::wstring sPath = Squeezed(Text(top.m_ptPathStart, top.m_ptBracketStart));
    const std::wstring sKey =
        Trimmed(bString ? Text(top.m_ptBracketEnd, r.m_ptStart) : Text(m_frame.m_ptDollar, BeforeEnd(r)));
    m_mapParsedKeys[sPath].insert(sKey);
    PopFrame();
}

// ---- members and types

CPhpArrowSemanticParser::CPhpArrowSemanticParser(CDefRegions* pRegions, CCodeStructureTree<CPhpMember>* pCodeTree)
    : CPhpUsageParser(pRegions, L"CPhpArrowSemanticParser"), m_pCodeTree(pCodeTree)
{
}

CPhpArrowSemanticParser::~CPhpArrowSemanticParser()
{
    // A large file's uses are many thousands of entries, in each of the pass's, the
    // published and the taken-over maps: they are freed on the reaper's thread. No pass runs now
    // (the document stopped its parser before its components go).
    Win::ReapValue(std::make_tuple(std::move(m_mapParsedMembers), std::move(m_mapParsedTypes),
                                   std::move(m_mapPublishedMembers), std::move(m_mapPublishedTypes),
                                   std::move(m_mapMembers), std::move(m_mapTypes)));
}

void CPhpArrowSemanticParser::StartPass()
{
    m_mapParsedMembers.clear();
    m_mapParsedTypes.clear();
    m_aChain.clear();
    m_nState = 0;
}

void CPhpArrowSemanticParser::Publish()
{
    m_mapPublishedMembers = std::move(m_mapParsedMembers);
    m_mapPublishedTypes = std::move(m_mapParsedTypes);
    m_mapParsedMembers.clear();
    m_mapParsedTypes.clear();
}

void CPhpArrowSemanticParser::TakeOver()
{
    m_mapMembers = std::move(m_mapPublishedMembers);
    m_mapTypes = std::move(m_mapPublishedTypes);
    m_mapPublishedMembers.clear();
    m_mapPublishedTypes.clear();
}

std::wstring CPhpArrowSemanticParser::LeftText()
{
    return Squeezed(Text(m_ptDollar, m_ptExprEnd));
}

void CPhpArrowSemanticParser::RecordMember()
{
    // A member is kept once for its expression, where it was first used: completion lists it
    // once whatever the count, and a file uses the members of $this and its objects again and
    // again (WordPress's code each about four times: an entry a use was some 180 bytes each).
    std::wstring sLeft = LeftText();
    const auto [first, last] = m_mapParsedMembers.equal_range(sLeft);
    const SArrowMember member{m_sMember, m_bMemberIsProperty};
    if (std::none_of(first, last, [&](const TUsedMembers::value_type& entry) { return entry.second == member; }))
        m_mapParsedMembers.emplace_hint(last, std::move(sLeft), member);
}

void CPhpArrowSemanticParser::PushSegment(const SStateRegion& r, int nKind, std::wstring sText)
{
    m_aChain.push_back({std::move(sText), nKind, r.m_ptStart, r.m_ptEnd});
}

bool CPhpArrowSemanticParser::OnRegion(const SStateRegion& r)
{
    const ISynRegion* R = r.m_pRegion;
    const SPhpBaseSet& base = *m_php.m_pBase;
    const ISynRegion* pCall = m_php.m_pFunction->m_pCall;
    const auto Trim = [&] { return Trimmed(Text(r.m_ptStart, r.m_ptEnd)); };
    switch (m_nState)
    {
    case 0:
        if (R == m_php.m_pVar->m_pDollar)
            m_ptDollar = BeforeEnd(r);
        else if (R == m_php.m_pVar->m_pName)
        {
            m_ptExprEnd = r.m_ptEnd;
            m_nState = 1;
        }
        break;
    case 1:
        if (R == base.m_pArrow)
            m_nState = 2;
        else if (R == base.m_pAssign)
        {
            m_ptExprEnd = r.m_ptStart;
            m_nState = 5;
        }
        else
            m_nState = 0;
        break;
    case 2:
        if (R == base.m_pWord || R == pCall)
        {
            m_sMember = Trim();
            m_bMemberIsProperty = R == base.m_pWord ? 1 : 0;
            m_nState = 3;
        }
        else
            m_nState = 0;
        break;
    case 3:
        if (R == base.m_pOpenBracket)
        {
            m_chOpen = LastChar(r);
            m_nDepth = 1;
            m_nState = 4;
        }
        else if (R == base.m_pArrow)
        {
            m_ptExprEnd = r.m_ptStart;
            m_nState = 2;
        }
        else
        {
            RecordMember();
            m_ptExprEnd = r.m_ptStart;
            m_aChain.clear();
            m_nState = R == base.m_pAssign ? 5 : 0;
        }
        break;
    case 4:
        if (R == base.m_pOpenBracket && LastChar(r) == m_chOpen)
            ++m_nDepth;
        else if (R == base.m_pCloseBracket)
        {
            const wchar_t ch = LastChar(r);
            if ((m_chOpen == L'[' && ch == L']') || (m_chOpen == L'(' && ch == L')'))
                --m_nDepth;
            if (m_nDepth == 0)
                m_nState = 3;
        }
        break;
    case 5:
        if (R == base.m_pNew)
            m_nState = 6;
        else if (R == pCall)
        {
            m_ptRightStart = r.m_ptStart;
            PushSegment(r, 1, Trim());
            m_nDepth = 0;
            m_nState = 11;
        }
        else if (R == m_php.m_pVar->m_pDollar)
            m_ptRightStart = r.m_ptStart;
        else if (R == m_php.m_pVar->m_pName)
        {
            PushSegment(r, 2, Trimmed(Text(m_ptRightStart, r.m_ptEnd)));
            m_nState = 7;
        }
        else if (R == base.m_pWord)
        {
            m_ptRightStart = r.m_ptStart;
            PushSegment(r, 0, Trim());
            m_nState = 9;
        }
        else
            m_nState = 0;
        break;
    case 6:
        m_mapParsedTypes.emplace(LeftText(), Trim());
        m_nState = 0;
        break;
    case 7:
        if (R == base.m_pArrow)
            m_nState = 10;
        else if (R == base.m_pOpenBracket && LastChar(r) == L'[')
        {
            m_nDepth = 1;
            m_nState = 8;
        }
        else
        {
            RecordAssignment(r);
            m_nState = 0;
        }
        break;
    case 8:
        if (R == base.m_pOpenBracket && LastChar(r) == L'[')
            ++m_nDepth;
        else if (R == base.m_pCloseBracket && LastChar(r) == L']' && --m_nDepth < 1)
            m_nState = 7;
        break;
    case 9:
        m_nState = R == base.m_pArrow ? 10 : 0;
        break;
    case 10:
        if (R == pCall)
        {
            PushSegment(r, 1, Trim());
            m_nDepth = 0;
            m_nState = 11;
        }
        else if (R == base.m_pWord)
        {
            PushSegment(r, 2, Trim());
            m_nState = 7;
        }
        else
            m_nState = 0;
        break;
    case 11:
        if (R == base.m_pOpenBracket && LastChar(r) == L'(')
            ++m_nDepth;
        else if (R == base.m_pCloseBracket && LastChar(r) == L')' && --m_nDepth < 1)
            m_nState = 12;
        break;
    case 12:
        if (R == base.m_pArrow)
            m_nState = 10;
        else if (R != base.m_pOpenBracket)
        {
            RecordAssignment(r);
            m_nState = 0;
        }
        break;
    default:
        m_nState = 0;
        break;
    }
    return false;
}

void CPhpArrowSemanticParser::RecordAssignment(const SStateRegion& r)
{
    const std::wstring sLeft = LeftText();
    if (sLeft.find(L"->") == std::wstring::npos)
        return;
    const std::wstring t = ChainType(Trimmed(Text(m_ptRightStart, r.m_ptStart)));
    if (!t.empty())
        m_mapParsedTypes.emplace(sLeft, t);
}

std::wstring CPhpArrowSemanticParser::ChainType(const std::wstring& sRight)
{
    if (m_aChain.empty())
        return {};
    const SArrowSegment& first = m_aChain.front();
    std::wstring t;
    std::size_t nNext = 1;
    if (first.m_nKind == 2)
    {
        // The longest expression typed earlier in this pass that begins the right-hand side
        // covers the segments it spans.
        std::size_t nLength = 0;
        for (const auto& [sKey, sType] : m_mapParsedTypes)
            if (sKey.size() > nLength && sRight.compare(0, sKey.size(), sKey) == 0)
            {
                nLength = sKey.size();
                t = sType;
            }
        const int nColumn = first.m_ptStart.x + static_cast<int>(nLength);
        nNext = 0;
        while (nNext < m_aChain.size() && m_aChain[nNext].m_ptStart.y == first.m_ptStart.y &&
               m_aChain[nNext].m_ptStart.x < nColumn)
            ++nNext;
    }
    else if (first.m_nKind == 0)
        t = first.m_sText;
    else if (m_pCodeTree)
    {
        std::lock_guard lock(m_pCodeTree->m_cs);
        if (auto* pFunction = m_pCodeTree->FindMember(MakeMemberProbe(first.m_sText, m_php.m_pFunction->m_pName)))
            t = pFunction->data.m_Info.ReturnType();
    }
    for (; !t.empty() && nNext < m_aChain.size(); ++nNext)
        t = MemberType(t, m_aChain[nNext]);
    return t;
}

std::wstring CPhpArrowSemanticParser::MemberType(const std::wstring& sClass, const SArrowSegment& segment)
{
    if (!m_pCodeTree)
        return {};
    std::lock_guard lock(m_pCodeTree->m_cs);
    auto* pClass = m_pCodeTree->FindMember(MakeMemberProbe(sClass, m_php.m_pClass->m_pName));
    if (!pClass)
        return {};
    const bool bCall = segment.m_nKind == 1;
    const ISynRegion* pRegion = bCall ? m_php.m_pFunction->m_pName : m_php.m_pVar->m_pName;
    for (auto* c = pClass->first_child; c; c = c->next_sibling)
        if (c->data.m_pRegion == pRegion && c->data.m_sName == segment.m_sText)
            return bCall ? c->data.m_Info.ReturnType() : c->data.m_Info.Type();
    return {};
}

} // namespace QM::SyntaxParser
