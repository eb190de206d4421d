#include "Lib/helpindex/SimpleHelpLens.h"

#include "Win/CharType.h"

namespace QM::DynHelp
{

void CSimpleHelpLens::Init(QM::SDK::IApplication* pApp)
{
    if (IHelpLensSettings* pSettings = GetSettings())
        pSettings->AddPreferences(pApp);
    LoadIndex();
}

void CSimpleHelpLens::LoadIndex()
{
    QM::XML::CXmlSaxParser::Parse(GetIndexFile(), false, this);
}

namespace
{

// The key of a topic: its name lower-cased. Index names are ASCII nearly always, lowered where
// they lie; the rare other one goes through the layer's lowering.
std::wstring LowerKey(std::string_view sUtf8)
{
    std::wstring sKey;
    QM::XML::AppendAttributeValue(sUtf8, sKey);
    bool bAscii = true;
    for (wchar_t& ch : sKey)
    {
        if (ch >= L'A' && ch <= L'Z')
            ch = static_cast<wchar_t>(ch + (L'a' - L'A'));
        else if (ch >= 0x80)
            bAscii = false;
    }
    return bAscii ? sKey : Win::ToLowerCase(sKey);
}

std::wstring Decode(std::string_view sUtf8)
{
    std::wstring s;
    QM::XML::AppendAttributeValue(sUtf8, s);
    return s;
}

} // namespace

void CSimpleHelpLens::AddTopic(std::string_view sName, std::wstring sDisplay, std::string_view sLocation)
{
    SHelpTopic topic;
    topic.m_sDisplay = std::move(sDisplay);
    if (!sLocation.empty())
        topic.m_links.emplace(std::wstring(), Decode(sLocation));
    // An index lists most of its names in order: the end is then the place, found without a
    // search; a name that sorts before goes where a plain insertion puts it, after its equals.
    m_current = m_topics.emplace_hint(m_topics.end(), LowerKey(sName), std::move(topic));
    m_bHasCurrent = true;
}

std::wstring CSimpleHelpLens::ClassTopicDisplay(const std::wstring& sClass, std::string_view,
                                                std::string_view sDispNameUtf8)
{
    std::wstring sDisplay = sClass + L"::";
    QM::XML::AppendAttributeValue(sDispNameUtf8, sDisplay);
    return sDisplay;
}

QM::XML::IXmlElementHandler* CSimpleHelpLens::OnElementStart(const QM::XML::SXmlElement& element)
{
    const std::wstring& sElement = element.m_sName;
    if (sElement == L"topic")
    {
        std::wstring sDisplay;
        if (!m_sCurrentClass.empty())
            sDisplay = ClassTopicDisplay(m_sCurrentClass, element.GetUtf8Attribute(L"name"),
                                         element.GetUtf8Attribute(L"dispname"));
        else
            QM::XML::AppendAttributeValue(element.GetUtf8Attribute(L"dispname"), sDisplay);
        AddTopic(element.GetUtf8Attribute(L"name"), std::move(sDisplay), element.GetUtf8Attribute(L"location"));
    }
    else if (sElement == L"link")
    {
        // A link before any topic has nothing to belong to.
        if (m_bHasCurrent)
            m_current->second.m_links.emplace(Decode(element.GetUtf8Attribute(L"name")),
                                              Decode(element.GetUtf8Attribute(L"location")));
    }
    else if (sElement == L"class" || sElement == L"interface")
    {
        // An end tag does not reset the class: topics after it keep its prefix.
        const std::string_view sName = element.GetUtf8Attribute(L"name");
        m_sCurrentClass = Decode(sName);
        AddTopic(sName, m_sCurrentClass + L" " + sElement, element.GetUtf8Attribute(L"location"));
    }
    else if (sElement == L"root")
    {
        m_sources.emplace(Decode(element.GetUtf8Attribute(L"dispname")), Decode(element.GetUtf8Attribute(L"name")));
    }
    return this;
}

void CSimpleHelpLens::FindTopics(const std::wstring& sWord, std::vector<SHelpPage>& pages,
                                 const std::wstring& sContext)
{
    auto [itBegin, itEnd] = m_topics.equal_range(Win::ToLowerCase(sWord));
    if (itBegin == itEnd)
        return;
    const std::wstring sContextLower = Win::ToLowerCase(sContext);
    const std::wstring sDotted = sContextLower + L"." + sWord;
    const std::wstring sScoped = sContextLower + L"::" + sWord;
    const std::wstring sScopedSpace = sScoped + L" ";
    for (auto it = itBegin; it != itEnd; ++it)
    {
        const SHelpTopic& topic = it->second;
        if (!sContext.empty())
        {
            const std::wstring sDisplay = Win::ToLowerCase(topic.m_sDisplay);
            if (sDisplay != sDotted && sDisplay != sScoped && !sDisplay.starts_with(sScopedSpace))
                continue;
        }
        pages.push_back(SHelpPage{topic.m_sDisplay + GetTitle(), MakeTopicUrl(sWord, topic)});
    }
}

std::wstring CSimpleHelpLens::GetTopicUrl(std::wstring sWord, std::wstring sCaption)
{
    const std::wstring sCaptionLower = Win::ToLowerCase(sCaption);
    auto [itBegin, itEnd] = m_topics.equal_range(Win::ToLowerCase(sWord));
    for (auto it = itBegin; it != itEnd; ++it)
    {
        if (sCaptionLower.starts_with(Win::ToLowerCase(it->second.m_sDisplay)))
            return MakeTopicUrl(sWord, it->second);
    }
    return {};
}

} // namespace QM::DynHelp
