#pragma once
// The completion command: Ctrl+Space shows the completion list of the active text view's parser
// document for the caret; typing opens it by itself a short delay ("synx_acdelay") after the
// first character of a word or after a trigger character; an applied entry may lead to a
// follow-up list. It is also where a typed character enters the auto-fill chain: the edit
// view's auto-fill manager, then the parser document's semantic one. A "(" typed right after
// the "(" an accepted call wrote steps over it, as a ")" does over the one auto-fill closed.

#include "Interface/Base/ITimer.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SyntaxParser/IACManager.h"

#include <boost/signals2/trackable.hpp>

#include <memory>

namespace QM::SDK
{
class IApplication;
class IDocument;
class IPreferenceVariable;
class IView;
} // namespace QM::SDK

namespace QM::Base
{
struct VK;
} // namespace QM::Base

namespace QM::Editor
{
class CViewTextIterator;
class IViewEdit;
} // namespace QM::Editor

namespace QM::SyntaxParser
{

class ISynxDocument;

class CACCommand : public QM::SDK::CEmptyCmd, public QM::Base::ITimerHandler, public boost::signals2::trackable
{
public:
    // CAccessViolation when the application is not alive. Registers the delay preference and
    // watches every text view created from now on.
    CACCommand(QM::SDK::IApplication* pApplication, Win::HICON hIcon);
    ~CACCommand() override;

    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return m_aHotKeys; }
    // The list for the caret, when nothing is selected.
    void Execute(int nArg) override;
    std::wstring GetCommandName() override { return L"CACCommand"; }
    std::wstring GetCategory() override { return L"Edit"; }

    // The delayed decision after typing.
    void OnTimer() override;
    // The preference, read each time the timer starts.
    Win::UINT GetPeriod() override;
    std::wstring GetName() override { return L"Autocomplete"; }

    void OnViewCreated(QM::SDK::IView* pView);
    // A character typed into the view. Typed by the user into a view of the frame that is not
    // the frame's active one (a pane of the inspector), it opens no list.
    void OnChar(QM::Editor::IViewEdit* pViewEdit, wchar_t ch);
    void OnItemApplied(std::shared_ptr<QM::Editor::IACItem> pItem);
    // A key that moves the caret or deletes ends the step over an accepted call's "(".
    bool OnKeyDown(QM::Editor::IViewEdit* pViewEdit, QM::Base::VK key);
    void OnLButtonDown(QM::Editor::IViewEdit* pViewEdit);

    // Whether a typed character waits for the timer.
    bool IsPending() const { return m_bPending; }

private:
    // The active text view with its edit view and parser document; false when no text view is active.
    struct SActive
    {
        QM::SDK::IView* pView = nullptr;
        QM::Editor::IViewEdit* pViewEdit = nullptr;
        QM::SDK::IDocument* pDocument = nullptr;
    };
    bool GetActive(SActive& active);
    std::shared_ptr<ISynxDocument> GetSynxDocument(const SActive& active);
    // The document's completion manager; CCriticalError when the document has none.
    std::shared_ptr<IACManager> GetACManager(const SActive& active);
    // Hands the question on to the document's semantic auto-fill, whose failures stay there.
    void OfferToSemanticAutoFill(const SActive& active, wchar_t ch, const QM::Editor::CViewTextIterator& caret);
    void StartTimer();
    void StopTimer();
    // The typed "(" goes again when it follows the "(" an entry of the list just wrote in that
    // view, the caret not moved since: true when it went.
    bool StepOverAcceptedParenthesis(QM::Editor::IViewEdit* pViewEdit, wchar_t ch);

    QM::SDK::IApplication* m_pApplication;
    QM::SDK::IPreferenceVariable* m_pDelay = nullptr;
    std::vector<QM::SDK::SHotKey> m_aHotKeys;
    bool m_bPending = false;
    wchar_t m_chLast = 0;
    // The view the waiting character was typed into: the list is for it alone.
    const QM::Editor::IViewEdit* m_pTypedView = nullptr;
    bool m_bTimerStarted = false;
    // The view, and the caret's line and column, right after an accepted entry that ended in
    // "(" (null when there is none); only compared, never used to reach the view.
    const QM::Editor::IViewEdit* m_pCallView = nullptr;
    int m_nCallX = 0;
    int m_nCallY = 0;
};

} // namespace QM::SyntaxParser
