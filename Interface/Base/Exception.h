#pragma once
// The system's exceptions. The message is read through GetMessage (or the
// identical GetText); what() of the standard base is not used. Narrow texts
// are kept in the ANSI code page.

#include "Win/CodePage.h"

#include <exception>
#include <string>

namespace QM::Base
{

class CException : public std::exception
{
public:
    CException() = default;
    CException(const CException&) = default;
    CException& operator=(const CException&) = default;
    ~CException() override = default;

    virtual std::wstring GetMessage() const { return Win::MultiByteToWide(Win::CP_ACP, m_sMessage); }
    virtual std::wstring GetText() const { return GetMessage(); }

    const std::string& GetNarrowMessage() const { return m_sMessage; }
    const std::string& GetFile() const { return m_sFile; }
    int GetLine() const { return m_nLine; }

protected:
    void Init(const std::wstring& sMessage, int nLine, const std::string& sFile)
    {
        Init(Win::WideToMultiByte(Win::CP_ACP, sMessage), nLine, sFile);
    }
    void Init(const std::string& sMessage, int nLine, const std::string& sFile)
    {
        m_sMessage = sMessage;
        m_sFile = sFile;
        m_nLine = nLine;
    }

    std::string m_sMessage;
    std::string m_sFile;
    int m_nLine = 0;
};

// A broken internal invariant: a failed check, a missing component.
class CCriticalError : public CException
{
public:
    CCriticalError(const std::string& sText, int nLine, const std::string& sFile)
    {
        Init("Critical error: " + sText, nLine, sFile);
    }
    CCriticalError(const std::wstring& sText, int nLine, const std::string& sFile)
    {
        Init(L"Critical error: " + sText, nLine, sFile);
    }
    CCriticalError(const CCriticalError&) = default;

protected:
    CCriticalError() = default; // for kinds with a fixed message of their own
};

class CAccessViolation : public CCriticalError
{
public:
    CAccessViolation(int nLine, const std::string& sFile)
    {
        Init(std::string("Access violation"), nLine, sFile);
    }
    CAccessViolation(const CAccessViolation&) = default;
};

class CNotImplementedYetError : public CCriticalError
{
public:
    CNotImplementedYetError(int nLine, const std::string& sFile)
    {
        Init(std::string("Functionality not implemented"), nLine, sFile);
    }
    CNotImplementedYetError(const CNotImplementedYetError&) = default;
};

// A failure of ordinary work: a settings write, a document that does not parse.
class CWorkError : public CException
{
public:
    CWorkError(const std::wstring& sText, int nLine, const std::string& sFile)
    {
        Init(L"Internal exception: " + sText, nLine, sFile);
    }
    CWorkError(const std::string& sText, int nLine, const std::string& sFile)
    {
        Init("Internal exception: " + sText, nLine, sFile);
    }
    CWorkError(const CWorkError&) = default;

protected:
    CWorkError() = default;
};

} // namespace QM::Base

namespace QM::XML
{

class CXmlError : public QM::Base::CWorkError
{
public:
    CXmlError(const std::wstring& sText, int nLine, const std::string& sFile)
    {
        Init(L"Xml exception: " + sText, nLine, sFile);
    }
    CXmlError(const CXmlError&) = default;
};

} // namespace QM::XML
