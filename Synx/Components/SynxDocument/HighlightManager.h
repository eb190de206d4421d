#pragma once
// The pair highlight of a parser document's view: after every parse and every caret
// move the manager asks its handlers for the ranges that belong together with the
// construct at the caret, keeps the innermost answer and hands it to the view.
// User-interface thread only.

#include "Interface/SyntaxParser/IHighlightManager.h"

#include <boost/signals2/trackable.hpp>

namespace QM::SDK
{
class IApplication;
class IView;
} // namespace QM::SDK

namespace QM::SyntaxParser
{

class CHighlightManager : public IHighlightManager, public boost::signals2::trackable
{
public:
    // bShown false: the manager of a document no view ever shows (a file's document made for the
    // code model, which is never attached to a host), which has nothing to follow.
    explicit CHighlightManager(QM::SDK::IApplication* pApp, bool bShown = true) : m_pApp(pApp), m_bShown(bShown)
    {
    }
    ~CHighlightManager() override { m_nValid = 100; }

    // Refreshes after every parse and, once the document reports a view, after every caret move.
    void InitComponent(ISynxDocument* pDocument) override;
    void AddHandler(std::shared_ptr<IHighlightHandler> pHandler) override;
    void RemoveHandler(const std::shared_ptr<IHighlightHandler>& pHandler) override;

    // Follows the caret of the view; CAccessViolation for a dead view, CCriticalError for a
    // view with no edit control.
    void OnViewAttached(QM::SDK::IView* pView);
    // Hands the pairs at the caret of the active view to it; any error leaves the previous
    // highlight on screen.
    void UpdatePairHighlight() noexcept;
    // The innermost answer of the handlers at the caret, with the colours and font of the
    // handler that gave it (of the last one asked when none answered).
    std::vector<SHighlightRange> CollectPairs(QM::SDK::SPrefColor& color, int& nFont);
    const std::vector<std::shared_ptr<IHighlightHandler>>& GetHandlers() const { return m_aHandlers; }

    int m_nValid = 10;

private:
    void OnParsed(ISynxDocument*) { UpdatePairHighlight(); }

    QM::SDK::IApplication* m_pApp;
    const bool m_bShown;
    ISynxDocument* m_pDocument = nullptr;
    std::vector<std::shared_ptr<IHighlightHandler>> m_aHandlers;
};

} // namespace QM::SyntaxParser
