#include "Synx/Components/DefTables/PhpFunctionParamValueKeeper.h"

#include "Interface/Base/Exception.h"
#include "Synx/Components/DefTables/DefTableReader.h"

namespace QM::SyntaxParser
{

void CPhpFunctionParamValueKeeper::Load(QM::SDK::IApplication* pApplication)
{
    LoadFile(TablePath(pApplication, L"php_ac.xml"));
}

void CPhpFunctionParamValueKeeper::LoadFile(const std::wstring& sPath)
{
    try
    {
        QM::XML::CXmlSaxParser::Parse(sPath, false, this);
    }
    catch (const QM::XML::CXmlError&)
    {
        // The PHP completion table reports a broken file; the values are only missed.
    }
}

QM::XML::IXmlElementHandler* CPhpFunctionParamValueKeeper::OnElementStart(const QM::XML::SXmlElement& element)
{
    const std::wstring& sElement = element.m_sName;
    if (sElement == L"class")
        m_sClass = element.GetAttribute(L"name");
    else if (sElement == L"function")
    {
        m_sFunction = element.GetAttribute(L"name");
        m_nPosition = -1;
    }
    else if (sElement == L"param")
        ++m_nPosition;
    else if (sElement == L"flag")
        m_aValues.push_back(element.GetAttribute(L"name"));
    return this;
}

void CPhpFunctionParamValueKeeper::OnElementEnd(const QM::XML::SXmlElement& element)
{
    const std::wstring& sElement = element.m_sName;
    if (sElement == L"param")
    {
        if (!m_aValues.empty())
            m_functionParams.emplace(m_nPosition, m_aValues);
        m_aValues.clear();
    }
    else if (sElement == L"function")
    {
        if (!m_functionParams.empty())
        {
            if (!m_sClass.empty())
                m_classMethods.emplace(m_sFunction, m_functionParams);
            else
                m_functions.emplace(m_sFunction, m_functionParams);
        }
        m_functionParams.clear();
    }
    else if (sElement == L"class")
    {
        if (!m_classMethods.empty())
            m_classes.emplace(m_sClass, m_classMethods);
        m_classMethods.clear();
        m_sClass.clear();
    }
}

CPhpFunctionParamValueKeeper::CValues CPhpFunctionParamValueKeeper::Find(const CParamMap& params,
                                                                         std::int32_t nPosition)
{
    const auto it = params.find(nPosition);
    return it == params.end() ? CValues() : it->second;
}

CPhpFunctionParamValueKeeper::CValues CPhpFunctionParamValueKeeper::GetParamValues(const std::wstring& sFunction,
                                                                                   std::int32_t nPosition) const
{
    const auto it = m_functions.find(sFunction);
    return it == m_functions.end() ? CValues() : Find(it->second, nPosition);
}

CPhpFunctionParamValueKeeper::CValues CPhpFunctionParamValueKeeper::GetMethodParamValues(
    const std::wstring& sClass, const std::wstring& sMethod, std::int32_t nPosition) const
{
    const auto cls = m_classes.find(sClass);
    if (cls == m_classes.end())
        return {};
    const auto method = cls->second.find(sMethod);
    return method == cls->second.end() ? CValues() : Find(method->second, nPosition);
}

} // namespace QM::SyntaxParser
