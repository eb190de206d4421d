#pragma once
// A custom page control for the page tests: records what the page asks of it,
// in one log shared by all controls.

#include "Interface/SDK/IPreferenceTab.h"

#include <string>
#include <vector>

namespace PrefsTest
{

class CRecordingControl : public QM::SDK::IPFCustomControl
{
public:
    CRecordingControl(std::wstring sName, std::vector<std::wstring>* pLog) : m_sName(std::move(sName)), m_pLog(pLog)
    {
    }
    virtual ~CRecordingControl() = default;
    int Create(Win::CWnd* pParent, int nId) override
    {
        m_pParent = pParent;
        m_pLog->push_back(m_sName + L".Create " + std::to_wstring(nId));
        return 0;
    }
    void Apply() override { m_pLog->push_back(m_sName + L".Apply"); }
    void Cancel() override { m_pLog->push_back(m_sName + L".Cancel"); }
    void Show() override { m_pLog->push_back(m_sName + L".Show"); }
    void Release() override { m_pLog->push_back(m_sName + L".Release"); }

    std::wstring m_sName;
    std::vector<std::wstring>* m_pLog;
    Win::CWnd* m_pParent = nullptr;
};

} // namespace PrefsTest
