#pragma once
// The check for open files changed by other programs. Whoever writes or loads files itself
// brackets that with Suspend and Resume, so the check does not report its own writes.

#include <string>

namespace QM::SDK
{

class IReopenManager
{
public:
    virtual void Suspend() = 0;
    // A check asked for while suspended runs now.
    virtual void Resume() = 0;
    virtual void RequestCheck(int nIgnored) = 0;
    virtual void RemoveIgnoredPath(const std::wstring& sPath) = 0;
    virtual void AddIgnoredPath(const std::wstring& sPath) = 0;
    virtual void StopWatching(const std::wstring& sPath) = 0;

protected:
    virtual ~IReopenManager() = default;
};

// Suspends the checks for its lifetime and resumes them however the work ends, so a failing
// load cannot leave the check switched off for the rest of the run. A null manager is fine.
class CReopenSuspension
{
public:
    explicit CReopenSuspension(IReopenManager* pManager) : m_pManager(pManager)
    {
        if (m_pManager)
            m_pManager->Suspend();
    }
    ~CReopenSuspension()
    {
        if (m_pManager)
            m_pManager->Resume();
    }
    CReopenSuspension(const CReopenSuspension&) = delete;
    CReopenSuspension& operator=(const CReopenSuspension&) = delete;

private:
    IReopenManager* m_pManager;
};

} // namespace QM::SDK
