#pragma once
// The inspector's own state machine: it follows the frame's inspector mode. Empty restarts the
// frame's main content filler manager when the inspector is set up; the first show passes
// through FirstStarted, which wires the panes once, announces the source as changed and moves on
// to Started; from there every hide enters Stoped and every show Started again. Started and
// Stoped switch the highlighters and the navigators. User-interface thread only.

#include "PagePeek/components/Inspector/StateSystem/StateSystem.h"

namespace QM::PagePeek
{

class CContentFillerManager;
class CHighLighterManager;
class CInspectorStateSystem;
class CNavigatorCollection;
class CViewContentManagerStorage;

class CInspectorEmptyState : public CState
{
public:
    explicit CInspectorEmptyState(CContentFillerManager* pManager) : m_pManager(pManager) {}
    // The main manager restarted: a fresh handler storage and refresh machine.
    void OnEnter() override;

private:
    CContentFillerManager* m_pManager;
};

class CInspectorFirstStartedState : public CState
{
public:
    CInspectorFirstStartedState(CInspectorStateSystem* pSystem, CViewContentManagerStorage* pStorage,
                                CContentFillerManager* pManager)
        : m_pSystem(pSystem), m_pStorage(pStorage), m_pManager(pManager)
    {
    }
    // The panes wired, the source announced as changed, then on to Started and into it. A pane
    // without parser data for its document (CNoSuchSynxDataException) ends it here, the machine
    // left in this state.
    void OnEnter() override;

private:
    CInspectorStateSystem* m_pSystem;
    CViewContentManagerStorage* m_pStorage;
    CContentFillerManager* m_pManager;
};

// Started and Stoped: on entry every highlighter, then every navigator, started or stopped.
class CInspectorSwitchState : public CState
{
public:
    void OnEnter() override;

protected:
    CInspectorSwitchState(CHighLighterManager* pHighLighters, CNavigatorCollection* pNavigators, const wchar_t* szName,
                          bool bStart);

private:
    CHighLighterManager* m_pHighLighters;
    CNavigatorCollection* m_pNavigators;
    bool m_bStart;
};

class CInspectorStartedState : public CInspectorSwitchState
{
public:
    static constexpr const wchar_t* kName = L"InspectorStartedState";
    CInspectorStartedState(CHighLighterManager* pHighLighters, CNavigatorCollection* pNavigators)
        : CInspectorSwitchState(pHighLighters, pNavigators, kName, true)
    {
    }
};

class CInspectorStopedState : public CInspectorSwitchState
{
public:
    static constexpr const wchar_t* kName = L"InspectorStopedState";
    CInspectorStopedState(CHighLighterManager* pHighLighters, CNavigatorCollection* pNavigators)
        : CInspectorSwitchState(pHighLighters, pNavigators, kName, false)
    {
    }
};

class CInspectorStateSystem : public CStateSystem
{
public:
    // Empty, FirstStarted, Started and Stoped, linked in that order with Stoped leading back to
    // Started; Empty is current, not entered yet. Replaces any states built before.
    void Build(CHighLighterManager* pHighLighters, CNavigatorCollection* pNavigators,
               CViewContentManagerStorage* pStorage, CContentFillerManager* pManager);

    CState* GetEmptyState() const { return m_pEmpty; }
    CState* GetFirstStartedState() const { return m_pFirstStarted; }
    CState* GetStartedState() const { return m_pStarted; }
    CState* GetStopedState() const { return m_pStoped; }

private:
    CState* m_pEmpty = nullptr;
    CState* m_pFirstStarted = nullptr;
    CState* m_pStarted = nullptr;
    CState* m_pStoped = nullptr;
};

} // namespace QM::PagePeek
