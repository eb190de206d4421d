#include "PagePeek/components/Inspector/Utils/CSSSelectorMatcher.h"

#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "PagePeek/components/Inspector/Utils/CSSText.h"
#include "PagePeek/components/Inspector/Utils/NodeManipulator.h"

#include <algorithm>
#include <cwctype>

namespace QM::PagePeek
{

namespace
{

constexpr int kTypeWeight = 1;
constexpr int kClassWeight = 100;
constexpr int kIdWeight = 10000;
// Selector texts kept parsed, at most.
constexpr std::size_t kMaxParsed = 20000;

std::wstring Upper(std::wstring_view s)
{
    std::wstring out(s);
    for (wchar_t& c : out)
        c = wchar_t(std::towupper(c));
    return out;
}

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\f';
}

std::wstring_view Trim(std::wstring_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool EqualNoCase(std::wstring_view a, std::wstring_view b)
{
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

// An attribute value without the blanks, apostrophes and quotation marks round it.
std::wstring_view Stripped(std::wstring_view s)
{
    auto strip = [](wchar_t c) { return IsBlank(c) || c == L'\'' || c == L'"'; };
    while (!s.empty() && strip(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && strip(s.back()))
        s.remove_suffix(1);
    return s;
}

bool HasWord(std::wstring_view sWords, std::wstring_view sWord)
{
    std::size_t i = 0;
    while (i < sWords.size())
    {
        while (i < sWords.size() && IsBlank(sWords[i]))
            ++i;
        std::size_t nEnd = i;
        while (nEnd < sWords.size() && !IsBlank(sWords[nEnd]))
            ++nEnd;
        if (nEnd > i && EqualNoCase(sWords.substr(i, nEnd - i), sWord))
            return true;
        i = nEnd;
    }
    return false;
}

// Where a name (of a type, class, id, attribute or pseudo-class) ends.
std::size_t NameEnd(std::wstring_view s, std::size_t i)
{
    while (i < s.size())
    {
        const wchar_t c = s[i];
        if (c == L'\\' && i + 1 < s.size())
        {
            i += 2;
            continue;
        }
        if (IsBlank(c) || std::wstring_view(L".#[]:>+~,()*=|^$\"'").find(c) != std::wstring_view::npos)
            break;
        ++i;
    }
    return i;
}

// Past the bracket or parenthesis that closes the one at i, quotes and nesting respected; the
// end of the text when none does.
std::size_t PastClosing(std::wstring_view s, std::size_t i)
{
    int nDepth = 0;
    while (i < s.size())
    {
        const wchar_t c = s[i];
        if (c == L'"' || c == L'\'')
        {
            i = PastCSSString(s, i);
            continue;
        }
        if (c == L'[' || c == L'(')
            ++nDepth;
        else if ((c == L']' || c == L')') && --nDepth == 0)
            return i + 1;
        ++i;
    }
    return s.size();
}

// The members of a selector list: split at the commas outside brackets, parentheses and quotes.
std::vector<std::wstring_view> Members(std::wstring_view s)
{
    std::vector<std::wstring_view> a;
    std::size_t nStart = 0;
    for (std::size_t i = 0; i < s.size();)
    {
        const wchar_t c = s[i];
        if (c == L'"' || c == L'\'')
        {
            i = PastCSSString(s, i);
            continue;
        }
        if (c == L'[' || c == L'(')
        {
            i = PastClosing(s, i);
            continue;
        }
        if (c == L',')
        {
            a.push_back(s.substr(nStart, i - nStart));
            nStart = i + 1;
        }
        ++i;
    }
    a.push_back(s.substr(nStart));
    return a;
}

} // namespace

// One compound selector: a type (or "*"), classes, ids, attribute tests and :first-child, all of
// which must hold.
struct CCSSSelectorMatcher::SCompound
{
    struct SAttribute
    {
        enum class EOp
        {
            Present,
            Equals,
            HasWord,
            Unsupported
        };
        std::wstring_view sName;
        EOp eOp = EOp::Present;
        std::wstring_view sValue;
    };
    std::wstring_view sType; // empty: none; "*": any
    std::vector<std::wstring_view> aClasses;
    std::vector<std::wstring_view> aIds;
    std::vector<SAttribute> aAttributes;
    bool bFirstChild = false;
    int nWeight = 0;
};

// A selector of the list (no commas): its compounds from left to right and the combinators
// between them (' ', '>', '+').
struct CCSSSelectorMatcher::SSelector
{
    std::vector<SCompound> aCompounds;
    std::vector<wchar_t> aCombinators;
    int nWeight = 0;
};

struct CCSSSelectorMatcher::SParsed
{
    std::wstring sUpper;
    std::vector<SSelector> aMembers;
};

CCSSSelectorMatcher::CElementFacts::CElementFacts(std::shared_ptr<CHtmlElementWraped> pElement,
                                                  const KnownElements* pKnown)
    : m_pElement(std::move(pElement)), m_pKnown(pKnown)
{
}

CCSSSelectorMatcher::CElementFacts::~CElementFacts() = default;

const std::wstring& CCSSSelectorMatcher::CElementFacts::Tag()
{
    if (!m_sTag)
        m_sTag = Upper(m_pElement->GetTagName());
    return *m_sTag;
}

const std::wstring& CCSSSelectorMatcher::CElementFacts::Class()
{
    if (!m_sClass)
    {
        std::wstring sValue;
        m_sClass = Attribute(L"class", sValue) ? sValue : std::wstring();
    }
    return *m_sClass;
}

const std::wstring& CCSSSelectorMatcher::CElementFacts::Id()
{
    if (!m_sId)
    {
        // The source's id, or the page's.
        std::wstring sValue;
        m_sId = Attribute(L"id", sValue) ? sValue : m_pElement->GetAttribute(L"id");
    }
    return *m_sId;
}

bool CCSSSelectorMatcher::CElementFacts::IsFirstChild()
{
    if (!m_bFirstChild)
        m_bFirstChild = m_pElement->IsFirstChild();
    return *m_bFirstChild;
}

CCSSSelectorMatcher::CElementFacts* CCSSSelectorMatcher::CElementFacts::Related(
    bool& bRead, std::unique_ptr<CElementFacts>& pFacts, std::shared_ptr<CHtmlElementWraped> (CHtmlElementWraped::*fnRead)())
{
    if (!bRead)
    {
        bRead = true;
        if (std::shared_ptr<CHtmlElementWraped> p = (m_pElement.get()->*fnRead)())
        {
            if (m_pKnown)
                if (const auto it = m_pKnown->find(p->GetNative()); it != m_pKnown->end())
                    p = it->second;
            pFacts = std::make_unique<CElementFacts>(std::move(p), m_pKnown);
        }
    }
    return pFacts.get();
}

CCSSSelectorMatcher::CElementFacts* CCSSSelectorMatcher::CElementFacts::Parent()
{
    return Related(m_bParentRead, m_pParent, &CHtmlElementWraped::GetParentElement);
}

CCSSSelectorMatcher::CElementFacts* CCSSSelectorMatcher::CElementFacts::PreviousSibling()
{
    return Related(m_bPreviousRead, m_pPrevious, &CHtmlElementWraped::GetPreviousSibling);
}

bool CCSSSelectorMatcher::CElementFacts::Attribute(std::wstring_view sName, std::wstring& sValue)
{
    const auto& aSource = m_pElement->GetSourceAttributes();
    if (!aSource.empty())
    {
        for (const auto& [sSourceName, sSourceValue] : aSource)
            if (EqualNoCase(sSourceName, sName))
            {
                sValue = sSourceValue;
                return true;
            }
        return false;
    }
    for (const auto& [sAsked, value] : m_aAsked)
        if (EqualNoCase(sAsked, sName))
        {
            sValue = value.value_or(std::wstring());
            return value.has_value();
        }
    // The page answers an attribute it lacks as an empty text.
    std::wstring sAnswer = m_pElement->GetAttribute(std::wstring(sName));
    std::optional<std::wstring> value;
    if (!sAnswer.empty())
        value = std::move(sAnswer);
    m_aAsked.emplace_back(std::wstring(sName), value);
    sValue = value.value_or(std::wstring());
    return value.has_value();
}

CCSSSelectorMatcher::CCSSSelectorMatcher()
    : m_aExcludedTags{L"HTML", L"HEAD", L"LINK", L"META", L"TITLE", L"SCRIPT", L"FORM", L"STYLE"}
{
}

bool CCSSSelectorMatcher::HasDot(const std::wstring& sText)
{
    return sText.find(L'.') != std::wstring::npos;
}

bool CCSSSelectorMatcher::SelectorNamesClass(const std::wstring& sClassName, const std::wstring& sSelector) const
{
    const std::wstring sUpper = Upper(sSelector);
    std::wstring_view s = Trim(sUpper);
    // The last part between blanks outside brackets.
    std::size_t nStart = 0;
    for (std::size_t i = 0; i < s.size();)
    {
        if (s[i] == L'[')
        {
            i = PastClosing(s, i);
            continue;
        }
        if (IsBlank(s[i]))
            nStart = i + 1;
        ++i;
    }
    const std::wstring_view sLast = Trim(s.substr(nStart));
    const std::wstring sEnding = L"." + Upper(sClassName);
    return !sClassName.empty() && sLast.size() >= sEnding.size() &&
           sLast.substr(sLast.size() - sEnding.size()) == sEnding;
}

bool CCSSSelectorMatcher::Parse(std::wstring_view s, SSelector& selector)
{
    s = Trim(s);
    std::size_t i = 0;
    while (i < s.size())
    {
        SCompound compound;
        const std::size_t nCompoundStart = i;
        if (s[i] == L'*')
        {
            compound.sType = s.substr(i, 1);
            compound.nWeight += kTypeWeight;
            ++i;
        }
        else if (const std::size_t nEnd = NameEnd(s, i); nEnd > i)
        {
            compound.sType = s.substr(i, nEnd - i);
            compound.nWeight += kTypeWeight;
            i = nEnd;
        }
        while (i < s.size())
        {
            const wchar_t c = s[i];
            if (c == L'.' || c == L'#')
            {
                const std::size_t nEnd = NameEnd(s, i + 1);
                if (nEnd == i + 1)
                    return false;
                (c == L'.' ? compound.aClasses : compound.aIds).push_back(s.substr(i + 1, nEnd - i - 1));
                compound.nWeight += c == L'.' ? kClassWeight : kIdWeight;
                i = nEnd;
            }
            else if (c == L'[')
            {
                const std::size_t nClose = PastClosing(s, i);
                std::wstring_view sInside = s.substr(i + 1, nClose - i - 1);
                if (!sInside.empty() && sInside.back() == L']')
                    sInside.remove_suffix(1);
                SCompound::SAttribute attribute;
                const std::size_t nOp = sInside.find_first_of(L"=~|^$*");
                attribute.sName = Trim(sInside.substr(0, nOp));
                if (nOp != std::wstring_view::npos)
                {
                    const std::size_t nEquals = sInside.find(L'=', nOp);
                    if (nEquals == nOp)
                        attribute.eOp = SCompound::SAttribute::EOp::Equals;
                    else if (nEquals == nOp + 1 && sInside[nOp] == L'~')
                        attribute.eOp = SCompound::SAttribute::EOp::HasWord;
                    else
                        attribute.eOp = SCompound::SAttribute::EOp::Unsupported;
                    attribute.sValue = nEquals == std::wstring_view::npos ? std::wstring_view()
                                                                          : Stripped(sInside.substr(nEquals + 1));
                }
                compound.aAttributes.push_back(attribute);
                compound.nWeight += kClassWeight;
                i = nClose;
            }
            else if (c == L':')
            {
                const bool bElement = i + 1 < s.size() && s[i + 1] == L':';
                const std::size_t nNameStart = i + (bElement ? 2 : 1);
                const std::size_t nEnd = NameEnd(s, nNameStart);
                if (!bElement && s.substr(nNameStart, nEnd - nNameStart) == L"FIRST-CHILD")
                    compound.bFirstChild = true;
                // Other pseudo-classes (a state such as :hover) and pseudo-elements apply.
                compound.nWeight += bElement ? kTypeWeight : kClassWeight;
                i = nEnd < s.size() && s[nEnd] == L'(' ? PastClosing(s, nEnd) : nEnd;
            }
            else
                break;
        }
        if (i == nCompoundStart)
            return false;
        selector.nWeight += compound.nWeight;
        selector.aCompounds.push_back(std::move(compound));
        bool bBlank = false;
        while (i < s.size() && IsBlank(s[i]))
        {
            ++i;
            bBlank = true;
        }
        if (i >= s.size())
            break;
        wchar_t cCombinator = L' ';
        if (s[i] == L'>' || s[i] == L'+' || s[i] == L'~')
        {
            // The general sibling is none of the subset: the selector applies to nothing.
            if (s[i] == L'~')
                return false;
            cCombinator = s[i++];
            while (i < s.size() && IsBlank(s[i]))
                ++i;
        }
        else if (!bBlank)
            return false;
        selector.aCombinators.push_back(cCombinator);
    }
    return !selector.aCompounds.empty() && selector.aCombinators.size() + 1 == selector.aCompounds.size();
}

bool CCSSSelectorMatcher::MatchCompound(CElementFacts& element, const SCompound& compound)
{
    if (!compound.sType.empty() && compound.sType != L"*" && compound.sType != element.Tag())
        return false;
    for (std::wstring_view sId : compound.aIds)
        if (!EqualNoCase(element.Id(), sId))
            return false;
    for (std::wstring_view sClass : compound.aClasses)
        if (!HasWord(element.Class(), sClass))
            return false;
    for (const SCompound::SAttribute& attribute : compound.aAttributes)
    {
        using EOp = SCompound::SAttribute::EOp;
        if (attribute.eOp == EOp::Unsupported)
            return false;
        std::wstring sValue;
        if (!element.Attribute(attribute.sName, sValue))
            return false;
        if (attribute.eOp == EOp::Equals && !EqualNoCase(Stripped(sValue), attribute.sValue))
            return false;
        if (attribute.eOp == EOp::HasWord && !HasWord(sValue, attribute.sValue))
            return false;
    }
    return !compound.bFirstChild || element.IsFirstChild();
}

// Right to left: the compound at nCompound matches the element, and what stands left of it
// matches the element its combinator leads to; a descendant's step tries each ancestor in turn,
// up to the BODY.
bool CCSSSelectorMatcher::MatchFrom(CElementFacts& element, const SSelector& selector, std::size_t nCompound)
{
    if (!MatchCompound(element, selector.aCompounds[nCompound]))
        return false;
    if (nCompound == 0)
        return true;
    const wchar_t cCombinator = selector.aCombinators[nCompound - 1];
    if (cCombinator == L'>')
    {
        CElementFacts* pParent = element.Parent();
        return pParent && MatchFrom(*pParent, selector, nCompound - 1);
    }
    if (cCombinator == L'+')
    {
        CElementFacts* pPrevious = element.PreviousSibling();
        return pPrevious && MatchFrom(*pPrevious, selector, nCompound - 1);
    }
    for (CElementFacts* pAncestor = element.Parent(); pAncestor; pAncestor = pAncestor->Parent())
    {
        if (MatchFrom(*pAncestor, selector, nCompound - 1))
            return true;
        if (pAncestor->Tag() == L"BODY")
            return false;
    }
    return false;
}

const std::shared_ptr<const CCSSSelectorMatcher::SParsed>& CCSSSelectorMatcher::ParsedOf(std::wstring_view sSelector) const
{
    if (const auto it = m_parsed.find(sSelector); it != m_parsed.end())
        return it->second;
    // Edited rules bring new texts; the old ones are let go of now and then.
    if (m_parsed.size() >= kMaxParsed)
        m_parsed.clear();
    auto pParsed = std::make_shared<SParsed>();
    pParsed->sUpper = Upper(sSelector);
    // The text stays where it is from here on: the members' views point into it.
    for (std::wstring_view sMember : Members(pParsed->sUpper))
    {
        SSelector selector;
        if (Parse(sMember, selector))
            pParsed->aMembers.push_back(std::move(selector));
    }
    return m_parsed.emplace(std::wstring(sSelector), std::move(pParsed)).first->second;
}

bool CCSSSelectorMatcher::MatchElement(const std::shared_ptr<CHtmlElementWraped>& pElement,
                                       const std::wstring& sSelector, int& nSpecificity) const
{
    if (!pElement)
        return false;
    CElementFacts element(pElement);
    return MatchElement(element, sSelector, nSpecificity);
}

bool CCSSSelectorMatcher::MatchElement(CElementFacts& element, std::wstring_view sSelector, int& nSpecificity) const
{
    return MatchParsed(element, *ParsedOf(sSelector), nSpecificity);
}

bool CCSSSelectorMatcher::MatchParsed(CElementFacts& element, const SParsed& parsed, int& nSpecificity) const
{
    if (std::find(m_aExcludedTags.begin(), m_aExcludedTags.end(), element.Tag()) != m_aExcludedTags.end())
        return false;
    nSpecificity = 0;
    int nBest = -1;
    for (const SSelector& selector : parsed.aMembers)
        if (selector.nWeight > nBest && MatchFrom(element, selector, selector.aCompounds.size() - 1))
            nBest = selector.nWeight;
    if (nBest < 0)
        return false;
    nSpecificity = nBest;
    return true;
}

void CCSSSelectorMatcher::CRuleIndex::Update(const CCSSSelectorMatcher& matcher, std::vector<std::wstring> aTexts)
{
    if (aTexts == m_aTexts && m_aParsed.size() == m_aTexts.size())
        return;
    m_aTexts = std::move(aTexts);
    m_aParsed.clear();
    m_ids.clear();
    m_classes.clear();
    m_types.clear();
    m_any.clear();
    for (std::size_t n = 0; n < m_aTexts.size(); ++n)
    {
        m_aParsed.push_back(matcher.ParsedOf(m_aTexts[n].empty() ? std::wstring_view(L"*") : m_aTexts[n]));
        // One bucket per member, by the most telling name its last compound must match.
        for (const SSelector& selector : m_aParsed.back()->aMembers)
        {
            const SCompound& last = selector.aCompounds.back();
            std::vector<std::size_t>* pBucket = &m_any;
            if (!last.aIds.empty())
                pBucket = &m_ids[last.aIds.front()];
            else if (!last.aClasses.empty())
                pBucket = &m_classes[last.aClasses.front()];
            else if (!last.sType.empty() && last.sType != L"*")
                pBucket = &m_types[last.sType];
            if (pBucket->empty() || pBucket->back() != n)
                pBucket->push_back(n);
        }
    }
}

void CCSSSelectorMatcher::CRuleIndex::Candidates(CElementFacts& element, std::vector<std::size_t>& aOut) const
{
    aOut.assign(m_any.begin(), m_any.end());
    const auto take = [&](const Buckets& buckets, std::wstring_view sName)
    {
        if (const auto it = buckets.find(sName); it != buckets.end())
            aOut.insert(aOut.end(), it->second.begin(), it->second.end());
    };
    take(m_types, element.Tag());
    if (!m_ids.empty() && !element.Id().empty())
        take(m_ids, Upper(element.Id()));
    if (!m_classes.empty())
    {
        const std::wstring sClasses = Upper(element.Class());
        const std::wstring_view s(sClasses);
        for (std::size_t i = 0; i < s.size();)
        {
            while (i < s.size() && IsBlank(s[i]))
                ++i;
            std::size_t nEnd = i;
            while (nEnd < s.size() && !IsBlank(s[nEnd]))
                ++nEnd;
            if (nEnd > i)
                take(m_classes, s.substr(i, nEnd - i));
            i = nEnd;
        }
    }
    std::sort(aOut.begin(), aOut.end());
    aOut.erase(std::unique(aOut.begin(), aOut.end()), aOut.end());
}

bool CCSSSelectorMatcher::CRuleIndex::Match(const CCSSSelectorMatcher& matcher, CElementFacts& element,
                                            std::size_t nText, int& nSpecificity) const
{
    return matcher.MatchParsed(element, *m_aParsed[nText], nSpecificity);
}

} // namespace QM::PagePeek
