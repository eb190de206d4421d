#pragma once
// The engine's exceptions. None ever reaches PHP: the session core catches them, and a failure
// ends the debugging session while the script goes on.

#include <exception>
#include <string>

namespace QM::Stepper
{

class CException : public std::exception
{
public:
    CException(std::string sMessage, std::string sFile, int nLine);
    ~CException() override;
    const char* what() const noexcept override;
    // The message, the source file, a carriage return and line feed, and the line.
    virtual std::string GetFullText() const;

    const std::string& GetMessage() const { return m_sMessage; }
    const std::string& GetFile() const { return m_sFile; }
    int GetLine() const { return m_nLine; }

private:
    std::string m_sMessage;
    std::string m_sFile;
    int m_nLine = 0;
};

class CWorkError : public CException
{
public:
    using CException::CException;
    ~CWorkError() override;
};

} // namespace QM::Stepper

// Raised by the command reader; its message is "Xml exception: " followed by the cause.
class CXmlError : public QM::Stepper::CWorkError
{
public:
    CXmlError(const std::string& sCause, std::string sFile, int nLine);
    ~CXmlError() override;
};
