#include "Plugins/Drupal/Components/DrupalArrayParsers.h"


#include <algorithm>
#include <cwctype>

namespace Drupal
{

using namespace std::string_view_literals;

using QM::SyntaxParser::SChangedRange;
using QM::SyntaxParser::SStateRegion;

namespace
{

TPoint BeforeEnd(const SStateRegion& region)
{
    return TPoint(region.m_ptEnd.x - 1, region.m_ptEnd.y);
}


// Where each kind of recorded array begins and ends.
std::pair<TPoint, TPoint> Bounds(const SFieldArray& a)
{
    return {a.contentStart, a.end};
}
std::pair<TPoint, TPoint> Bounds(const SFormArray& a)
{
    return {a.contentStart, a.end};
}
std::pair<TPoint, TPoint> Bounds(const SMenuArray& a)
{
    return {a.start, a.end};
}

template <class TArray> bool AnyHolds(const std::vector<TArray>& aArrays, const TPoint& pt)
{
    return std::any_of(aArrays.begin(), aArrays.end(),
                       [&](const TArray& a)
                       {
                           const auto [first, last] = Bounds(a);
                           return Holds(first, last, pt);
                       });
}

// Drops the arrays whose start or end the deleted range took; one that holds the whole range stays.
template <class TArray> void EraseCut(std::vector<TArray>& aArrays, const TPoint& from, const TPoint& to)
{
    std::erase_if(aArrays,
                  [&](const TArray& a)
                  {
                      const auto [first, last] = Bounds(a);
                      return Holds(from, to, first) || Holds(from, to, last);
                  });
}

} // namespace

// ---- the shared part ------------------------------------------------------------------------

bool CDrupalArrayParserBase::OnParseBegin(const SChangedRange& change, std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    KeepReader(std::move(pReader));
    const std::wstring& sText = change.m_sText;
    bool bReset = change.m_nMode == SChangedRange::Full || (!sText.empty() && sText.front() == L'(');
    std::lock_guard lock(m_lock);
    if (!bReset)
    {
        // A character typed or taken on one line that starts no item shifts; anything larger,
        // or an item's start, inside a recorded array rebuilds.
        const bool bSmall = (sText.empty() || (sText.front() != L'>' && sText.front() != L',')) &&
                            change.m_ptFrom.y == change.m_ptTo.y && change.m_ptTo.x - change.m_ptFrom.x < 2;
        bReset = !bSmall && InsideArray(change.m_ptFrom);
    }
    if (bReset)
    {
        Reset();
        m_nState = 0;
        m_nDepth = 0;
        return true;
    }
    if (change.m_nMode == SChangedRange::Deleted)
    {
        DropCut(change.m_ptFrom, change.m_ptTo);
        Shift(change.m_ptTo, change.m_ptFrom.y - change.m_ptTo.y, change.m_ptFrom.x - change.m_ptTo.x);
    }
    else
        Shift(change.m_ptFrom, change.m_ptTo.y - change.m_ptFrom.y, change.m_ptTo.x - change.m_ptFrom.x);
    return false;
}

// ---- fields ---------------------------------------------------------------------------------

CDrupalFieldsParser::CDrupalFieldsParser(const QM::SyntaxParser::CDefRegions* pRegions,
                                         std::shared_ptr<const std::set<std::wstring>> pFieldKeys,
                                         std::shared_ptr<const std::set<std::wstring>> pInstanceKeys)
    : CDrupalArrayParserBase(pRegions), m_pFieldKeys(std::move(pFieldKeys)), m_pInstanceKeys(std::move(pInstanceKeys))
{
}

SArrayItem& CDrupalFieldsParser::Current()
{
    return m_aOpen.back()->aChildren.back();
}

TKinds CDrupalFieldsParser::Wants() const
{
    switch (m_nState)
    {
    case 0:
        return Kinds(EPhpRegion::VarName, EPhpRegion::Assign);
    case 4:
        // A value's other regions close nothing.
        return Kinds(EPhpRegion::Comma, EPhpRegion::Keyword, EPhpRegion::OpenBracket, EPhpRegion::CloseBracket);
    default:
        // After "=", after "array" and in a key, any other region ends the array's reading.
        return kEveryKind;
    }
}

bool CDrupalFieldsParser::OnKindRegion(const SStateRegion& region, EPhpRegion eKind)
{
    // The machine's state is the delivering thread's alone; the lock guards the recorded arrays.
    switch (m_nState)
    {
    case 0:
        if (eKind == EPhpRegion::VarName)
            m_variable = region; // its text is read only for an array that is finished
        else if (eKind == EPhpRegion::Assign)
        {
            m_nState = 1;
            m_nDepth = 0;
        }
        break;
    case 1:
        if (eKind == EPhpRegion::Keyword && IsArrayKeyword(TextView(region)))
        {
            m_bKnownKey = false;
            m_building = SFieldArray{};
            m_building.contentStart = region.m_ptEnd;
            m_aOpen.clear();
            m_nState = 2;
        }
        else
            m_nState = 0;
        break;
    case 2:
        if (eKind == EPhpRegion::OpenBracket && EndsWith(region, L'('))
        {
            ++m_nDepth;
            m_nInner = 0;
            SArrayItem* pOwner = m_aOpen.empty() ? &m_building.root : &Current();
            m_aOpen.push_back(pOwner);
            pOwner->aChildren.emplace_back().start = region.m_ptEnd;
            m_nState = 3;
        }
        else
            m_nState = 0;
        break;
    case 3:
        switch (eKind)
        {
        case EPhpRegion::Arrow:
            if (m_nInner == 0)
            {
                Current().keyEnd = region.m_ptStart;
                Current().arrowEnd = region.m_ptEnd;
                m_nState = 4;
            }
            break;
        case EPhpRegion::String:
            Current().sKey = Text(region);
            if (!m_bKnownKey)
            {
                if (IsFieldKey(Current().sKey) || IsInstanceKey(Current().sKey))
                    m_bKnownKey = true;
                else
                    m_nState = 0; // an array of other keys: abandoned at its first
            }
            break;
        case EPhpRegion::OpenBracket:
            if (EndsWith(region, L'('))
                ++m_nInner;
            break;
        case EPhpRegion::CloseBracket:
            Close(region);
            break;
        case EPhpRegion::StringBegin:
        case EPhpRegion::StringEnd:
            break;
        case EPhpRegion::Base:
            if (!EndsWith(region, L'\n'))
                m_nState = 0;
            break;
        default:
            m_nState = 0;
            break;
        }
        break;
    case 4:
        if (eKind == EPhpRegion::Comma && m_nInner == 0)
        {
            Current().itemEnd = region.m_ptStart;
            m_aOpen.back()->aChildren.emplace_back().start = region.m_ptEnd;
            m_nState = 3;
        }
        else if (eKind == EPhpRegion::Keyword && m_nInner == 0 && IsArrayKeyword(TextView(region)))
            m_nState = 2;
        else if (eKind == EPhpRegion::OpenBracket && EndsWith(region, L'('))
            ++m_nInner;
        else if (eKind == EPhpRegion::CloseBracket)
            Close(region);
        break;
    default:
        break;
    }
    return false;
}

void CDrupalFieldsParser::Close(const SStateRegion& region)
{
    if (!EndsWith(region, L')'))
        return;
    if (m_nInner > 0)
    {
        --m_nInner;
        return;
    }
    Current().keyEnd = BeforeEnd(region);
    if (--m_nDepth <= 0)
    {
        m_building.end = BeforeEnd(region);
        Finish();
        m_nState = 0;
        return;
    }
    // Back in the item that holds the nested array, in its value.
    m_aOpen.pop_back();
    m_nState = 4;
}

void CDrupalFieldsParser::Finish()
{
    if (TextIs(m_variable, L"field"sv))
        m_building.bField = true;
    else if (TextIs(m_variable, L"instance"sv))
        m_building.bInstance = true;
    else
        for (const SArrayItem& item : m_building.root.aChildren)
        {
            m_building.bField = m_building.bField || IsFieldKey(item.sKey);
            m_building.bInstance = m_building.bInstance || IsInstanceKey(item.sKey);
        }
    if (m_building.bField || m_building.bInstance)
    {
        std::lock_guard lock(m_lock);
        m_aArrays.push_back(std::move(m_building));
    }
    m_building = SFieldArray{};
    m_aOpen.clear();
}

SFieldItemPath CDrupalFieldsParser::FindItemPath(int nColumn, int nLine) const
{
    const TPoint pt(nColumn, nLine);
    std::lock_guard lock(m_lock);
    SFieldItemPath path;
    for (const SFieldArray& array : m_aArrays)
    {
        if (!(array.contentStart < pt && pt <= array.end))
            continue;
        path.nKind = array.bField && array.bInstance ? 2 : array.bField ? 0 : 1;
        const std::vector<SArrayItem>* pItems = &array.root.aChildren;
        for (std::size_t i = 0; i < pItems->size();)
        {
            const SArrayItem& item = (*pItems)[i];
            if (Holds(item.start, item.keyEnd, pt) || Holds(item.arrowEnd, item.itemEnd, pt))
            {
                path.aPath.push_back(item);
                path.aPath.back().aChildren.clear();
                pItems = &item.aChildren;
                i = 0;
            }
            else
                ++i;
        }
        break;
    }
    return path;
}

std::vector<SFieldArray> CDrupalFieldsParser::GetArrays() const
{
    std::lock_guard lock(m_lock);
    return m_aArrays;
}

bool CDrupalFieldsParser::InsideArray(const TPoint& pt) const
{
    return AnyHolds(m_aArrays, pt);
}

void CDrupalFieldsParser::Reset()
{
    m_aArrays.clear();
    m_building = SFieldArray{};
    m_aOpen.clear();
}

void CDrupalFieldsParser::DropCut(const TPoint& from, const TPoint& to)
{
    EraseCut(m_aArrays, from, to);
}

void CDrupalFieldsParser::Shift(const TPoint& point, int nLines, int nColumns)
{
    const auto MoveItem = [&](auto& self, SArrayItem& item) -> void
    {
        for (TPoint* p : {&item.start, &item.keyEnd, &item.arrowEnd, &item.itemEnd})
            if (*p != TPoint(0, 0))
                Move(*p, point, nLines, nColumns);
        for (SArrayItem& child : item.aChildren)
            self(self, child);
    };
    for (SFieldArray& array : m_aArrays)
    {
        if (nLines == 0 && array.contentStart.y > point.y)
            break;
        Move(array.contentStart, point, nLines, nColumns);
        Move(array.end, point, nLines, nColumns);
        MoveItem(MoveItem, array.root);
    }
}

// ---- forms ----------------------------------------------------------------------------------

bool CDrupalFormsParser::EndsArray(const SStateRegion& region, EPhpRegion eKind)
{
    bool bEnd = false;
    if (eKind == EPhpRegion::Semicolon)
        bEnd = true;
    else if (eKind == EPhpRegion::CloseBracket)
        bEnd = --m_nDepth <= 0;
    else if (eKind == EPhpRegion::OpenBracket)
        ++m_nDepth;
    m_building.end = bEnd ? BeforeEnd(region) : region.m_ptEnd;
    return bEnd;
}

void CDrupalFormsParser::Record()
{
    {
        std::lock_guard lock(m_lock);
        m_aArrays.push_back(std::move(m_building));
    }
    m_building = SFormArray{};
    m_nState = 0;
}

TKinds CDrupalFormsParser::Wants() const
{
    switch (m_nState)
    {
    case 0:
        return KindBit(EPhpRegion::VarName);
    case 1:
        return Kinds(EPhpRegion::Keyword, EPhpRegion::Semicolon);
    default:
        return kNamedKinds;
    }
}

bool CDrupalFormsParser::OnKindRegion(const SStateRegion& region, EPhpRegion eKind)
{
    switch (m_nState)
    {
    case 0:
        if (eKind == EPhpRegion::VarName && TextIs(region, L"form"sv))
            m_nState = 1;
        break;
    case 1:
        if (eKind == EPhpRegion::Keyword)
            m_nState = IsArrayKeyword(TextView(region)) ? 2 : 0;
        else if (eKind == EPhpRegion::Semicolon)
            m_nState = 0;
        break;
    case 2:
        if (eKind == EPhpRegion::OpenBracket)
        {
            m_nDepth = 1;
            m_building = SFormArray{};
            m_building.contentStart = m_building.end = region.m_ptEnd;
            m_zone = SZone{region.m_ptEnd, region.m_ptEnd};
            m_bTypeArrow = false;
            m_nState = 5;
        }
        else
            m_nState = 0;
        break;
    case 5:
        if (eKind == EPhpRegion::Arrow)
        {
            m_zone.end = TPoint(region.m_ptEnd.x - 2, region.m_ptEnd.y);
            m_building.aKeyZones.push_back(m_zone);
            m_building.end = region.m_ptEnd;
            m_nState = 3;
        }
        else if (eKind == EPhpRegion::String && TextView(region) == L"#type"sv)
        {
            m_zone.end = region.m_ptEnd;
            m_building.end = region.m_ptEnd;
            m_nState = 4;
        }
        else if (EndsArray(region, eKind))
        {
            m_zone.end = BeforeEnd(region);
            m_building.aKeyZones.push_back(m_zone);
            Record();
        }
        else
            m_zone.end = region.m_ptEnd;
        break;
    case 3:
        if (eKind == EPhpRegion::String && TextView(region) == L"#type"sv)
            m_nState = 4;
        else if (eKind == EPhpRegion::Comma && m_nDepth == 1)
        {
            m_zone = SZone{region.m_ptEnd, region.m_ptEnd};
            m_building.end = region.m_ptEnd;
            m_nState = 5;
        }
        else if (EndsArray(region, eKind))
            Record();
        break;
    case 4:
        if (eKind == EPhpRegion::String)
        {
            m_building.sType = Text(region);
            m_building.typeValueEnd = region.m_ptEnd;
            m_building.end = region.m_ptEnd;
        }
        else if (eKind == EPhpRegion::Arrow)
        {
            // The "#type" key's own arrow zone ends here too.
            if (!m_bTypeArrow)
            {
                m_building.typeArrowEnd = region.m_ptEnd;
                m_zone.end = TPoint(region.m_ptEnd.x - 2, region.m_ptEnd.y);
                m_building.aKeyZones.push_back(m_zone);
                m_bTypeArrow = true;
            }
            m_building.end = region.m_ptEnd;
        }
        else if (eKind == EPhpRegion::Comma && m_nDepth == 1)
        {
            m_building.typeValueEnd = BeforeEnd(region);
            m_zone = SZone{region.m_ptEnd, region.m_ptEnd};
            m_building.end = region.m_ptEnd;
            m_nState = 5;
        }
        else if (EndsArray(region, eKind))
        {
            m_building.typeValueEnd = BeforeEnd(region);
            Record();
        }
        else
            m_building.typeValueEnd = region.m_ptEnd;
        break;
    default:
        break;
    }
    return false;
}

SFormArray CDrupalFormsParser::FindFormArray(int nColumn, int nLine) const
{
    const TPoint pt(nColumn, nLine);
    std::lock_guard lock(m_lock);
    for (const SFormArray& array : m_aArrays)
        if (Holds(array.contentStart, array.end, pt))
            return array;
    return {};
}

std::vector<SFormArray> CDrupalFormsParser::GetArrays() const
{
    std::lock_guard lock(m_lock);
    return m_aArrays;
}

bool CDrupalFormsParser::InsideArray(const TPoint& pt) const
{
    return AnyHolds(m_aArrays, pt);
}

void CDrupalFormsParser::Reset()
{
    m_aArrays.clear();
    m_building = SFormArray{};
}

void CDrupalFormsParser::DropCut(const TPoint& from, const TPoint& to)
{
    EraseCut(m_aArrays, from, to);
}

void CDrupalFormsParser::Shift(const TPoint& point, int nLines, int nColumns)
{
    for (SFormArray& array : m_aArrays)
    {
        if (nLines == 0 && array.contentStart.y > point.y)
            break;
        for (TPoint* p : {&array.typeArrowEnd, &array.typeValueEnd, &array.contentStart, &array.end})
            Move(*p, point, nLines, nColumns);
        for (SZone& zone : array.aKeyZones)
        {
            Move(zone.start, point, nLines, nColumns);
            Move(zone.end, point, nLines, nColumns);
        }
    }
}

// ---- menus ----------------------------------------------------------------------------------

TKinds CDrupalMenuParser::Wants() const
{
    if (m_nState == 0)
        return m_bInMenuFunction ? Kinds(EPhpRegion::FunctionName, EPhpRegion::VarName) : KindBit(EPhpRegion::FunctionName);
    return kNamedKinds;
}

bool CDrupalMenuParser::OnKindRegion(const SStateRegion& region, EPhpRegion eKind)
{
    // The bracket rule: the depth follows "(" and ")"; a ")" that brings it back to the level
    // where the array (or, in state 6, the nested value array) began ends it.
    bool bClose = false;
    if (m_nState >= 3)
    {
        if (eKind == EPhpRegion::OpenBracket && EndsWith(region, L'('))
            ++m_nDepth;
        else if (eKind == EPhpRegion::CloseBracket && EndsWith(region, L')'))
        {
            --m_nDepth;
            bClose = m_nState == 6 ? m_nDepth <= m_nNestedDepth : m_nDepth <= 0;
        }
    }
    const bool bArrayEnd = bClose && m_nState != 6;
    switch (m_nState)
    {
    case 0:
        if (eKind == EPhpRegion::FunctionName)
            m_bInMenuFunction = EndsWithLower(TextView(region), L"menu"sv);
        else if (eKind == EPhpRegion::VarName && m_bInMenuFunction && TextIs(region, L"items"sv))
            m_nState = 1;
        break;
    case 1:
        if (eKind == EPhpRegion::Semicolon)
            m_nState = 0;
        else if (eKind == EPhpRegion::Keyword && IsArrayKeyword(TextView(region)))
            m_nState = 2;
        break;
    case 2:
        if (eKind == EPhpRegion::OpenBracket)
        {
            m_nDepth = 1;
            m_building = SMenuArray{};
            m_building.start = m_building.end = region.m_ptEnd;
            m_building.aItems.emplace_back().start = region.m_ptEnd;
            Item().keyEnd = region.m_ptEnd;
            m_nState = 3;
        }
        else
            m_nState = 0;
        break;
    case 3:
        if (bArrayEnd)
        {
            m_building.end = Item().keyEnd = BeforeEnd(region);
            Record();
        }
        else if (eKind == EPhpRegion::String)
        {
            Item().sKey = Text(region);
            Item().keyEnd = region.m_ptEnd;
        }
        else if (eKind == EPhpRegion::Arrow)
        {
            Item().keyEnd = region.m_ptStart;
            Item().valueStart = Item().valueEnd = region.m_ptEnd;
            m_nState = 4;
        }
        else
            Item().keyEnd = region.m_ptEnd;
        break;
    case 4:
    case 5:
        if (eKind == EPhpRegion::Comma && m_nDepth == 1)
        {
            Item().valueEnd = BeforeEnd(region);
            SMenuItem& next = m_building.aItems.emplace_back();
            next.start = next.keyEnd = region.m_ptEnd;
            m_nState = 3;
        }
        else if (bArrayEnd)
        {
            m_building.end = BeforeEnd(region);
            if (m_nState == 4)
                Item().valueEnd = BeforeEnd(region);
            Record();
        }
        else if (m_nState == 5 && eKind == EPhpRegion::OpenBracket && EndsWith(region, L'('))
        {
            // The depth has counted this bracket already: the nested array began one below.
            m_nNestedDepth = m_nDepth - 1;
            Item().aSubZones.push_back(SZone{region.m_ptEnd, region.m_ptEnd});
            Item().valueEnd = region.m_ptEnd;
            m_nState = 6;
        }
        else
        {
            if (eKind == EPhpRegion::Keyword && IsArrayKeyword(TextView(region)))
                m_nState = 5;
            else
            {
                m_nState = 4;
                if (eKind == EPhpRegion::String)
                    Item().sValue = Text(region);
            }
            Item().valueEnd = region.m_ptEnd;
        }
        break;
    case 6:
        Item().valueEnd = region.m_ptEnd;
        if (bClose)
        {
            // The nested array's ")" closes its last element's range before it.
            Item().aSubZones.back().end = region.m_ptStart;
            m_nState = 4;
        }
        else
        {
            Item().aSubZones.back().end = region.m_ptEnd;
            if (eKind == EPhpRegion::Comma && m_nDepth == m_nNestedDepth + 1)
                Item().aSubZones.push_back(SZone{region.m_ptEnd, region.m_ptEnd});
        }
        break;
    default:
        break;
    }
    return false;
}

void CDrupalMenuParser::Record()
{
    {
        std::lock_guard lock(m_lock);
        m_aArrays.push_back(std::move(m_building));
    }
    m_building = SMenuArray{};
    m_nState = 0;
}

std::vector<SMenuArray> CDrupalMenuParser::GetArrays() const
{
    std::lock_guard lock(m_lock);
    return m_aArrays;
}

bool CDrupalMenuParser::InsideArray(const TPoint& pt) const
{
    return AnyHolds(m_aArrays, pt);
}

void CDrupalMenuParser::Reset()
{
    m_aArrays.clear();
    m_building = SMenuArray{};
    m_bInMenuFunction = false;
    m_nNestedDepth = 0;
}

void CDrupalMenuParser::DropCut(const TPoint& from, const TPoint& to)
{
    EraseCut(m_aArrays, from, to);
}

void CDrupalMenuParser::Shift(const TPoint& point, int nLines, int nColumns)
{
    for (SMenuArray& array : m_aArrays)
    {
        if (nLines == 0 && array.start.y > point.y)
            break;
        Move(array.start, point, nLines, nColumns);
        Move(array.end, point, nLines, nColumns);
        for (SMenuItem& item : array.aItems)
        {
            for (TPoint* p : {&item.start, &item.keyEnd, &item.valueStart, &item.valueEnd})
                Move(*p, point, nLines, nColumns);
            for (SZone& zone : item.aSubZones)
            {
                Move(zone.start, point, nLines, nColumns);
                Move(zone.end, point, nLines, nColumns);
            }
        }
    }
}

} // namespace Drupal
