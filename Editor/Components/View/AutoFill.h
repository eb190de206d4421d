#pragma once
// The auto-fill chain of an edit view and the view's own two handlers: a
// typed tab becomes spaces when the settings indent with spaces, and Enter
// right after "{" or between an opening and a closing tag opens an indented
// line. Each handler's change is one undo step of its own, after the step of
// the typed character.

#include "Interface/Base/IBase.h"
#include "Interface/Editor/IAutoFillManager.h"

#include <memory>
#include <vector>

namespace QM::Editor
{

class IViewEdit;

class CAutoFillManager : public IAutoFillManager
{
public:
    // Installs the tabs handler, then the new-line handler.
    explicit CAutoFillManager(IViewEdit* pView);
    ~CAutoFillManager() override;
    CAutoFillManager(const CAutoFillManager&) = delete;
    CAutoFillManager& operator=(const CAutoFillManager&) = delete;

    void AddHandler(const std::shared_ptr<IAutoFillHandler>& pHandler) override;
    void RemoveHandler(const std::shared_ptr<IAutoFillHandler>& pHandler) override;
    bool OnChar(wchar_t ch, const CViewTextIterator& pos) override;

    int m_nValid = QM::Base::kValidAlive;

private:
    IViewEdit* m_pView;
    std::vector<std::shared_ptr<IAutoFillHandler>> m_aHandlers;
};

// A handler of the view's own, holding the view (not owned).
class CViewAFHandler : public IAutoFillHandler
{
public:
    explicit CViewAFHandler(IViewEdit* pView) : m_pView(pView) {}

protected:
    IViewEdit* m_pView;
};

class CTabsAFHandler : public CViewAFHandler
{
public:
    using CViewAFHandler::CViewAFHandler;
    bool OnChar(wchar_t ch, const CViewTextIterator& pos) override;
};

class CNewLineAFHandler : public CViewAFHandler
{
public:
    using CViewAFHandler::CViewAFHandler;
    bool OnChar(wchar_t ch, const CViewTextIterator& pos) override;
};

} // namespace QM::Editor
