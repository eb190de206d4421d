#include "Lib/pluginkit/ProjectCache.h"

#include "Lib/xml/XmlSaxParser.h"
#include "Lib/xml/XmlStrictReader.h"

#include <type_traits>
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
        if constexpr (std::is_same_v<std::decay_t<Markup>, std::string_view>)
            QM::XML::ParseWrittenUtf8Text(sMarkup, pHandler);
        else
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

bool ReadUtf8ProjectCache(std::string_view sUtf8Markup, QM::XML::IXmlElementHandler* pHandler)
{
    return ReadMarkup(sUtf8Markup, pHandler);
}

} // namespace QM::PluginKit
