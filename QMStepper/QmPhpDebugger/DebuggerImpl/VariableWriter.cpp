#include "QMStepper/QmPhpDebugger/DebuggerImpl/VariableWriter.h"

#include "Lib/dbgchannel/XmlText.h"
#include "Lib/helpers/Base64.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace QM::Stepper::Engine
{

std::string FormatDouble(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    // The C library rounds to 10 significant digits: d.ddddddddde±x.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.9e", value);
    std::string_view text(buffer);
    std::string sResult;
    if (text.front() == '-')
    {
        sResult += '-';
        text.remove_prefix(1);
    }
    const std::size_t nE = text.find('e');
    std::string sDigits;
    for (const char c : text.substr(0, nE))
        if (c != '.')
            sDigits += c;
    const int nExponent = std::atoi(std::string(text.substr(nE + 1)).c_str());
    const auto stripZeros = [](std::string s) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        return s;
    };
    if (nExponent < -5 || nExponent > 9)
    {
        sResult += sDigits[0];
        sResult += '.';
        sResult += stripZeros(sDigits.substr(1));
        char exponent[16];
        std::snprintf(exponent, sizeof exponent, "e%c%02d", nExponent < 0 ? '-' : '+', std::abs(nExponent));
        sResult += exponent;
    }
    else if (nExponent >= 0)
    {
        sResult += sDigits.substr(0, std::size_t(nExponent) + 1);
        sResult += '.';
        sResult += stripZeros(sDigits.substr(std::size_t(nExponent) + 1));
    }
    else
    {
        sResult += "0.";
        sResult.append(std::size_t(-nExponent - 1), '0');
        sResult += stripZeros(sDigits);
    }
    return sResult;
}

std::int32_t ContainerId(const void* pContainer)
{
    return std::int32_t(std::uint32_t(reinterpret_cast<std::uintptr_t>(pContainer) & 0xFFFFFFFFu));
}

void CRecordWriter::Begin(std::string_view name, std::string_view type, std::string_view value)
{
    m_sOut += "\n<variable name =\"";
    QM::Base64::EncodeAppend(m_sOut, name);
    m_sOut += "\" type = \"";
    m_sOut += type;
    m_sOut += "\" value =\"";
    QM::Base64::EncodeAppend(m_sOut, value);
}

void CRecordWriter::Simple(std::string_view name, std::string_view type, std::string_view value, bool bTruncated)
{
    Begin(name, type, value);
    m_sOut += bTruncated ? "\" truncated=\"1\"/>\n" : "\"/>\n";
}

void CRecordWriter::Open(std::string_view name, std::string_view type, std::string_view value, std::int32_t nId)
{
    Begin(name, type, value);
    m_sOut += "\" id=\"";
    m_sOut += std::to_string(nId);
    m_sOut += '"';
    m_aOpen.push_back(m_sOut.size());
    m_sOut += ">\n";
}

void CRecordWriter::OpenThis(std::string_view className)
{
    Begin("this", "OBJECT", className);
    m_sOut += '"';
    m_aOpen.push_back(m_sOut.size());
    m_sOut += ">\n";
}

void CRecordWriter::Close()
{
    if (!m_aOpen.empty())
        m_aOpen.pop_back();
    m_sOut += "</variable>";
}

void CRecordWriter::CutOpen()
{
    if (!m_aOpen.empty() && (m_aCut.empty() || m_aCut.back() != m_aOpen.back()))
        m_aCut.push_back(m_aOpen.back());
}

void CRecordWriter::Finish()
{
    if (m_aCut.empty())
        return;
    // Records are cut innermost first: their tags lie in the reverse order of the marks.
    std::sort(m_aCut.begin(), m_aCut.end());
    static constexpr std::string_view kMark = " truncated=\"1\"";
    std::string sMarked;
    sMarked.reserve(m_sOut.size() + m_aCut.size() * kMark.size());
    std::size_t nFrom = 0;
    for (const std::size_t nAt : m_aCut)
    {
        sMarked.append(m_sOut, nFrom, nAt - nFrom);
        sMarked += kMark;
        nFrom = nAt;
    }
    sMarked.append(m_sOut, nFrom, std::string::npos);
    m_sOut.swap(sMarked);
    m_aCut.clear();
}

void CRecordWriter::Seriated(std::string_view name, std::int32_t nId)
{
    Begin(name, "SERIATED", "SERIATED");
    m_sOut += "\" id=\"";
    m_sOut += std::to_string(nId);
    m_sOut += "\"/>\n";
}

void CRecordWriter::Truncated(std::string_view name, std::string_view type, std::string_view value, std::int32_t nId)
{
    Begin(name, type, value);
    m_sOut += "\" id=\"";
    m_sOut += std::to_string(nId);
    m_sOut += "\" truncated=\"1\"/>\n";
}

void AppendFunctionStart(std::string& sOut, std::string_view name, std::string_view file, long nLine, bool bGlobals)
{
    sOut += "<function name=\"";
    sOut += QM::DbgChannel::EscapeXml(name);
    sOut += "\" filename=\"";
    sOut += QM::DbgChannel::EscapeFileName(file);
    sOut += "\" line=\"";
    sOut += std::to_string(nLine);
    sOut += "\" globals=\"";
    sOut += bGlobals ? "TRUE" : "FALSE";
    sOut += "\"><![CDATA[<variables>\n";
}

void AppendFunctionEnd(std::string& sOut)
{
    sOut += "\n</variables> ]]>\n</function>\n";
}

} // namespace QM::Stepper::Engine
