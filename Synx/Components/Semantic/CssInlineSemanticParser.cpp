#include "Synx/Components/Semantic/CssInlineSemanticParser.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/Semantic/SemanticText.h"

#include <algorithm>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

namespace
{
enum
{
    kNoStyle = 0,
    kStyleName = 1,
    kStyleAfterName = 2,
    kStyleValue = 3,
};

CTextPoint Before(const CTextPoint& e)
{
    return CTextPoint(std::max(e.x - 1, 0), e.y);
}
} // namespace

CCSSInlineSemanticParser::CCSSInlineSemanticParser(CDefRegions* pRegions) : m_pRegions(pRegions) {}

CCSSInlineSemanticParser::~CCSSInlineSemanticParser()
{
    m_inserted.disconnect();
    m_deleting.disconnect();
    if (m_pParser)
        m_pParser->RemoveBackgroundConsumer(this);
}

void CCSSInlineSemanticParser::SetParser(std::shared_ptr<IParser> pParser)
{
    if (m_pParser)
        m_pParser->RemoveBackgroundConsumer(this);
    m_pParser = std::move(pParser);
    if (m_pParser)
        m_pParser->AddBackgroundConsumer(this);
}

void CCSSInlineSemanticParser::InitComponent(ISynxDocument* pDocument)
{
    if (!pDocument)
        return;
    for (const auto& pComponent : pDocument->GetComponents(L"IReader"))
        if (auto pReader = std::dynamic_pointer_cast<IReader>(pComponent))
        {
            m_pOwnReader = pReader;
            m_pReader = std::move(pReader);
            break;
        }
    if (!m_pParser)
        SetParser(SemanticText::DocumentParser(pDocument));
    auto* pHost = dynamic_cast<QM::SDK::IStandartDocument*>(pDocument->GetDocument());
    QM::Editor::IController* pController = pHost ? pHost->GetController() : nullptr;
    QM::Editor::IDocBuffer* pBuffer = pController ? pController->GetDocBuffer() : nullptr;
    if (!pBuffer)
        return;
    m_inserted = pBuffer->sigAfterTextInsert.connect(
        [this](const QM::Editor::CTextIterator& from, const QM::Editor::CTextIterator& to)
        { OnTextInserted(from.GetPos(), to.GetPos()); });
    m_deleting = pBuffer->sigBeforeTextDelete.connect(
        [this](const QM::Editor::CTextIterator& from, const QM::Editor::CTextIterator& to)
        { OnTextDeleting(from.GetPos(), to.GetPos()); });
    std::lock_guard lock(m_lock);
    m_bFollowsHost = true;
}

void CCSSInlineSemanticParser::OnTextInserted(const CTextPoint& from, const CTextPoint& to)
{
    Shift(from, to, false);
}

void CCSSInlineSemanticParser::OnTextDeleting(const CTextPoint& from, const CTextPoint& to)
{
    Shift(from, to, true);
}

void CCSSInlineSemanticParser::Shift(const CTextPoint& from, const CTextPoint& to, bool bDeleted)
{
    std::lock_guard lock(m_lock);
    if (bDeleted)
    {
        const auto Gone = [&](const SArea& a) { return from < a.start && a.start < to; };
        // A pass on its thread may be building the last area: when the edit takes it away, the
        // pass reads on without it (the edit's own pass reads the style again), rather than
        // giving its properties to the area before or to none.
        if (m_nState != kNoStyle && !m_aAreas.empty() && Gone(m_aAreas.back()))
            m_nState = kNoStyle;
        m_aAreas.erase(std::remove_if(m_aAreas.begin(), m_aAreas.end(), Gone), m_aAreas.end());
    }
    const int dy = bDeleted ? from.y - to.y : to.y - from.y;
    const int dx = bDeleted ? from.x - to.x : to.x - from.x;
    const CTextPoint ref = bDeleted ? to : from;
    const auto Move = [&](CTextPoint& pt)
    {
        if (pt < ref || pt.x < 0)
            return;
        if (pt.y == ref.y)
            pt.x += dx;
        pt.y += dy;
    };
    for (SArea& area : m_aAreas)
    {
        // An area starts right after the attribute's opening quote: text put in there is the
        // attribute's, so the area takes it in (an empty style="" grows as the user types).
        if (bDeleted || area.start != ref)
            Move(area.start);
        Move(area.end);
        for (SProperty& p : area.aProperties)
        {
            Move(p.start);
            Move(p.end);
            Move(p.valueStart);
            Move(p.valueEnd);
        }
    }
}

