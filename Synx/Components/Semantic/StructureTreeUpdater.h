#pragma once
// The parts of a parser document that copy its semantic parse into the code
// model: after a parse, the members the document's file declares are brought
// in line with the document's semantic tree of one language (for CSS: its
// distinct class and id names) in the code model's tree of that language.
//
// A document open in an editor waits for the user to pause: every parse
// restarts a countdown on the main frame's timer (500 ms, 3000 ms for a style
// sheet) and the model follows once it runs out. A file parsed without an
// editor is copied at each parse.
//
// The copy is taken from the document's structures keeper (its own lock) and
// merged under the tree's lock afterwards: the two locks are never held
// together.
//
// A large file's update (a hundred thousand members) is planned on a thread
// of its own, from a copy of the keeper's tree that the thread takes (the
// keeper's copy gives its lock to any thread that waits) and, while it
// matches members, under the tree's lock; the plan is then made in turns of
// bounded time on the window's thread, one a pass of its event loop (see
// CCodeStructureTree's updates in turns). A merge of anything but the
// keeper's copy would withdraw the file from every member it declares.

#include "Interface/Base/ITimer.h"
#include "Interface/SDK/Component.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Synx/Components/Semantic/ParsedPart.h"

#include <boost/signals2/trackable.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CDefRegions;
class ISemanticParserBase;
class ISynxDocument;

// A file's update of the code model found once and made in turns (see CCodeStructureTree).
using CFileUpdate = CCodeStructureTree<CPhpMember>::CFileUpdate;

class CStructureTreeUpdater : public QM::SDK::IComponent1<ISynxDocument>, public boost::signals2::trackable
{
public:
    // pTarget: the code model's tree the parse goes into (not owned; null: nothing is copied).
    explicit CStructureTreeUpdater(CCodeStructureTree<CPhpMember>* pTarget);
    void InitComponent(ISynxDocument*) override {}
    std::wstring GetComponentName() override { return L"CStructureTreeUpdater"; }
    ~CStructureTreeUpdater() override;
    // Keeps the parser whose tree is copied (weakly) and updates whenever its tree changed.
    virtual void SetSemanticParser(std::shared_ptr<ISemanticParserBase> pParser);
    virtual void Update() = 0;

    CCodeStructureTree<CPhpMember>* GetTarget() const { return m_pTarget; }
    // The language of the parser whose tree is copied; empty once it has gone.
    std::wstring GetLanguage() const;

    int m_nValid = 10;

protected:
    std::weak_ptr<ISemanticParserBase> m_pParser;
    CCodeStructureTree<CPhpMember>* m_pTarget;
};

// The common part of the two handlers: the parser document whose keeper holds
// the copies, and the copy itself.
class CSemanticParser2CodeStructureHandlerSimple : public CStructureTreeUpdater
{
public:
    // pRegions: the default regions, for the CSS names (null: a style sheet copies nothing).
    CSemanticParser2CodeStructureHandlerSimple(CCodeStructureTree<CPhpMember>* pTarget, CDefRegions* pRegions);
    // Keeps the document and updates at the end of each of its parses.
    void InitComponent(ISynxDocument* pDocument) override;
    void Update() override;
    // The file whose members the copy replaces.
    virtual std::wstring GetFileName() = 0;

    // A large file's update goes in turns of about this long, one a pass of the event loop, so
    // that the window is never held for the whole of it; a small file's goes in one.
    static constexpr std::chrono::milliseconds kTurn{20};

protected:
    // Merges the keeper's copy of the parser's language into the target for the file. With
    // bInTurns the merge is planned and its first turn made; the plan is kept in m_pUpdate when
    // more turns are left (answered true).
    bool CopyToTarget(bool bInTurns = false);
    // Makes the next turn of m_pUpdate (dropped once settled): whether more are left, or the
    // plan went stale.
    CCodeStructureTree<CPhpMember>::EFileStep ContinueUpdate();

    // The update of the file left to make in turns; null when none is.
    std::shared_ptr<CFileUpdate> m_pUpdate;

