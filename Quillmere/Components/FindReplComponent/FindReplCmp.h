#pragma once
// Find and replace as the host builds it in: the finder, the incremental search and the find
// user interface (the "Find and Replace" window, the "Search Result" bar, the "&Search" menus
// and the toolbar buttons), and the finder controller through which other components close
// the window or switch its "Find &All" button. The host makes it between the parser library
// and the debugger library, and hands out its controller once the main frame exists.
//
// User-interface thread only.

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IFinderController.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Finder.h"
#include "Quillmere/Components/FindReplComponent/IncrementalSearch/IncrementalSearchManager.h"

#include <memory>
#include <string>

namespace QM::Find
{

class CFindReplUI;

// The name the component is stored and found under.
inline constexpr const wchar_t* kFindReplComponentName = L"CFindReplCmp";

class CFinderController : public QM::SDK::IFinderController
{
public:
    explicit CFinderController(CFindReplUI* pFindUI) : m_pFindUI(pFindUI) {}
    // The window's "&Close": flags and scope kept, marker text cleared, window hidden.
    void CloseDialog() override;
    void EnableFindAll(bool bEnable) override;

private:
    CFindReplUI* m_pFindUI;
};

class CFindReplCmp : public QM::SDK::IApplicationComponent
{
public:
    CFindReplCmp();
    // The user interface goes first, the finder (which saves the histories) last.
    ~CFindReplCmp() override;
    CFindReplCmp(const CFindReplCmp&) = delete;
    CFindReplCmp& operator=(const CFindReplCmp&) = delete;

    // Makes the user interface and the controller, then sets up the finder, the user interface
    // and the incremental search. CAccessViolation for an application that is not alive.
    void InitComponent(QM::SDK::IApplication* pApplication) override;
    std::wstring GetComponentName() override { return kFindReplComponentName; }
    // Null before InitComponent.
    CFinderController* GetFinderController() { return m_pController.get(); }

    CFinder* GetFinder() { return &m_finder; }
    CIncrementalSearchManager* GetIncrementalSearchManager() { return &m_incrementalSearch; }
    CFindReplUI* GetFindUI() { return m_pFindUI; }

private:
    QM::SDK::IApplication* m_pApplication = nullptr;
    CFinder m_finder;
    CIncrementalSearchManager m_incrementalSearch;
    CFindReplUI* m_pFindUI = nullptr;
    std::unique_ptr<CFinderController> m_pController;
};

} // namespace QM::Find
