#include "Synx/Components/DefTables/HtmlACItemsKeeper.h"

#include "Interface/Base/Exception.h"
#include "Lib/SynxBase/CharClass.h"
#include "Lib/xml/XmlSaxParser.h"
#include "Win/Gui/Image.h"

#include <optional>

namespace QM::SyntaxParser
{

namespace
{

// Where the completion images are and the event attributes' picture among them.
constexpr Win::UINT kRegionImages = 11;
constexpr int kEventImage = 3;

// The value of the attribute when the element has it (an empty value included), else none:
// a query for an element's name selects only elements that carry one.
std::optional<std::wstring> AttributeOf(const QM::XML::SXmlElement& element, std::wstring_view sName)
{
    for (const auto& [sKey, sValue] : element.m_aAttributes)
        if (sKey == sName)
            return sValue;
    return std::nullopt;
}

template <class T> void ReleaseAlive(std::vector<T*>& aItems)
{
    for (T* p : aItems)
        QM::Base::SafeRelease(p);
    aItems.clear();
}

} // namespace

CAttrItem::~CAttrItem()
{
    for (IHtmlACItem* pValue : m_aValues)
        QM::Base::SafeRelease(pValue);
}

// What one pass over the file found, in file order, before any entry is made.
struct CHtmlACItemsKeeper::SFile
{
    // The elements the entries are made from as they come, wherever they stand.
    enum class EStart
    {
        GlobalAttrs,
        Tag,
        Attr,
        Val,
        Event,
        ElementsGroup
    };
    struct SStart
    {
        EStart eKind;
        std::wstring sName;
    };
    std::vector<SStart> aStarts;

    // Elements read by their place below the document element "root": each record is one
    // element that has a name, with what it holds, in file order.
    struct SElement
    {
        std::wstring sName;
        std::optional<std::wstring> description;
        std::vector<std::wstring> aValues;
    };
    struct SElementsGroup
    {
        std::wstring sName;
        std::vector<SElement> aElements;
    };
    struct SGroup
    {
        std::wstring sName;
        std::vector<std::wstring> aRefs;
    };
    struct STag
    {
        std::wstring sName;
        std::vector<std::wstring> aRefs;
        std::vector<std::wstring> aGroupRefs;
        std::vector<std::wstring> aElementsGroupRefs;
    };
    std::vector<SElementsGroup> aElementsGroups;
    std::vector<SGroup> aGroups;
    std::vector<STag> aTags;
};

namespace
{

// Hears the file once and fills the record; element names are those of the table's format.
class CHtmlTableRecorder : public QM::XML::IXmlElementHandler
{
public:
    CHtmlTableRecorder(std::vector<std::wstring>& aPath, CHtmlACItemsKeeper::SFile& file) : m_aPath(aPath), m_file(file) {}

    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override
    {
        Start(element);
        m_aPath.push_back(element.m_sName);
        return nullptr;
    }
    void OnElementEnd(const QM::XML::SXmlElement&) override
    {
        if (!m_aPath.empty())
            m_aPath.pop_back();
    }
    void Release() override {}

private:
    // The element's parent and grandparent are named so, the grandparent's parent is the
    // document element "root" (or, with one name, the parent is).
    bool Below(std::initializer_list<const wchar_t*> aAncestors) const
    {
        if (m_aPath.size() != aAncestors.size() + 1 || m_aPath.front() != L"root")
            return false;
        std::size_t n = 1;
        for (const wchar_t* pName : aAncestors)
            if (m_aPath[n++] != pName)
                return false;
        return true;
    }

