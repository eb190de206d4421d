#pragma once
// The application's stop/close manager: the activities that should end before
// the program exits, asked in registration order.

#include "Interface/SDK/IStopCloseManager.h"

#include <vector>

namespace QM::SDK
{

class CStopCloseManager : public IStopCloseManager
{
public:
    CStopCloseManager() = default;
    ~CStopCloseManager() override = default;
    CStopCloseManager(const CStopCloseManager&) = delete;
    CStopCloseManager& operator=(const CStopCloseManager&) = delete;

    // A null item is refused with CCriticalError: it could never answer and would break every
    // later CanClose and the dialog.
    void Register(IStopCloseItem* item) override;
    bool CanClose() override;
    bool ShowDialog() override;

    const std::vector<IStopCloseItem*>& GetItems() const { return m_aItems; }

private:
    std::vector<IStopCloseItem*> m_aItems;
};

} // namespace QM::SDK