bool CCSSInlineSemanticParser::OnParseBegin(const SChangedRange& change, std::shared_ptr<IReader> pReader)
{
    const bool bFull = change.m_nMode == SChangedRange::Full;
    if (!bFull && change.m_sText.empty())
        return false;
    std::lock_guard lock(m_lock);
    // Only a pass taken reads through its reader, until it is done.
    const auto Restart = [this, &pReader]
    {
        m_pReader = std::move(pReader);
        m_nState = kNoStyle;
        m_aAreas.clear();
        return true;
    };
    const wchar_t cLast = change.m_sText.empty() ? 0 : change.m_sText.back();
    if (bFull || cLast == L'\'' || cLast == L'"')
        return Restart();
    // Without a host the edit reaches the stored ranges only here.
    if (!m_bFollowsHost)
        Shift(change.m_ptFrom, change.m_ptTo, change.m_nMode == SChangedRange::Deleted);
    const wchar_t cFirst = change.m_sText[0];
    if (std::abs(change.m_ptFrom.x - change.m_ptTo.x) < 2 && change.m_ptFrom.y == change.m_ptTo.y && cFirst != L':' &&
        cFirst != L';')
        return false;
    const CTextPoint& pt = change.m_ptFrom;
    for (const SArea& area : m_aAreas)
        if (area.start <= pt && pt <= area.end)
            return Restart();
    return false;
}

bool CCSSInlineSemanticParser::MayAccept(const SChangedRange& change)
{
    if (change.m_nMode == SChangedRange::Full)
        return true;
    if (change.m_sText.empty())
        return false;
    // Without a host a declined pass still moves the stored ranges.
    if (!m_bFollowsHost)
        return true;
    const wchar_t cFirst = change.m_sText[0];
    const wchar_t cLast = change.m_sText.back();
    return cLast == L'\'' || cLast == L'"' || std::abs(change.m_ptFrom.x - change.m_ptTo.x) >= 2 ||
           change.m_ptFrom.y != change.m_ptTo.y || cFirst == L':' || cFirst == L';';
}

void CCSSInlineSemanticParser::OnParseDone()
{
    std::lock_guard lock(m_lock);
    m_pReader = m_pOwnReader;
}

std::wstring CCSSInlineSemanticParser::TextOf(const SStateRegion& r) const
{
    return m_pReader ? m_pReader->GetTextRange(r.m_ptStart.x, r.m_ptStart.y, r.m_ptEnd.x, r.m_ptEnd.y)
                     : std::wstring();
}

