#pragma once
// A cast across an object's bases (a component to the parser it is, a consumer to the resting
// consumer it also is) made once for each type of object and place of the base it starts from,
// on each thread: the library's cast walks the type's bases, several hundred instructions, and a
// project's run asks it of objects of the same few types for each of thousands of files. Within
// one type of object a base always stands at the same place.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

namespace QM::PluginKit
{

// dynamic_cast<To*>(p) (null for null).
template <class To, class From> To* CrossCast(From* p)
{
    struct SPlace
    {
        const std::type_info* pType;
        std::ptrdiff_t nFrom;
        // From the whole object to its To base; kNone: it has none.
        std::ptrdiff_t nTo;
    };
    static constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
    // (A program has a few dozen types of such objects.)
    static constexpr std::size_t kMostPlaces = 64;
    thread_local std::vector<SPlace> t_aPlaces;
    if (!p)
        return nullptr;
    char* const pWhole = static_cast<char*>(dynamic_cast<void*>(p));
    const std::ptrdiff_t nFrom = reinterpret_cast<char*>(p) - pWhole;
    const std::type_info& type = typeid(*p);
    for (const SPlace& place : t_aPlaces)
        // (The same type's record first by its address: the names are compared only otherwise.)
        if (place.nFrom == nFrom && (place.pType == &type || *place.pType == type))
            return place.nTo == kNone ? nullptr : reinterpret_cast<To*>(pWhole + place.nTo);
    To* const pTo = dynamic_cast<To*>(p);
    if (t_aPlaces.size() < kMostPlaces)
        t_aPlaces.push_back(SPlace{&type, nFrom, pTo ? reinterpret_cast<char*>(pTo) - pWhole : kNone});
    return pTo;
}

// std::dynamic_pointer_cast<To>(p), through the cast above.
template <class To, class From> std::shared_ptr<To> CrossCast(const std::shared_ptr<From>& p)
{
    To* const pTo = CrossCast<To>(p.get());
    return pTo ? std::shared_ptr<To>(p, pTo) : std::shared_ptr<To>();
}

} // namespace QM::PluginKit
