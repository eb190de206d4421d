#include "Lib/pluginkit/ProjectCache.h"

#include "Lib/xml/XmlSaxParser.h"

namespace QM::PluginKit
{

bool ReadProjectCache(const std::wstring& sMarkup, QM::XML::IXmlElementHandler* pHandler)
{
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
