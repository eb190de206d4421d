#pragma once
// The project tree bar as other components see it. Its operations come with the tree bar.

namespace QM::Projectory
{

class IProjectBrowserCtrl
{
protected:
    ~IProjectBrowserCtrl() = default;
};

} // namespace QM::Projectory
