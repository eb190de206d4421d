#pragma once
// Drupal data drawn from the project's files (the menu-path index) is read, written and dropped
// together with the code model's project data: the loader manager listens to the code model's
// four project signals once and hands each to every loader in the order they were added.
//
// The signal that the project data was read comes on the code model's project-parse worker,
// as do its questions whether a file must be parsed again: a loader guards what it fills
// there. The project manager is the user-interface thread's alone, so a loader takes what it
// needs of the project (its element of the project file, the files changed outside the
// program) as the project opens, on that thread and before the code model starts its run, and
// reads only that on the worker. The loader list is fixed once the plug-in's start has sealed
// it, so the worker reads it without a lock; adding a loader after that raises CDrupalExeption.

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
namespace QM::Projectory
{
class IProjectory;
}

namespace Drupal
{

class IDrupalCSLoaderHandler
{
public:
    virtual ~IDrupalCSLoaderHandler() = default;
    // A project opened (on the user-interface thread, before the code model's run starts): the
    // loader takes from the project what it will read on the worker.
    virtual void OnProjectOpened(QM::Projectory::IProjectory* pProject) = 0;
    // The code model read its project data (on the project-parse worker): the loader reads its
    // own, from what it took as the project opened.
    virtual void OnProjectDataLoaded() = 0;
    // The project's members leave the code model (the project closes): the loader writes its
    // data back into the project file.
    virtual void OnProjectDataCleared(QM::Projectory::IProjectory* pProject) = 0;
    // The project closed while its parse still ran: the loader drops what it had not finished.
    virtual void OnProjectDataSaving() = 0;
    // Whether the file must be parsed again for this loader's sake (on the worker).
    virtual bool NeedsReparse(const std::wstring& sPath) = 0;
};

class IDrupalCSLoaderManager
{
public:
    virtual void AddLoader(std::shared_ptr<IDrupalCSLoaderHandler> pLoader) = 0;

protected:
    virtual ~IDrupalCSLoaderManager() = default;
};

class CDrupalCSLoaderManager final : public IDrupalCSLoaderManager
{
public:
    CDrupalCSLoaderManager() = default;
    ~CDrupalCSLoaderManager() override;
    CDrupalCSLoaderManager(const CDrupalCSLoaderManager&) = delete;
    CDrupalCSLoaderManager& operator=(const CDrupalCSLoaderManager&) = delete;

    // Keeps the application and connects to the code model of "IParserComponent" and to the
    // project's opening, ahead of the code model's own handler there (raises the storage's
    // "Can't find component" error when either is missing). The loaders added until Seal
    // are the ones the signals reach.
    void Init(QM::SDK::IApplication* pApp);
    // Appends the loader; CDrupalExeption once the list is sealed.
    void AddLoader(std::shared_ptr<IDrupalCSLoaderHandler> pLoader) override;
    // Fixes the list: from here on the signals' slots, on whatever thread, read it as it is.
    void Seal();
    // Ends the connections: a signal fired afterwards reaches no loader. A slot already running
    // on the worker finishes with the loaders it holds.
    void Disconnect();

    // What the signals do, in the loaders' order.
    void OnProjectOpened(QM::Projectory::IProjectory* pProject) const;
    void OnProjectDataLoaded() const;
    void OnProjectDataCleared() const;
    void OnProjectDataSaving() const;
    // True at the first loader that answers true; later ones are not asked.
    bool NeedsReparse(const std::wstring& sPath) const;

private:
    // What the slots read, shared with them so that a slot running on the worker keeps it.
    struct SState
    {
        QM::SDK::IApplication* pApp = nullptr;
        std::vector<std::shared_ptr<IDrupalCSLoaderHandler>> aLoaders;
        bool bSealed = false;

        QM::Projectory::IProjectory* Project() const;
        void Opened(QM::Projectory::IProjectory* pProject) const;
        void Loaded() const;
        void Cleared() const;
        void Saving() const;
        bool NeedsReparse(const std::wstring& sPath) const;
    };

    std::shared_ptr<SState> m_pState = std::make_shared<SState>();
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

} // namespace Drupal