    void Start(const QM::XML::SXmlElement& element)
    {
        using EStart = CHtmlACItemsKeeper::SFile::EStart;
        const std::wstring& sElement = element.m_sName;
        const std::wstring& sName = element.GetAttribute(L"name");
        if (sElement == L"globalattrs")
            m_file.aStarts.push_back({EStart::GlobalAttrs, {}});
        else if (sElement == L"tag")
            m_file.aStarts.push_back({EStart::Tag, sName});
        else if (sElement == L"attr")
            m_file.aStarts.push_back({EStart::Attr, sName});
        else if (sElement == L"val")
            m_file.aStarts.push_back({EStart::Val, sName});
        else if (sElement == L"event")
            m_file.aStarts.push_back({EStart::Event, sName});
        else if (sElement == L"elementsgroup")
            m_file.aStarts.push_back({EStart::ElementsGroup, {}});

        const std::optional<std::wstring> name = AttributeOf(element, L"name");
        // A tag's, group's or element group's children count only below one that has a name.
        if (Below({}))
        {
            m_bNamedParent = name.has_value();
            if (!name)
                return;
            if (sElement == L"tag")
                m_file.aTags.push_back({*name, {}, {}, {}});
            else if (sElement == L"group")
                m_file.aGroups.push_back({*name, {}});
            else if (sElement == L"elementsgroup")
                m_file.aElementsGroups.push_back({*name, {}});
            else
                m_bNamedParent = false;
            return;
        }
        if (!m_bNamedParent)
            return;
        if (Below({L"elementsgroup"}) && sElement == L"element")
        {
            // Its values count only when it has a name itself.
            m_bNamedElement = name.has_value();
            if (name)
                m_file.aElementsGroups.back().aElements.push_back({*name, AttributeOf(element, L"description"), {}});
            return;
        }
        if (!name)
            return;
        if (Below({L"tag"}))
        {
            auto& tag = m_file.aTags.back();
            if (sElement == L"ref")
                tag.aRefs.push_back(*name);
            else if (sElement == L"groupref")
                tag.aGroupRefs.push_back(*name);
            else if (sElement == L"elementsgroupref")
                tag.aElementsGroupRefs.push_back(*name);
        }
        else if (Below({L"group"}) && sElement == L"ref")
            m_file.aGroups.back().aRefs.push_back(*name);
        else if (Below({L"elementsgroup", L"element"}) && sElement == L"element" && m_bNamedElement)
            m_file.aElementsGroups.back().aElements.back().aValues.push_back(*name);
    }

