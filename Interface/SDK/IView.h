#pragma once
// Views of documents as components see them. The host's text view implements IStandartView,
// which also gives its edit view and code-folding manager.

#include "Interface/Base/IBase.h"

#include <boost/signals2/signal.hpp>

#include <string>

namespace QM::Editor
{
class IViewEdit;
}

namespace QM::SDK
{

class IChildFrame;
class ICodeColapsingManager;
class IDocument;
class IStandartDocument;

class IView : public QM::Base::IBase
{
public:
    boost::signals2::signal<void(IView*)> sigActivated;
    boost::signals2::signal<void(IView*)> sigDeactivated;
    boost::signals2::signal<void(IView*)> sigViewDestroyed;
    // Fired by Close just before the view's frame is asked to close.
    boost::signals2::signal<void(IView*)> sigViewClosing;
    // The main frame reports that the view's document tab became the active one.
    boost::signals2::signal<void(IView*)> sigTabActivated;

    virtual IDocument* GetDocument() = 0;
    // Activates the view's frame and gives the view the focus; without force nothing happens
    // when the frame is already the active one.
    virtual void Activate(bool bForce) = 0;
    virtual void Close() = 0;
    // The parent frame; QM::Base::CAccessViolation when it is not a live child frame.
    virtual IChildFrame* GetChildFrame() = 0;

protected:
    ~IView() override = default;
};

namespace Detail
{
// The first answer of the handlers, or an empty text when there is none.
struct FirstString
{
    using result_type = std::wstring;
    template <class It> std::wstring operator()(It first, It last) const
    {
        return first == last ? std::wstring() : std::wstring(*first);
    }
};
} // namespace Detail

class IStandartView : public IView
{
public:
    boost::signals2::signal<std::wstring(), Detail::FirstString> sigReserved;

    virtual ICodeColapsingManager* GetCodeColapsingManager() = 0;
    // QM::Base::CAccessViolation when the view has no live edit view.
    virtual QM::Editor::IViewEdit* GetViewEdit() = 0;
    // The view's document when it is a host text document, else null.
    virtual IStandartDocument* GetStandartDocument() = 0;

protected:
    ~IStandartView() override = default;
};

} // namespace QM::SDK
