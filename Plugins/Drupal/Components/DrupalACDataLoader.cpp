#include "Plugins/Drupal/Components/DrupalACDataLoader.h"

#include "Lib/pluginkit/DataTables.h"

namespace Drupal
{

void CDrupalACDataLoader::Load(QM::SDK::IApplication* pApp)
{
    LoadFile(QM::PluginKit::DataFile(pApp, L"DrupalData/drupalhooks_ac.xml"));
}

void CDrupalACDataLoader::LoadFile(const std::wstring& sPath)
{
    // A second read would add every hook again.
    if (m_bLoaded)
        return;
    m_bLoaded = true;
    m_pCurrent = &m_aHooks8;
    QM::PluginKit::LoadTable(sPath, this, L"Drupal Plugin");
}

const std::vector<SDrupalHook>& CDrupalACDataLoader::GetHooks(int nVersion) const
{
    switch (nVersion)
    {
    case 5:
        return m_aHooks5;
    case 6:
        return m_aHooks6;
    case 7:
        return m_aHooks7;
    default:
        return m_aHooks8;
    }
}

QM::XML::IXmlElementHandler* CDrupalACDataLoader::OnElementStart(const QM::XML::SXmlElement& element)
{
    const std::wstring& sName = element.m_sName;
    if (sName == L"hook")
        m_pCurrent->push_back(
            {element.GetAttribute(L"name"), element.GetAttribute(L"description"), element.GetAttribute(L"signature")});
    else if (sName == L"drupal5")
        m_pCurrent = &m_aHooks5;
    else if (sName == L"drupal6")
        m_pCurrent = &m_aHooks6;
    else if (sName == L"drupal7")
        m_pCurrent = &m_aHooks7;
    else if (sName == L"drupal8")
        m_pCurrent = &m_aHooks8;
    return this;
}

} // namespace Drupal
