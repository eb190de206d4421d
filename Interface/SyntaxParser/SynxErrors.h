#pragma once
// The parser library's own errors. Both derive from the system's exceptions, so
// a caller that catches QM::Base::CException sees them too.

#include "Interface/Base/Exception.h"

#include <string>

namespace QM::SyntaxParser
{

// A broken precondition of a text reader: "Critical error:\r\n<text>\r\n".
class CCriticalError : public QM::Base::CCriticalError
{
public:
    explicit CCriticalError(const std::wstring& sText = std::wstring(), int nLine = 0,
                            const std::string& sFile = std::string())
    {
        Init(L"Critical error:\r\n" + sText + L"\r\n", nLine, sFile);
    }
    CCriticalError(const CCriticalError&) = default;
};

// A keyword table refused a word (already present, or longer than the table takes):
// "Hash exception:\r\n<word>\r\n".
class CHashException : public QM::Base::CException
{
public:
    explicit CHashException(const std::wstring& sWord, int nLine = 0, const std::string& sFile = std::string())
        : m_sWord(sWord)
    {
        Init(L"Hash exception:\r\n" + sWord + L"\r\n", nLine, sFile);
    }
    CHashException(const CHashException&) = default;

    const std::wstring& GetWord() const { return m_sWord; }

private:
    std::wstring m_sWord;
};

// A parse ended early because its stop flag was set (IParser::SetStopFlag): "Parse stopped".
class CParseStopped : public QM::Base::CException
{
public:
    explicit CParseStopped(int nLine = 0, const std::string& sFile = std::string())
    {
        Init(L"Parse stopped", nLine, sFile);
    }
    CParseStopped(const CParseStopped&) = default;
};

} // namespace QM::SyntaxParser
