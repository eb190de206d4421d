#include "Plugins/Drupal/Components/DrupalFieldItemsLoader.h"

#include "Lib/pluginkit/DataTables.h"

namespace Drupal
{

void CDrupalFieldItemsLoader::Load(QM::SDK::IApplication* pApp)
{
    LoadFile(QM::PluginKit::DataFile(pApp, L"DrupalData/drupal_field_ac.xml"));
}

void CDrupalFieldItemsLoader::LoadFile(const std::wstring& sPath)
{
    if (m_bLoaded)
        return;
    m_bLoaded = true;
    QM::PluginKit::LoadTable(sPath, this, L"Drupal Plugin");
    m_pFieldSet = std::make_shared<const std::set<std::wstring>>(m_aField.begin(), m_aField.end());
    m_pInstanceSet = std::make_shared<const std::set<std::wstring>>(m_aInstance.begin(), m_aInstance.end());
}

QM::XML::IXmlElementHandler* CDrupalFieldItemsLoader::OnElementStart(const QM::XML::SXmlElement& element)
{
    const std::wstring& sName = element.m_sName;
    std::vector<std::wstring>* pList = sName == L"field"      ? &m_aField
                                       : sName == L"storage"  ? &m_aStorage
                                       : sName == L"instance" ? &m_aInstance
                                       : sName == L"widget"   ? &m_aWidget
                                       : sName == L"default"  ? &m_aDisplay
                                                              : nullptr;
    if (pList)
        pList->push_back(element.GetAttribute(L"name"));
    return this;
}

} // namespace Drupal
