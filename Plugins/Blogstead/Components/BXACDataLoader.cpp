#include "Plugins/Blogstead/Components/BXACDataLoader.h"

#include "Interface/Base/Exception.h"
#include "Lib/pluginkit/DataTables.h"
#include "Logger/Logger.h"

namespace Blogstead
{

CBXACDataLoader::~CBXACDataLoader()
{
    m_nValid = 100;
}

void CBXACDataLoader::Load(QM::SDK::IApplication* pApp)
{
    LoadFile(QM::PluginKit::DataFile(pApp, L"BlogsteadData/wpac.xml"));
}

void CBXACDataLoader::LoadFile(const std::wstring& sPath)
{
    std::call_once(m_once,
                   [this, &sPath]
                   {
                       m_nOrphans = 0;
                       try
                       {
                           QM::XML::CXmlSaxParser::Parse(sPath, false, this);
                       }
                       catch (const QM::XML::CXmlError&)
                       {
                           // The rows before the fault stay: completion offers what it has.
                       }
                       if (m_nOrphans > 0)
                           QM::Log::CMessageWriter(__FILE__, __LINE__,
                                                   L"Blogstead: " + std::to_wstring(m_nOrphans) +
                                                       L" param or value element(s) before their func or param skipped in " +
                                                       sPath);
                       m_pCurrent = nullptr;
                       m_bLoaded.store(true, std::memory_order_release);
                   });
}

std::vector<SBXFuncParam> CBXACDataLoader::FindPlainFunction(const std::wstring& sName) const
{
    const auto it = m_PlainFunctions.find(sName);
    return it == m_PlainFunctions.end() ? std::vector<SBXFuncParam>() : it->second;
}

QM::XML::IXmlElementHandler* CBXACDataLoader::OnElementStart(const QM::XML::SXmlElement& element)
{
    const std::wstring& sElement = element.m_sName;
    if (sElement == L"func")
    {
        const std::wstring& sName = element.GetAttribute(L"name");
        m_FunctionNames.push_back(sName);
        TBXFunctions& functions = element.GetAttribute(L"nonquery") == L"true" ? m_PlainFunctions : m_QueryFunctions;
        // A name read before keeps its entry: the params of both go to one list.
        m_pCurrent = &functions.try_emplace(sName).first->second;
    }
    else if (sElement == L"param")
    {
        if (m_pCurrent)
            m_pCurrent->push_back(SBXFuncParam{element.GetAttribute(L"name"), {}});
        else
            ++m_nOrphans;
    }
    else if (sElement == L"value")
    {
        if (m_pCurrent && !m_pCurrent->empty())
            m_pCurrent->back().values.push_back(element.GetAttribute(L"name"));
        else
            ++m_nOrphans;
    }
    return this;
}

} // namespace Blogstead
