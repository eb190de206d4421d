#include "QMStepper/QmPhpDebugger/DebuggerImpl/Exceptions.h"

namespace QM::Stepper
{

CException::CException(std::string sMessage, std::string sFile, int nLine)
    : m_sMessage(std::move(sMessage)), m_sFile(std::move(sFile)), m_nLine(nLine)
{
}

CException::~CException() = default;

const char* CException::what() const noexcept
{
    return m_sMessage.c_str();
}

std::string CException::GetFullText() const
{
    return m_sMessage + m_sFile + "\r\n" + std::to_string(m_nLine);
}

CWorkError::~CWorkError() = default;

} // namespace QM::Stepper

CXmlError::CXmlError(const std::string& sCause, std::string sFile, int nLine)
    : QM::Stepper::CWorkError("Xml exception: " + sCause, std::move(sFile), nLine)
{
}

CXmlError::~CXmlError() = default;
