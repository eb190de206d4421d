#include "Plugins/Vellum/Components/Theme/VellumJDocElementsGetter.h"

#include "Interface/Projectory/IProjectory.h"
#include "Interface/Base/Exception.h"
#include "Lib/xml/XmlParser.h"
#include "Plugins/Vellum/Components/VellumLookups.h"

namespace Vellum
{

CVellumJDocElementsGetter::CVellumJDocElementsGetter(QM::SDK::IApplication* pApp)
    : m_attributes{L"type", L"name", L"style", L"id"},
      m_types{L"component", L"head", L"installation", L"message", L"module", L"modules"},
      m_styles{L"horz", L"table", L"xhtml", L"rounded", L"raw"}, m_pApplication(pApp)
{
    m_projectOpened =
        ProjectOf(pApp)->sigProjectOpened.connect([this](QM::Projectory::IProjectory* pProject) { OnProjectOpened(pProject); });
}

void CVellumJDocElementsGetter::OnProjectOpened(QM::Projectory::IProjectory* pProject)
{
    m_positions.clear();
    if (!pProject)
        return;
    std::vector<std::wstring> aFiles;
    pProject->GetFiles(aFiles);
    for (const std::wstring& sPath : aFiles)
    {
        if (sPath.find(L"templateDetails.xml") == std::wstring::npos)
            continue;
        try
        {
            // The reader loads no external entity or DTD and goes to no network.
            QM::XML::CXmlParser reader;
            reader.LoadFile(sPath);
            reader.GetNodeStrings(m_positions, L"/install/positions/position", true);
            reader.GetNodeStrings(m_positions, L"/extension/positions/position", true);
        }
        catch (const QM::XML::CXmlError&)
        {
            // What the file gave before the fault stays; the next manifest is read.
        }
    }
}

std::vector<std::wstring> CVellumJDocElementsGetter::GetValues(const SJDocStatement& statement, int x, int y) const
{
    const TPoint at(x, y);
    for (const auto& [sName, attribute] : statement.m_attributes)
    {
        if (at < attribute.m_start || !(at < attribute.m_end))
            continue;
        if (sName == L"type")
            return m_types;
        if (sName == L"name")
            return m_positions;
        if (sName == L"style")
            return m_styles;
        return {};
    }
    return m_attributes;
}

} // namespace Vellum
