#pragma once
// A plug-in: one library in the program's "Plugins" folder exporting one entry,
//   extern "C" QM::SDK::IPlugin* GetPluginComponent();
// (or "_GetPluginComponent"), that returns the plug-in's single object. The object is a
// static object of its library; the host never deletes it.
//
// Each plug-in is a component storage of its own for its sub-components, which other
// plug-ins find through it (derive the plug-in from CStorageImpl<IPlugin>).
//
// The host calls, in the order of the plug-ins sorted by name: SetApplication and
// InitPlugin on each plug-in, then OnPluginsInitialized on each once every plug-in has
// initialised, and OnShutdown on each at shut-down. A plug-in whose kept offer lets it wait is
// loaded at its first use instead: SetApplication, InitPluginOnFirstUse and
// OnPluginsInitialized then. User-interface thread only.

#include "Interface/SDK/Component.h"
#include "Interface/SDK/PluginOffer.h"

#include <string>

namespace Win
{
struct HICON__;
using HICON = HICON__*;
} // namespace Win

namespace QM::SDK
{

class IApplication;

class IPlugin : public IComponentsStorage1<IPlugin>
{
public:
    // The storage's four operations come first (IComponentsStorage1).

    // The name by which the plug-in is sorted and found, for example "Twig Plugin".
    virtual std::wstring GetPluginName() = 0;

    // What the plug-in offers before it is loaded (see PluginOffer.h), asked once it has
    // initialised; false: it describes nothing and is loaded at every start.
    virtual bool DescribeOffer(SPluginOffer&) { return false; }
    // A new command of the offer's entries by its name, owned by the caller (Release); null for
    // a name the plug-in has no command of.
    virtual ICommand* CreateOfferedCommand(const std::wstring&) { return nullptr; }
    // InitPlugin for a plug-in loaded on its first use, after the frame was filled: the host
    // has shown its entries, named its libraries and added its feed from its offer already.
    virtual void InitPluginOnFirstUse(IApplication* pApp) { InitPlugin(pApp); }

    // A reserved place keeps the order of the operations below; nothing calls it.
    virtual void Reserved8() {}

    // No operation; the host never calls it.
    virtual void Notify() {}

    virtual void Reserved10() {}
    virtual void Reserved11() {}
    virtual void Reserved12() {}
    virtual void Reserved13() {}

    virtual std::wstring GetComponentName() = 0;
    // Keeps the application and prepares the plug-in's resources (its images, for example).
    virtual void SetApplication(IApplication* pApp) = 0;
    // The main initialisation: commands, handlers and signal connections. The components
    // have initialised; the main-frame window does not exist yet.
    virtual void InitPlugin(IApplication* pApp) = 0;

    virtual void Reserved17() {}

    // The plug-in's icon; null when it has none.
    virtual Win::HICON GetIcon() = 0;
    // Second pass, after every plug-in has run InitPlugin: plug-ins look each other up here.
    virtual void OnPluginsInitialized(IApplication* pApp) = 0;
    virtual void OnShutdown() = 0;

protected:
    // Plug-in objects belong to their libraries, never to the host.
    virtual ~IPlugin() = default;
};

// The type of the entry every plug-in library exports with C linkage.
using PluginEntryFunc = IPlugin*();

} // namespace QM::SDK
