#pragma once
// The path of a parser document as a consumer of its regions keys its results by: taken when the
// consumer joins the document and again when the host is saved under another name, on the
// user-interface thread, and read by passes on the parse worker; the lock keeps a pass from
// reading it while "Save As" changes it.

#include "Interface/SyntaxParser/ISynxDocument.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <mutex>
#include <string>
#include <utility>

namespace QM::PluginKit
{

class CDocumentPathFollower
{
public:
    // fnChanged (may be empty) hears the path it had before, on the thread of the change.
    void Follow(QM::SyntaxParser::ISynxDocument* pDocument, std::function<void(const std::wstring& sOld)> fnChanged = {})
    {
        m_changed.disconnect();
        if (!pDocument)
            return;
        Set(pDocument->GetPathName());
        // A document without a host (a file of a project's run) is never saved under another
        // name: its path stays, and thousands of them need no connection each.
        if (!pDocument->GetDocument())
            return;
        m_changed = pDocument->sigHostPathChanged.connect(
            [this, pDocument, fnChanged = std::move(fnChanged)](QM::SDK::IDocument*, const std::wstring&)
            {
                std::wstring sOld = Set(pDocument->GetPathName());
                if (fnChanged && sOld != Get())
                    fnChanged(sOld);
            });
    }
    void Stop() { m_changed.disconnect(); }
    std::wstring Get() const
    {
        std::lock_guard lock(m_lock);
        return m_sPath;
    }
    // fn(path) under the lock, without a copy of the path (a pass's end on the worker, for each
    // of a project's thousands of files); fn takes no lock that a change of the path waits for.
    template <class F> decltype(auto) With(F&& fn) const
    {
        std::lock_guard lock(m_lock);
        return std::forward<F>(fn)(std::as_const(m_sPath));
    }

private:
    // The path before.
    std::wstring Set(std::wstring sPath)
    {
        std::lock_guard lock(m_lock);
        return std::exchange(m_sPath, std::move(sPath));
    }

    mutable std::mutex m_lock;
    std::wstring m_sPath;
    boost::signals2::scoped_connection m_changed;
};

} // namespace QM::PluginKit
