#pragma once
// The root of the system's interfaces and its validity word: 10 while the
// object lives, 100 once its destructor has run.

#include "Win/Liveness.h"

namespace QM::Base
{

constexpr int kValidAlive = 10;
constexpr int kValidDestroyed = 100;

struct IBase
{
    IBase() { Win::MarkAlive(this); }
    IBase(const IBase&) : IBase() {}
    IBase& operator=(const IBase&) { return *this; }
    virtual ~IBase()
    {
        m_nValid = kValidDestroyed;
        Win::MarkDead(this);
    }

    // Implementations delete the object.
    virtual void Release() = 0;

    int m_nValid = kValidAlive;
};

// True when the object is alive. The live-object table is asked first, so a pointer to an
// object that is gone is never read; a null pointer is simply not alive.
inline bool IsAlive(const IBase* p)
{
    return p && Win::IsMarkedAlive(p) && p->m_nValid == kValidAlive;
}

// Value records that carry the word as their first member are tested while they are in scope.
template <class T> bool IsAliveValue(const T* p)
{
    return p && *reinterpret_cast<const int*>(p) == kValidAlive;
}

// Releases an owned object only when it is still alive, so nothing is released twice.
inline void SafeRelease(IBase* p)
{
    if (IsAlive(p))
        p->Release();
}

} // namespace QM::Base
