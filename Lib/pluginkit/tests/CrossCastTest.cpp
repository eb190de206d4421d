// A cast across an object's bases told once for each type and place: every cast gives what the
// library's own cast gives, whichever types and bases were cast before it, on every thread.

#include "Lib/pluginkit/CrossCast.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{

using QM::PluginKit::CrossCast;

// Bases as a consumer's and a component's are: each with something of its own, so that each
// stands at a place of its own in the objects that have it.
struct SComponent
{
    virtual ~SComponent() = default;
    int nComponent = 1;
};
struct SHandler
{
    virtual ~SHandler() = default;
    long nHandler = 2;
};
struct SResting
{
    virtual ~SResting() = default;
    char aResting[24] = {};
};
// Two types with the resting base at different places, one without it, one with the handler base
// twice over two paths (each its own place) and one with a shared base.
struct SOne : SHandler, SComponent, SResting
{
};
struct STwo : SComponent, SResting, SHandler
{
    double d = 0;
};
struct SNone : SComponent, SHandler
{
};
struct SLeft : SHandler
{
};
struct SRight : SHandler
{
};
struct STwice : SLeft, SResting, SRight
{
};
struct SVirtualA : virtual SComponent, SHandler
{
};
struct SVirtualB : virtual SComponent, SResting
{
};
struct SDiamond : SVirtualA, SVirtualB
{
};

// The handler bases of an object, and its component base where it has one.
struct SObject
{
    std::shared_ptr<void> pOwner;
    std::vector<SHandler*> aHandlers;
    SComponent* pComponent = nullptr;
};

template <class T> SObject Made()
{
    auto p = std::make_shared<T>();
    SObject object{p, {}, nullptr};
    if constexpr (std::is_same_v<T, STwice>)
        object.aHandlers = {static_cast<SLeft*>(p.get()), static_cast<SRight*>(p.get())};
    else
        object.aHandlers = {p.get()};
    if constexpr (std::is_base_of_v<SComponent, T>)
        object.pComponent = p.get();
    return object;
}

// Seeded runs of casts from the handler and component bases of objects of every type above, many
// of each made and freed in turn, on two threads at once: each cast to the resting base, to the
// component and to the handler gives what dynamic_cast gives.
TEST(CrossCast, EveryCastGivesWhatTheLibrarysCastGives)
{
    const auto Run = [](unsigned nSeed)
    {
        std::mt19937 random(nSeed);
        int nWrong = 0;
        std::vector<SObject> aLive;
        for (int nStep = 0; nStep < 3000; ++nStep)
        {
            switch (random() % 6)
            {
            case 0:
                aLive.push_back(Made<SOne>());
                break;
            case 1:
                aLive.push_back(Made<STwo>());
                break;
            case 2:
                aLive.push_back(Made<SNone>());
                break;
            case 3:
                aLive.push_back(Made<STwice>());
                break;
            case 4:
                aLive.push_back(Made<SDiamond>());
                break;
            default:
                if (!aLive.empty())
                    aLive.erase(aLive.begin() + static_cast<std::ptrdiff_t>(random() % aLive.size()));
                break;
            }
            if (aLive.empty())
                continue;
            const SObject& object = aLive[random() % aLive.size()];
            for (SHandler* pHandler : object.aHandlers)
            {
                nWrong += CrossCast<SResting>(pHandler) != dynamic_cast<SResting*>(pHandler);
                nWrong += CrossCast<SComponent>(pHandler) != dynamic_cast<SComponent*>(pHandler);
            }
            if (object.pComponent)
            {
                nWrong += CrossCast<SResting>(object.pComponent) != dynamic_cast<SResting*>(object.pComponent);
                nWrong += CrossCast<SHandler>(object.pComponent) != dynamic_cast<SHandler*>(object.pComponent);
            }
        }
        return nWrong;
    };
    int nOther = -1;
    std::thread other([&] { nOther = Run(2); });
    EXPECT_EQ(Run(1), 0);
    other.join();
    EXPECT_EQ(nOther, 0);
    // (A null pointer casts to null; the shared form shares the object's count.)
    EXPECT_EQ(CrossCast<SResting>(static_cast<SHandler*>(nullptr)), nullptr);
    const std::shared_ptr<SComponent> pComponent = std::make_shared<SOne>();
    const std::shared_ptr<SResting> pResting = CrossCast<SResting>(pComponent);
    EXPECT_EQ(pResting.get(), dynamic_cast<SResting*>(pComponent.get()));
    EXPECT_EQ(pComponent.use_count(), 2);
    EXPECT_EQ(CrossCast<SResting>(std::shared_ptr<SComponent>(std::make_shared<SNone>())), nullptr);
}

} // namespace
