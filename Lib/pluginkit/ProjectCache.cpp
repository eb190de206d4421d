#include "Lib/pluginkit/ProjectCache.h"

#include "Lib/xml/XmlSaxParser.h"
#include "Lib/xml/XmlStrictReader.h"

#include <utility>

namespace QM::PluginKit
{

namespace
{

template <class Markup> bool ReadMarkup(Markup&& sMarkup, QM::XML::IXmlElementHandler* pHandler)
{
    if (sMarkup.empty())
        return false;
    try
    {
        QM::XML::ParseWrittenXmlText(std::forward<Markup>(sMarkup), pHandler);
        return true;
    }
    catch (const QM::XML::CXmlError&)
    {
        return false;
    }
}

} // namespace

bool ReadProjectCache(const std::wstring& sMarkup, QM::XML::IXmlElementHandler* pHandler)
{
    return ReadMarkup(sMarkup, pHandler);
}

bool ReadProjectCache(std::wstring&& sMarkup, QM::XML::IXmlElementHandler* pHandler)
{
    return ReadMarkup(std::move(sMarkup), pHandler);
}

} // namespace QM::PluginKit
