#pragma once
// The values the completion inside a call's arguments offers for a parameter that takes one of a
// fixed set of names (flag constants, say): for each global function, and each method of each
// class, the value list of each parameter position (0 for the first). Taken from the `flag`
// elements of "php_ac.xml", whose other contents the PHP completion table reads: `class` starts
// a class (its functions are its methods until it ends), `function` a function, each `param` is
// the next position whether or not it has values, and each `flag` inside it adds one value.
// Only functions with values leave an entry; the first of two of the same name stays.

#include "Lib/xml/XmlSaxParser.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CPhpFunctionParamValueKeeper : public QM::XML::IXmlElementHandler
{
public:
    using CValues = std::vector<std::wstring>;
    using CParamMap = std::map<std::int32_t, CValues>;
    using CMethodMap = std::map<std::wstring, CParamMap>;

    CPhpFunctionParamValueKeeper() = default;
    CPhpFunctionParamValueKeeper(const CPhpFunctionParamValueKeeper&) = delete;
    CPhpFunctionParamValueKeeper& operator=(const CPhpFunctionParamValueKeeper&) = delete;

    // Reads the table once. A missing or broken file leaves what was read before the fault, with
    // no word (the completion then offers no values); a reader that cannot be made
    // (CWorkError) leaves the call.
    void Load(QM::SDK::IApplication* pApplication);
    // The same from a file of that path.
    void LoadFile(const std::wstring& sPath);

    // Copies; empty when the function, the class, the method or the position has no values.
    // Names are matched exactly.
    CValues GetParamValues(const std::wstring& sFunction, std::int32_t nPosition) const;
    CValues GetMethodParamValues(const std::wstring& sClass, const std::wstring& sMethod, std::int32_t nPosition) const;

    std::size_t GetFunctionCount() const { return m_functions.size(); }
    std::size_t GetClassCount() const { return m_classes.size(); }

    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override;
    void OnElementEnd(const QM::XML::SXmlElement& element) override;
    // The code structure owns the keeper.
    void Release() override {}

private:
    static CValues Find(const CParamMap& params, std::int32_t nPosition);

    std::map<std::wstring, CParamMap> m_functions;
    std::map<std::wstring, CMethodMap> m_classes;
    // What the read has reached.
    CMethodMap m_classMethods;
    CValues m_aValues;
    CParamMap m_functionParams;
    std::wstring m_sFunction;
    std::wstring m_sClass;
    std::int32_t m_nPosition = -1;
};

} // namespace QM::SyntaxParser
