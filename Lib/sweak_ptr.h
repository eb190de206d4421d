#pragma once
// A weak handle to a shared object, as the typed component lookups hand out.
// Using it after the object is gone is a critical error, never a crash.

#include "Interface/Base/Exception.h"

#include <memory>

namespace QM
{

template <class T> class sweak_ptr
{
public:
    sweak_ptr() = default;
    sweak_ptr(const std::shared_ptr<T>& p) : m_p(p) {}
    sweak_ptr(std::weak_ptr<T> p) : m_p(std::move(p)) {}

    // The object, when it still exists; the handle does not keep it alive past the call.
    T* Get() const
    {
        const std::shared_ptr<T> p = m_p.lock();
        if (!p)
            throw Base::CCriticalError(std::wstring(L"Bad sweak pointer"), 14, __FILE__);
        return p.get();
    }
    T* operator->() const { return Get(); }
    bool expired() const { return m_p.expired(); }

private:
    std::weak_ptr<T> m_p;
};

} // namespace QM
