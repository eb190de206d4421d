#pragma once
// Components and the named storages that hold them. The application, every
// document, every parser document and every plug-in is such a storage.

#include "Interface/Base/Exception.h"
#include "Lib/sweak_ptr.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{

// A component of an owner of interface I.
template <class I> class IComponent1
{
public:
    // Called once by the owner after it has stored all its components.
    virtual void InitComponent(I* pOwner) = 0;
    // The fixed name under which the component is found.
    virtual std::wstring GetComponentName() = 0;
    virtual ~IComponent1() = default;
};

template <class I> class IComponentsStorage1
{
public:
    using ComponentPtr = std::shared_ptr<IComponent1<I>>;

    // Appends, even when an equal pointer or name is stored already.
    virtual void AddComponent(ComponentPtr pComponent) = 0;
    // Removes the first component of exactly that name; nothing when there is none.
    virtual void RemoveComponent(const std::wstring& sName) = 0;
    // The first component of exactly that name; CCriticalError "Can't find component <name>" otherwise.
    virtual ComponentPtr GetComponent(const std::wstring& sName) = 0;
    // Every component of that name in insertion order.
    virtual std::vector<ComponentPtr> GetComponents(const std::wstring& sName) = 0;

protected:
    ~IComponentsStorage1() = default;
};

// The one storage implementation, a base of every owner that implements I.
template <class I> class CStorageImpl : public I
{
public:
    using ComponentPtr = typename IComponentsStorage1<I>::ComponentPtr;

    void AddComponent(ComponentPtr pComponent) override { m_aComponents.push_back(std::move(pComponent)); }

    void RemoveComponent(const std::wstring& sName) override
    {
        for (auto it = m_aComponents.begin(); it != m_aComponents.end(); ++it)
            if (*it && (*it)->GetComponentName() == sName)
            {
                m_aComponents.erase(it);
                return;
            }
    }

    ComponentPtr GetComponent(const std::wstring& sName) override
    {
        for (const auto& p : m_aComponents)
            if (p && p->GetComponentName() == sName)
                return p;
        throw Base::CCriticalError(L"Can't find component " + sName, __LINE__, __FILE__);
    }

    std::vector<ComponentPtr> GetComponents(const std::wstring& sName) override
    {
        std::vector<ComponentPtr> found;
        for (const auto& p : m_aComponents)
            if (p && p->GetComponentName() == sName)
                found.push_back(p);
        return found;
    }

    std::size_t GetComponentCount() const { return m_aComponents.size(); }

protected:
    // Releases the components from the front, in the order they were added.
    void ReleaseComponents()
    {
        while (!m_aComponents.empty())
            m_aComponents.pop_front();
    }

    std::list<ComponentPtr> m_aComponents;
};

// Finds a component by name and gives it as the wanted interface, without owning it.
template <class Wanted, class I>
sweak_ptr<Wanted> GetComponentAs(IComponentsStorage1<I>* pStorage, const std::wstring& sName)
{
    return sweak_ptr<Wanted>(
        std::weak_ptr<Wanted>(std::dynamic_pointer_cast<Wanted>(pStorage->GetComponent(sName))));
}

} // namespace QM::SDK
