#pragma once
// For tests: a debugger component ("IDebuggerComponent") that serves every file under one
// address and writes down what it was asked.

#include "Interface/Stepper/IDebuggerComponent.h"

#include <string>
#include <vector>

namespace QM::Testing
{

class CRecordingDebugger : public QM::Stepper::IDebuggerComponent
{
public:
    void InitComponent(QM::SDK::IApplication*) override {}
    std::wstring GetComponentName() override { return L"IDebuggerComponent"; }
    std::wstring GetPhpVersion() override { return L"8.2"; }
    std::wstring GetUrlForFile(const std::wstring& sPath) override
    {
        m_vAsked.push_back(sPath);
        return m_sAnswer;
    }
    std::wstring GetPhpIniPath() override { return {}; }
    std::wstring GetPhpExePath() override { return {}; }

    std::vector<std::wstring> m_vAsked;
    // What GetUrlForFile answers: empty for a folder the server does not map.
    std::wstring m_sAnswer = L"http://site.test/served.php";
};

} // namespace QM::Testing