bool CCSSInlineSemanticParser::OnRegion(const SStateRegion& r)
{
    std::lock_guard lock(m_lock);
    const SCssBodySet& body = *m_pRegions->m_pCss->m_pBody;
    const SCssBaseSet& base = *m_pRegions->m_pCss->m_pBase;
    const ISynRegion* R = r.m_pRegion;
    const CTextPoint e = r.m_ptEnd;
    if (m_nState != kNoStyle && !m_aAreas.empty())
        m_aAreas.back().end = e;
    const auto NewProperty = [&]
    {
        const std::wstring sText = TextOf(r);
        SProperty p;
        p.start = SemanticText::TokenStart(r, sText);
        p.end = e;
        p.sName = SemanticText::Trimmed(sText);
        m_aAreas.back().aProperties.push_back(p);
        m_nState = kStyleAfterName;
    };
    switch (m_nState)
    {
    case kNoStyle:
        if (R == body.m_pInlineStart)
        {
            m_aAreas.push_back({e, e, {}});
            m_nState = kStyleName;
        }
        break;
    case kStyleName:
        if (R == body.m_pParamName)
            NewProperty();
        else if (R == body.m_pInlineEnd)
        {
            m_aAreas.back().end = Before(e);
            m_nState = kNoStyle;
        }
        break;
    case kStyleAfterName:
        if (R == body.m_pParamName)
            NewProperty();
        else if (R == base.m_a[3])
        {
            SProperty& p = m_aAreas.back().aProperties.back();
            p.valueStart = Before(e);
            p.valueEnd = p.end = e;
            m_nState = kStyleValue;
        }
        else if (R == body.m_pInlineEnd)
            m_nState = kNoStyle;
        else
        {
            const std::wstring sText = TextOf(r);
            if (sText.empty() || sText.back() != L'\n')
                m_nState = kStyleName;
        }
        break;
    case kStyleValue:
    {
        SProperty& p = m_aAreas.back().aProperties.back();
        if (R == base.m_a[4])
        {
            p.valueEnd = Before(e);
            p.end = e;
            m_nState = kStyleName;
        }
        else if (R == body.m_pInlineEnd)
        {
            p.valueEnd = p.end = e;
            m_nState = kNoStyle;
        }
        break;
    }
    default:
        break;
    }
    return false;
}

bool CCSSInlineSemanticParser::IsInCssArea(int x, int y)
{
    std::lock_guard lock(m_lock);
    const CTextPoint pt(x, y);
    return std::any_of(m_aAreas.begin(), m_aAreas.end(),
                       [&](const SArea& a) { return a.start <= pt && pt <= a.end; });
}

const CCSSInlineSemanticParser::SArea* CCSSInlineSemanticParser::AreaAt(const CTextPoint& pt) const
{
    for (const SArea& area : m_aAreas)
        if (area.start < pt && pt <= area.end)
            return &area;
    return nullptr;
}

const CCSSInlineSemanticParser::SProperty* CCSSInlineSemanticParser::PropertyAt(const SArea& area,
                                                                                  const CTextPoint& pt)
{
    for (const SProperty& p : area.aProperties)
        if (p.start < pt && pt <= p.valueEnd)
            return &p;
    return nullptr;
}

std::wstring CCSSInlineSemanticParser::GetPropertyNameAtValue(int x, int y)
{
    std::lock_guard lock(m_lock);
    const CTextPoint pt(x, y);
    const SArea* pArea = AreaAt(pt);
    const SProperty* p = pArea ? PropertyAt(*pArea, pt) : nullptr;
    return p && p->valueStart < pt && pt <= p->valueEnd ? p->sName : std::wstring();
}

std::wstring CCSSInlineSemanticParser::GetPropertyNameAtName(int x, int y)
{
    std::lock_guard lock(m_lock);
    const CTextPoint pt(x, y);
    const SArea* pArea = AreaAt(pt);
    const SProperty* p = pArea ? PropertyAt(*pArea, pt) : nullptr;
    return p && p->start < pt && pt <= p->valueStart ? p->sName : std::wstring();
}

bool CCSSInlineSemanticParser::IsPropertyNamePlace(int x, int y)
{
    std::lock_guard lock(m_lock);
    const CTextPoint pt(x, y);
    const SArea* pArea = AreaAt(pt);
    if (!pArea)
        return false;
    const SProperty* p = PropertyAt(*pArea, pt);
    return !p || (p->start < pt && pt <= p->end);
}

std::vector<CCSSInlineSemanticParser::SArea> CCSSInlineSemanticParser::GetAreas()
{
    std::lock_guard lock(m_lock);
    return m_aAreas;
}

} // namespace QM::SyntaxParser
