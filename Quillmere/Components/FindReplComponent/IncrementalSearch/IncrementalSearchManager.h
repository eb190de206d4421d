#pragma once
// The incremental search of the edit views, as the find component holds it. The find window
// closes the active view's search bar when it opens, so that the two never search at once;
// the manager keeps no bar of any view yet, so there is nothing for it to close.
//
// User-interface thread only.

namespace QM::SDK
{
class IApplication;
}

namespace QM::Find
{

class CFinder;

class CIncrementalSearchManager
{
public:
    CIncrementalSearchManager() = default;
    CIncrementalSearchManager(const CIncrementalSearchManager&) = delete;
    CIncrementalSearchManager& operator=(const CIncrementalSearchManager&) = delete;
    virtual ~CIncrementalSearchManager() = default;

    // Keeps both. CAccessViolation when either is not alive.
    virtual void Init(QM::SDK::IApplication* pApplication, CFinder* pFinder);
    // Hides the search bar of the active view, when it has one.
    void CloseActiveBar();

private:
    QM::SDK::IApplication* m_pApplication = nullptr;
    CFinder* m_pFinder = nullptr;
};

} // namespace QM::Find