    std::vector<std::wstring>& m_aPath;
    CHtmlACItemsKeeper::SFile& m_file;
    bool m_bNamedParent = false;
    bool m_bNamedElement = false;
};

} // namespace

CHtmlACItemsKeeper::CHtmlACItemsKeeper(const std::wstring& sPath, Win::HICON hEventIcon,
                                       const TableErrorReport& fnReport)
    : m_hEventIcon(hEventIcon)
{
    SFile file;
    std::vector<std::wstring> aPath;
    CHtmlTableRecorder recorder(aPath, file);
    try
    {
        QM::XML::CXmlSaxParser::Parse(sPath, false, &recorder);
    }
    catch (const QM::Base::CWorkError& e)
    {
        // A file cut short would leave half a table that looks whole: none at all is honest.
        if (fnReport)
            fnReport(e.GetMessage());
        return;
    }
    Build(file);
    m_bLoaded = true;
}

void CHtmlACItemsKeeper::Build(const SFile& file)
{
    // Element groups first: their attributes come first in the list of all attributes, and an
    // attribute two groups name is the first group's.
    for (const SFile::SElementsGroup& declared : file.aElementsGroups)
    {
        auto* pGroup = new SHtmlElementsGroup{QM::Base::kValidAlive, declared.sName, {}};
        for (const SFile::SElementsGroup& same : file.aElementsGroups)
        {
            if (same.sName != declared.sName)
                continue;
            for (const SFile::SElement& element : same.aElements)
            {
                CAttrItem* pAttr = FindAttribute(element.sName);
                if (!pAttr)
                {
                    std::vector<std::wstring> aValues;
                    std::optional<std::wstring> description;
                    for (const SFile::SElementsGroup& g : file.aElementsGroups)
                        if (g.sName == declared.sName)
                            for (const SFile::SElement& e : g.aElements)
                                if (e.sName == element.sName)
                                {
                                    aValues.insert(aValues.end(), e.aValues.begin(), e.aValues.end());
                                    if (!description)
                                        description = e.description;
                                }
                    if (description && *description == L"event")
                        pAttr = new CAttrEventItem(element.sName, m_hEventIcon);
                    else
                        pAttr = new CAttrItem(element.sName);
                    for (const std::wstring& sValue : aValues)
                        pAttr->m_aValues.push_back(new CAttrValueItem(sValue));
                    m_aAllAttributes.push_back(pAttr);
                }
                pGroup->m_aMembers.push_back(pAttr);
            }
        }
        m_aElementsGroups.push_back(pGroup);
    }

    // The entries made as their elements come: an attribute belongs to the tag last begun, a
    // value to the attribute last begun.
    CTagItem* pTag = nullptr;
    CAttrItem* pAttr = nullptr;
    for (const SFile::SStart& start : file.aStarts)
    {
        switch (start.eKind)
        {
        case SFile::EStart::GlobalAttrs:
            pTag = nullptr;
            break;
        case SFile::EStart::Tag:
            pTag = new CTagItem(start.sName);
            m_aTags.push_back(pTag);
            break;
        case SFile::EStart::Attr:
            pAttr = new CAttrItem(start.sName);
            m_aAllAttributes.push_back(pAttr);
            (pTag ? pTag->m_aAttributes : m_aGlobalAttributes).push_back(pAttr);
            break;
        case SFile::EStart::Val:
            if (pAttr)
                pAttr->m_aValues.push_back(new CAttrValueItem(start.sName));
            break;
        case SFile::EStart::Event:
            m_aEvents.push_back(new CAttrEventItem(start.sName, m_hEventIcon));
            break;
        case SFile::EStart::ElementsGroup:
            pTag = nullptr;
            pAttr = nullptr;
            break;
        }
    }

    for (const SFile::SGroup& declared : file.aGroups)
    {
        auto* pGroup = new SHtmlGroup{QM::Base::kValidAlive, declared.sName, {}};
        for (const SFile::SGroup& same : file.aGroups)
            if (same.sName == declared.sName)
                for (const std::wstring& sRef : same.aRefs)
                    if (CTagItem* pMember = FindTag(sRef))
                        pGroup->m_aMembers.push_back(pMember);
        m_aGroups.push_back(pGroup);
    }

    for (CTagItem* pItem : m_aTags)
    {
        const SFile::STag* pFirstWithGroupRef = nullptr;
        for (const SFile::STag& tag : file.aTags)
        {
            if (tag.sName != pItem->Name())
                continue;
            pItem->m_aGroups.insert(pItem->m_aGroups.end(), tag.aGroupRefs.begin(), tag.aGroupRefs.end());
            for (const std::wstring& sRef : tag.aRefs)
                if (CTagItem* pChild = FindTag(sRef))
                    pItem->m_aChildren.push_back(pChild);
            if (!pFirstWithGroupRef && !tag.aElementsGroupRefs.empty())
                pFirstWithGroupRef = &tag;
        }
        // Only the first element group a tag names is taken.
        if (pFirstWithGroupRef)
            if (const SHtmlElementsGroup* pGroup = FindElementsGroup(pFirstWithGroupRef->aElementsGroupRefs.front()))
                pItem->m_aAttributes.insert(pItem->m_aAttributes.end(), pGroup->m_aMembers.begin(),
                                            pGroup->m_aMembers.end());
    }

    // What a document holds outside any element: html and what html and body hold by name.
    if (CTagItem* pHtml = FindTag(L"html"))
    {
        m_aRootList.push_back(pHtml);
        m_aRootList.insert(m_aRootList.end(), pHtml->m_aChildren.begin(), pHtml->m_aChildren.end());
        if (CTagItem* pBody = FindTag(L"body"))
            m_aRootList.insert(m_aRootList.end(), pBody->m_aChildren.begin(), pBody->m_aChildren.end());
    }
}

CHtmlACItemsKeeper::~CHtmlACItemsKeeper()
{
    Clear();
}

void CHtmlACItemsKeeper::Clear()
{
    ReleaseAlive(m_aTags);
    ReleaseAlive(m_aAllAttributes);
    for (SHtmlGroup* pGroup : m_aGroups)
        if (QM::Base::IsAliveValue(pGroup))
            delete pGroup;
    m_aGroups.clear();
    for (SHtmlElementsGroup* pGroup : m_aElementsGroups)
        if (QM::Base::IsAliveValue(pGroup))
            delete pGroup;
    m_aElementsGroups.clear();
    ReleaseAlive(m_aEvents);
    m_aGlobalAttributes.clear();
    m_aRootList.clear();
}

CTagItem* CHtmlACItemsKeeper::FindTag(const std::wstring& sName) const
{
    for (CTagItem* pTag : m_aTags)
        if (Chars::EqualNoCase(pTag->Name(), sName))
            return pTag;
    return nullptr;
}

const SHtmlGroup* CHtmlACItemsKeeper::FindGroup(const std::wstring& sName) const
{
    for (const SHtmlGroup* pGroup : m_aGroups)
        if (Chars::EqualNoCase(pGroup->m_sName, sName))
            return pGroup;
    return nullptr;
}

CAttrItem* CHtmlACItemsKeeper::FindAttribute(const std::wstring& sName) const
{
    for (CAttrItem* pAttr : m_aAllAttributes)
        if (pAttr->Name() == sName)
            return pAttr;
    return nullptr;
}

const SHtmlElementsGroup* CHtmlACItemsKeeper::FindElementsGroup(const std::wstring& sName) const
{
    for (const SHtmlElementsGroup* pGroup : m_aElementsGroups)
        if (pGroup->m_sName == sName)
            return pGroup;
    return nullptr;
}

void CHtmlACItemsKeeper::AppendTags(CHtmlItemList& aOut, const std::vector<CTagItem*>& aTags)
{
    aOut.insert(aOut.end(), aTags.begin(), aTags.end());
}

CHtmlItemList CHtmlACItemsKeeper::GetChildTags(const std::wstring& sName)
{
    CHtmlItemList aOut;
    const CTagItem* pTag = sName.empty() ? nullptr : FindTag(sName);
    if (!pTag)
    {
        AppendTags(aOut, m_aRootList);
        return aOut;
    }
    AppendTags(aOut, pTag->m_aChildren);
    for (const std::wstring& sGroup : pTag->m_aGroups)
        if (const SHtmlGroup* pGroup = FindGroup(sGroup))
            AppendTags(aOut, pGroup->m_aMembers);
    return aOut;
}

CHtmlItemList CHtmlACItemsKeeper::GetAllowedTags(const CScopePath& aPath)
{
    CHtmlItemList aOut;
    const CTagItem* pTag = aPath.empty() ? nullptr : FindTag(aPath.back().m_sName);
    if (!pTag)
    {
        if (const SHtmlGroup* pFlow = FindGroup(L"flow"))
            AppendTags(aOut, pFlow->m_aMembers);
        return aOut;
    }
    AppendTags(aOut, pTag->m_aChildren);
    for (const std::wstring& sGroup : pTag->m_aGroups)
    {
        if (sGroup == L"transparent")
        {
            // What the element around it allows: at the outermost level, flow content.
            const CScopePath aOuter(aPath.begin(), aPath.end() - 1);
            const CHtmlItemList aAround = GetAllowedTags(aOuter);
            aOut.insert(aOut.end(), aAround.begin(), aAround.end());
        }
        if (const SHtmlGroup* pGroup = FindGroup(sGroup))
            AppendTags(aOut, pGroup->m_aMembers);
    }
    return aOut;
}

CHtmlItemList CHtmlACItemsKeeper::GetAttributes(const std::wstring& sTag)
{
    CHtmlItemList aOut;
    const CTagItem* pTag = FindTag(sTag);
    if (!pTag)
        return aOut;
    aOut.insert(aOut.end(), m_aGlobalAttributes.begin(), m_aGlobalAttributes.end());
    aOut.insert(aOut.end(), pTag->m_aAttributes.begin(), pTag->m_aAttributes.end());
    aOut.insert(aOut.end(), m_aEvents.begin(), m_aEvents.end());
    return aOut;
}

const CHtmlItemList& CHtmlACItemsKeeper::GetAttributeValues(const std::wstring& sTag, const std::wstring& sAttribute)
{
    const CTagItem* pTag = FindTag(sTag);
    if (!pTag)
    {
        const CAttrItem* pAttr = FindAttribute(sAttribute);
        return pAttr ? pAttr->m_aValues : m_aEmpty;
    }
    const std::vector<CAttrItem*>* aLists[] = {&pTag->m_aAttributes, &m_aGlobalAttributes};
    for (const std::vector<CAttrItem*>* pList : aLists)
        for (const CAttrItem* pAttr : *pList)
            if (Chars::EqualNoCase(pAttr->Name(), sAttribute))
                return pAttr->m_aValues;
    return m_aEmpty;
}

Win::HICON LoadHtmlEventIcon()
{
    Win::CImageList images;
    if (!images.Create(kRegionImages, 16, 5, Win::RGB(255, 255, 255)))
        return nullptr;
    return images.ExtractIcon(kEventImage);
}

} // namespace QM::SyntaxParser
