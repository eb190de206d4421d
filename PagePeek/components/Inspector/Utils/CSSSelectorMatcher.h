#pragma once
// Whether a CSS rule's selector applies to a page element, and how specific it is: the
// inspector's CSS pane lists the rules of the selected element and of its ancestors in that
// order. A practical subset of selectors: type, class, id and universal selectors, the attribute
// selectors [a], [a=v] and [a~=v], :first-child, the descendant, child (">") and adjacent-sibling
// ("+") combinators, and lists of those (","). Other pseudo-classes (:hover, :focus, ...) and
// pseudo-elements are taken as applying; other attribute operators and the general-sibling
// combinator ("~") as not. Names compare without regard to case. No selector applies to an
// element whose tag is one of the excluded tags, and a descendant's ancestors are looked for up
// to the BODY.
//
// Specificity: 1 for a type (or the universal) selector, 100 for a class, an attribute selector
// or a pseudo-class, 10000 for an id, summed over the selector that matched (the most specific
// member of a list).
//
// What a match reads of an element (its tag, class, id, attributes, parent, previous sibling,
// whether it is a first child) costs a question to the page each time it is not known: the
// element's facts are read at their first need and kept, with those of the ancestors and
// siblings a match walks to, for as long as the caller keeps them (one section of the pane).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace QM::PagePeek
{

class CHtmlElementWraped;

class CCSSSelectorMatcher
{
    // A selector text as matches use it: upper-cased once, its members parsed once (those that
    // do not parse left out); the members' names are views into the text.
    struct SParsed;

public:
    // An element as matches read it; each fact is read once, at its first need.
    class CElementFacts
    {
    public:
        // Wrappers that carry what the source says of their elements (the page builder's), by
        // the elements' handles: an ancestor or sibling a match walks to is taken from them.
        using KnownElements = std::unordered_map<long long, std::shared_ptr<CHtmlElementWraped>>;

        explicit CElementFacts(std::shared_ptr<CHtmlElementWraped> pElement, const KnownElements* pKnown = nullptr);
        ~CElementFacts();
        CElementFacts(const CElementFacts&) = delete;
        CElementFacts& operator=(const CElementFacts&) = delete;

        // Upper case.
        const std::wstring& Tag();
        const std::wstring& Class();
        const std::wstring& Id();
        bool IsFirstChild();
        // Null for none.
        CElementFacts* Parent();
        CElementFacts* PreviousSibling();
        // The attribute of that name (any case) as the element's source gives it; an element
        // without source attributes (one the page made) answers from the page. False for none.
        bool Attribute(std::wstring_view sName, std::wstring& sValue);
        const std::shared_ptr<CHtmlElementWraped>& GetElement() const { return m_pElement; }

    private:
        CElementFacts* Related(bool& bRead, std::unique_ptr<CElementFacts>& pFacts,
                               std::shared_ptr<CHtmlElementWraped> (CHtmlElementWraped::*fnRead)());

        std::shared_ptr<CHtmlElementWraped> m_pElement;
        const KnownElements* m_pKnown;
        std::optional<std::wstring> m_sTag, m_sClass, m_sId;
        std::optional<bool> m_bFirstChild;
        bool m_bParentRead = false, m_bPreviousRead = false;
        std::unique_ptr<CElementFacts> m_pParent, m_pPrevious;
        std::vector<std::pair<std::wstring, std::optional<std::wstring>>> m_aAsked; // answers of the page
    };

    // Which selectors of a list may apply to an element, by the id, a class or the type that the
    // last compound of each member names (a member naming none may apply to any element): a
    // section of the CSS pane matches a sheet's hundreds of rules against the element and each
    // of its ancestors, and most of them name something the element is not.
    class CRuleIndex
    {
    public:
        // The selector texts as the rules give them now (an empty one stands for "*"); the index
        // is made again only when they differ from those it was made for.
        void Update(const CCSSSelectorMatcher& matcher, std::vector<std::wstring> aTexts);
        // The positions of the selectors that may apply to the element, in increasing order.
        void Candidates(CElementFacts& element, std::vector<std::size_t>& aOut) const;
        // As MatchElement with the text at that position.
        bool Match(const CCSSSelectorMatcher& matcher, CElementFacts& element, std::size_t nText,
                   int& nSpecificity) const;
        const std::wstring& Text(std::size_t nText) const { return m_aTexts[nText]; }
        std::size_t Size() const { return m_aTexts.size(); }

    private:
        using Buckets = std::unordered_map<std::wstring_view, std::vector<std::size_t>>;
        std::vector<std::wstring> m_aTexts;
        // The names in the buckets are views into these.
        std::vector<std::shared_ptr<const SParsed>> m_aParsed;
        Buckets m_ids, m_classes, m_types;
        std::vector<std::size_t> m_any;
    };

    CCSSSelectorMatcher();

    // Whether the selector applies to the element; nSpecificity is set to 0 and then to the
    // matching selector's specificity (left alone for an excluded tag).
    bool MatchElement(const std::shared_ptr<CHtmlElementWraped>& pElement, const std::wstring& sSelector,
                      int& nSpecificity) const;
    bool MatchElement(CElementFacts& element, std::wstring_view sSelector, int& nSpecificity) const;
    // Whether the last compound of the selector ends with the class (".name", nothing after it).
    bool SelectorNamesClass(const std::wstring& sClassName, const std::wstring& sSelector) const;
    static bool HasDot(const std::wstring& sText);

    const std::vector<std::wstring>& GetExcludedTags() const { return m_aExcludedTags; }

private:
    struct SCompound;
    struct SSelector;
    struct SViewHash
    {
        using is_transparent = void;
        std::size_t operator()(std::wstring_view s) const { return std::hash<std::wstring_view>{}(s); }
    };
    const std::shared_ptr<const SParsed>& ParsedOf(std::wstring_view sSelector) const;
    bool MatchParsed(CElementFacts& element, const SParsed& parsed, int& nSpecificity) const;
    static bool Parse(std::wstring_view sText, SSelector& selector);
    static bool MatchCompound(CElementFacts& element, const SCompound& compound);
    static bool MatchFrom(CElementFacts& element, const SSelector& selector, std::size_t nCompound);

    std::vector<std::wstring> m_aExcludedTags;
    // A pane's section matches every rule of the page's sheets against the element and each of
    // its ancestors at every selection: the rules' selectors are parsed once, not at each match.
    mutable std::unordered_map<std::wstring, std::shared_ptr<const SParsed>, SViewHash, std::equal_to<>> m_parsed;
};

} // namespace QM::PagePeek
