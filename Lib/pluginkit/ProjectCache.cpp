#include "Lib/pluginkit/ProjectCache.h"

#include "Interface/Projectory/IProjectory.h"
#include "Lib/xml/XmlSaxParser.h"

namespace QM::PluginKit
{

bool ReadProjectCache(QM::Projectory::IProjectory* pProject, const std::wstring& sName,
                      QM::XML::IXmlElementHandler* pHandler)
{
    const std::wstring sMarkup = pProject ? pProject->ReadProjectNode(sName) : std::wstring();
    if (sMarkup.empty())
        return false;
    try
    {
        QM::XML::CXmlSaxParser::Parse(sMarkup, true, pHandler);
        return true;
    }
    catch (const QM::XML::CXmlError&)
    {
        return false;
    }
}

} // namespace QM::PluginKit
