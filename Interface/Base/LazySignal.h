#pragma once
// A signal that is made the first time a slot connects to it. Objects kept by the hundred
// (every preference variable has two signals) mostly never get a slot, and making a
// boost::signals2::signal allocates its slot list and a mutex. The calls are the signal's own:
// connect (every overload), firing with operator(), num_slots, empty, disconnect_all_slots.
// Firing a signal nothing ever connected to does nothing. It may be made on any thread, while
// another fires it or connects too (the first one made is kept), as a boost signal may be used.

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace QM::Base
{

template <typename Signature>
class CLazySignal;

template <typename... Args>
class CLazySignal<void(Args...)>
{
public:
    using signal_type = boost::signals2::signal<void(Args...)>;

    CLazySignal() = default;
    CLazySignal(const CLazySignal&) = delete;
    CLazySignal& operator=(const CLazySignal&) = delete;
    ~CLazySignal() { delete m_pSignal.load(std::memory_order_acquire); }

    template <typename... T>
    boost::signals2::connection connect(T&&... args)
    {
        return Get().connect(std::forward<T>(args)...);
    }

    void operator()(Args... args)
    {
        if (signal_type* pSignal = Made())
            (*pSignal)(std::forward<Args>(args)...);
    }

    std::size_t num_slots() const
    {
        const signal_type* pSignal = Made();
        return pSignal ? pSignal->num_slots() : 0;
    }
    bool empty() const
    {
        const signal_type* pSignal = Made();
        return !pSignal || pSignal->empty();
    }
    void disconnect_all_slots()
    {
        if (signal_type* pSignal = Made())
            pSignal->disconnect_all_slots();
    }

private:
    signal_type* Made() const { return m_pSignal.load(std::memory_order_acquire); }
    signal_type& Get()
    {
        if (signal_type* pSignal = Made())
            return *pSignal;
        auto pNew = std::make_unique<signal_type>();
        signal_type* pExpected = nullptr;
        if (m_pSignal.compare_exchange_strong(pExpected, pNew.get(), std::memory_order_acq_rel))
            return *pNew.release();
        // Another thread made it first.
        return *pExpected;
    }

    std::atomic<signal_type*> m_pSignal{nullptr};
};

} // namespace QM::Base
