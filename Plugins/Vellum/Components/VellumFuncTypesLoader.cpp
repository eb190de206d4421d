#include "Plugins/Vellum/Components/VellumFuncTypesLoader.h"

#include "Interface/Base/Exception.h"

namespace Vellum
{

void CVellumFuncTypesLoader::LoadFuncTypes()
{
    std::call_once(m_once,
                   [this]
                   {
                       if (!m_sPath.empty())
                       {
                           try
                           {
                               QM::XML::CXmlSaxParser::Parse(m_sPath, false, this);
                           }
                           catch (const QM::XML::CXmlError&)
                           {
                               // The types are a help to completion only: without them every
                               // lookup answers "unknown".
                           }
                       }
                       m_bLoaded.store(true, std::memory_order_release);
                   });
}

std::wstring CVellumFuncTypesLoader::GetReturnType(std::wstring_view sClass, std::wstring_view sFunction)
{
    if (!IsLoaded())
        LoadFuncTypes();
    const auto [itBegin, itEnd] = m_types.equal_range(sClass);
    for (auto it = itBegin; it != itEnd; ++it)
        if (it->second.first == sFunction)
            return it->second.second;
    return {};
}

QM::XML::IXmlElementHandler* CVellumFuncTypesLoader::OnElementStart(const QM::XML::SXmlElement& element)
{
    if (element.m_sName == L"func")
        m_types.emplace(element.GetAttribute(L"class"),
                        std::make_pair(element.GetAttribute(L"name"), element.GetAttribute(L"ret")));
    return this;
}

} // namespace Vellum
