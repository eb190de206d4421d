#pragma once
// A signal that is made the first time a slot connects to it. Objects kept by the hundred
// (every preference variable has two signals) mostly never get a slot, and making a
// boost::signals2::signal allocates its slot list and a mutex. The calls are the signal's own:
// connect (every overload), firing with operator(), num_slots, empty, disconnect_all_slots.
// Firing a signal nothing ever connected to does nothing. Making it is not guarded: connect on
// the thread the owner lives on, as its signals are used anyway.

#include <boost/signals2/signal.hpp>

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

    template <typename... T>
    boost::signals2::connection connect(T&&... args)
    {
        return Get().connect(std::forward<T>(args)...);
    }

    void operator()(Args... args)
    {
        if (m_pSignal)
            (*m_pSignal)(std::forward<Args>(args)...);
    }

    std::size_t num_slots() const { return m_pSignal ? m_pSignal->num_slots() : 0; }
    bool empty() const { return !m_pSignal || m_pSignal->empty(); }
    void disconnect_all_slots()
    {
        if (m_pSignal)
            m_pSignal->disconnect_all_slots();
    }

private:
    signal_type& Get()
    {
        if (!m_pSignal)
            m_pSignal = std::make_unique<signal_type>();
        return *m_pSignal;
    }

    std::unique_ptr<signal_type> m_pSignal;
};

} // namespace QM::Base