    ISynxDocument* m_pDocument = nullptr;
    CDefRegions* m_pRegions;
};

// For a file parsed without an editor: copies at each parse of its document.
class CSemanticParser2CodeStructureHandlerSimpleFile
    : public CSemanticParser2CodeStructureHandlerSimple,
      public IParsedPart,
      public std::enable_shared_from_this<CSemanticParser2CodeStructureHandlerSimpleFile>
{
public:
    CSemanticParser2CodeStructureHandlerSimpleFile(std::wstring sFileName, CCodeStructureTree<CPhpMember>* pTarget,
                                                   CDefRegions* pRegions);
    // Held by a document that can hold it as its parsed part (made by make_shared), connected to
    // its sigParsed otherwise.
    void InitComponent(ISynxDocument* pDocument) override;
    void OnDocumentParsed() override { Update(); }
    // The document's parse-done signal alone drives the update.
    void SetSemanticParser(std::shared_ptr<ISemanticParserBase> pParser) override;
    std::wstring GetFileName() override { return m_sFileName; }

private:
    std::wstring m_sFileName;
};

// For a document open in an editor: each parse restarts the countdown, the copy
// runs when it ends.
class CSemanticParser2CodeStructureHandlerOnTimer : public CSemanticParser2CodeStructureHandlerSimple,
                                                    public QM::Base::ITimerHandler
{
public:
    CSemanticParser2CodeStructureHandlerOnTimer(ISynxDocument* pDocument, CCodeStructureTree<CPhpMember>* pTarget,
                                                QM::SDK::IApplication* pApplication, int nPeriodMs,
                                                CDefRegions* pRegions);
    ~CSemanticParser2CodeStructureHandlerOnTimer() override;

    void SetSemanticParser(std::shared_ptr<ISemanticParserBase> pParser) override;
    // Starts the countdown again; without a main frame to count on, copies at once.
    void Update() override;
    // The document's path.
    std::wstring GetFileName() override;

    // Copies at the end of a countdown, or takes a plan made apart, or makes the next turn of
    // an update under way.
    void OnTimer() override;
    Win::UINT GetPeriod() override;
    std::wstring GetName() override { return L"CSOnTimer"; }

    int GetPeriodMs() const { return m_nPeriodMs; }
    // Whether a thread of its own plans the update now.
    bool IsPlanning() const { return m_eState == EState::Planning; }

    // A tree of this many members or more, at any depth, is planned on a thread of its own: on the
    // window's, a file of a hundred thousand members took a seventh of a second to plan, whether
    // they stand at the top or in a few thousand classes.
    static constexpr std::size_t kPlanApartFrom = 4000;
    // How often the timer looks whether the planning thread is done.
    static constexpr Win::UINT kPlanningLookMs = 5;

private:
    // The main frame's timer controller now; null without a frame.
    QM::Base::ITimerController* Timers() const;

    // At a countdown's end: a large tree is planned on a thread of its own (its first turn comes
    // when the plan is made), a small one here and now.
    void StartCopy(QM::Base::ITimerController* pTimers);
    // Stops the planning thread, if any, and waits for it.
    void EndPlanning() noexcept;

    QM::SDK::IApplication* m_pApplication;
    int m_nPeriodMs;

    enum class EState
    {
        Idle,      // the timer counts down the pause after a parse, or is stopped
        Planning,  // a thread plans the update; the timer looks for its end
        Turns,     // the timer runs for the next turn of m_pUpdate
    };
    EState m_eState = EState::Idle;
    // A parse ended while the thread planned: its countdown starts when the thread ends.
    bool m_bParsedSince = false;
    // What the planning thread shares with the handler.
    struct SPlanning
    {
        std::atomic<bool> bStop{false};
        std::atomic<bool> bDone{false};
        std::shared_ptr<CFileUpdate> pUpdate;
    };
    std::shared_ptr<SPlanning> m_pPlanning;
    std::thread m_planner;
};

} // namespace QM::SyntaxParser
