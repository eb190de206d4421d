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

void CSimpleHelpLens::AddTopic(const std::wstring& sName, std::wstring sDisplay, const std::wstring& sLocation)
{
    SHelpTopic topic;
    topic.m_sDisplay = std::move(sDisplay);
    if (!sLocation.empty())
        topic.m_links.emplace(std::wstring(), sLocation);
    m_current = m_topics.emplace(Win::ToLowerCase(sName), std::move(topic));
    m_bHasCurrent = true;
}

QM::XML::IXmlElementHandler* CSimpleHelpLens::OnElementStart(const QM::XML::SXmlElement& element)
{
    const std::wstring& sElement = element.m_sName;
    if (sElement == L"topic")
    {
        const std::wstring& sDisp = element.GetAttribute(L"dispname");
        AddTopic(element.GetAttribute(L"name"), m_sCurrentClass.empty() ? sDisp : m_sCurrentClass + L"::" + sDisp,
                 element.GetAttribute(L"location"));
    }
    else if (sElement == L"link")
    {
        // A link before any topic has nothing to belong to.
        if (m_bHasCurrent)
            m_current->second.m_links.emplace(element.GetAttribute(L"name"), element.GetAttribute(L"location"));
    }
    else if (sElement == L"class" || sElement == L"interface")
    {
        // An end tag does not reset the class: topics after it keep its prefix.
        m_sCurrentClass = element.GetAttribute(L"name");
        AddTopic(m_sCurrentClass, m_sCurrentClass + L" " + sElement, element.GetAttribute(L"location"));
    }
    else if (sElement == L"root")
    {
        m_sources.emplace(element.GetAttribute(L"dispname"), element.GetAttribute(L"name"));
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
