#pragma once
// A small state machine and the one that serialises the refresh of the inspector's contents. A
// pane announces that its content is changing (Ready takes it and moves on to IsChanging), then
// that it changed (IsChanging takes it and moves on to Filled); Filled, on entry, refreshes the
// contents that depend on it, and the refresh's notice that the content was filled takes the
// machine back to Ready. A notice the current state does not take leaves the machine where it
// is, so a second change announced during a refresh starts no second one. Transitions nest: a
// state's entry may move the machine on before the move that entered it returns. User-interface
// thread only.

#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerManager.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::PagePeek
{

class CState
{
public:
    CState() = default;
    CState(const CState&) = delete;
    CState& operator=(const CState&) = delete;
    // Run when the state becomes the current one.
    virtual void OnEnter() = 0;
    virtual ~CState() = default;

    CState* GetNext() const { return m_pNext; }
    void SetNext(CState* pNext) { m_pNext = pNext; }
    const std::wstring& GetName() const { return m_sName; }
    const std::wstring& GetLabel() const { return m_sLabel; }

protected:
    CState* m_pNext = nullptr;
    std::wstring m_sName;
    std::wstring m_sLabel;
};

class CStateSystem
{
public:
    static constexpr const char* kSource = "components\\Inspector\\StateSystem\\StateSystem";
    static constexpr int kRunLine = 26;
    static constexpr int kAddStateLine = 56;

    CStateSystem() = default;
    CStateSystem(const CStateSystem&) = delete;
    CStateSystem& operator=(const CStateSystem&) = delete;
    // Deletes every state.
    virtual ~CStateSystem();
    // Enters the current state unless it was the last entered (a system of one state enters it
    // at every run). A system without states is a failed check ("m_vStates.size() != 0").
    virtual void Run();

    // Owned from here on; a null state is a failed check ("pNewState").
    void AddState(CState* pNewState);
    // The current state's next becomes current, not entered yet; that state.
    CState* MoveNext();
    CState* GetCurrentState() const { return m_pCurrent; }
    void SetCurrentState(CState* pState) { m_pCurrent = pState; }
    const std::vector<CState*>& GetStates() const { return m_vStates; }
    // Deletes every state; the system is as built.
    virtual void Clear();

protected:
    std::vector<CState*> m_vStates;
    CState* m_pCurrent = nullptr;
    CState* m_pLastEntered = nullptr;
};

class CContentFillerManagerStateSystem;

// A state of the refresh machine that is at the same time one of the manager's handlers: an
// observer of its handler storage from construction to destruction, which takes one kind of
// notice while it is current.
class CContentState : public CState, public CContentFillerManagerHandlerImpl
{
public:
    CContentState(CContentFillerManagerStateSystem* pSystem, CHandlerStorage<IContentFillerManagerHandler>* pStorage);
    ~CContentState() override;

    CContentState* GetNextContentState() const { return m_pNextContent; }
    void SetNextContentState(CContentState* pNext) { m_pNextContent = pNext; }
    // The content the transition into this state carried.
    IContent* GetContent() const { return m_pContent; }
    void SetContent(IContent* pContent) { m_pContent = pContent; }

protected:
    // The machine moves on with the content: it is kept here and by the state that comes next,
    // which is entered; then this state stops taking notices.
    void Advance(IContent* pContent);

    CContentState* m_pNextContent = nullptr;
    CContentFillerManagerStateSystem* m_pSystem;
    CHandlerStorage<IContentFillerManagerHandler>* m_pStorage;
    IContent* m_pContent = nullptr;
};

// Takes OnContentChanging.
class CContentReadyState : public CContentState
{
public:
    CContentReadyState(CContentFillerManagerStateSystem* pSystem,
                       CHandlerStorage<IContentFillerManagerHandler>* pStorage);
    void OnEnter() override { m_nEnabled = 1; }
    void OnContentChanging(IContent* pContent, std::shared_ptr<IContentNode>) override { Advance(pContent); }
};

// Takes OnContentChanged.
class CContentIsChangingState : public CContentState
{
public:
    CContentIsChangingState(CContentFillerManagerStateSystem* pSystem,
                            CHandlerStorage<IContentFillerManagerHandler>* pStorage);
    void OnEnter() override { m_nEnabled = 1; }
    void OnContentChanged(IContent* pContent, std::shared_ptr<IContentNode>) override { Advance(pContent); }
};

// Refreshes through the manager on entry (not for an empty content, which it waits with), and
// takes every OnContentFilled, wherever the machine stands. A change begun while its own refresh
// runs and it is still current (the inspector writing a pane's edit into the source while the
// page's build waits for the page) reaches no other state: it is kept and handed to the machine
// once the refresh is over, with its end if that came too.
class CContentFilledState : public CContentState
{
public:
    CContentFilledState(CContentFillerManagerStateSystem* pSystem,
                        CHandlerStorage<IContentFillerManagerHandler>* pStorage, CContentFillerManager* pManager);
    bool IsEnabled() override { return true; }
    void OnEnter() override;
    void OnContentFilled(IContent* pContent, std::shared_ptr<IContentNode>) override { Advance(pContent); }
    void OnContentChanging(IContent* pContent, std::shared_ptr<IContentNode> pRoot) override;
    void OnContentChanged(IContent* pContent, std::shared_ptr<IContentNode> pRoot) override;

private:
    struct SHeldChange
    {
        IContent* pContent = nullptr;
        std::shared_ptr<IContentNode> pRoot;
        bool bEnded = false;
    };

    CContentFillerManager* m_pManager;
    int m_nRefreshing = 0;
    SHeldChange m_held;
    std::shared_ptr<int> m_pAlive = std::make_shared<int>(1);
};

class CContentFillerManagerStateSystem : public CStateSystem
{
public:
    // Replaces the states by Filled, Ready and IsChanging, registered in that order in the
    // storage and linked Filled, Ready, IsChanging, Filled; Ready is current, not entered yet.
    void Build(CContentFillerManager* pManager, CHandlerStorage<IContentFillerManagerHandler>* pStorage);
    // The content state that follows the one the last transition's content went to takes the
    // content; that state.
    CContentState* MoveArgument(IContent* pContent);
    CContentState* GetArgumentCursor() const { return m_pArgumentCursor; }
    void Clear() override;

private:
    CContentState* m_pArgumentCursor = nullptr;
};

} // namespace QM::PagePeek
