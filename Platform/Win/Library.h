#pragma once
// Dynamic libraries: component libraries and plug-ins are shared objects
// loaded by absolute path. A bare or relative name is refused rather than
// searched for, so that a library planted in the current folder or on
// LD_LIBRARY_PATH can never stand in for ours.

#include <string>

namespace Win
{

// One loaded library. Move-only. The destructor unloads the library unless
// Detach() was called: a library whose code a live thread or a connected
// signal may still run must stay loaded for the rest of the process.
class CLibrary
{
public:
    CLibrary() = default;
    ~CLibrary();

    CLibrary(CLibrary&& other) noexcept;
    CLibrary& operator=(CLibrary&& other) noexcept;
    CLibrary(const CLibrary&) = delete;
    CLibrary& operator=(const CLibrary&) = delete;

    // Loads the library at the absolute path, resolving all its symbols at
    // once (a missing one fails here, not at the first call) and keeping them
    // out of the global namespace. A library this object had open is closed
    // first. Returns false with GetError() telling why.
    bool Open(const std::wstring& sPath);
    // Loads a library of the system by its file name alone ("libxml2.so.2"), found as the loader
    // finds the libraries a program is linked with (its cache and the system's folders), for
    // one that the program opens only when it first needs it. A name with a folder in it is
    // refused: our own libraries and plug-ins are opened by absolute path (Open).
    bool OpenSystem(const std::string& sFileName);

    // The address of the exported symbol, or nullptr with GetError() set.
    void* GetSymbol(const char* pszName);
    // The exported function of type TFunc (a function type: int(int)).
    template <class TFunc> TFunc* GetFunction(const char* pszName)
    {
        return reinterpret_cast<TFunc*>(GetSymbol(pszName));
    }

    // Unloads the library (only forgets it after Detach()). Returns false
    // with GetError() set when the loader reports a failure.
    bool Close();

    // Keeps the open library loaded for the rest of the process: the object
    // still serves GetSymbol, but Close() and the destructor only forget it.
    void Detach() noexcept { m_bDetached = m_pHandle != nullptr; }

    bool IsOpen() const noexcept { return m_pHandle != nullptr; }
    bool IsDetached() const noexcept { return m_bDetached; }
    // The text of the last failure (UTF-8), empty after a success.
    const std::string& GetError() const noexcept { return m_sError; }
    const std::wstring& GetPath() const noexcept { return m_sPath; }

private:
    void Release() noexcept;

    void* m_pHandle = nullptr;
    bool m_bDetached = false;
    std::wstring m_sPath;
    std::string m_sError;
};

// The layer's helper modules lie beside the layer's own library: the path of sName there;
// empty when the layer cannot find itself.
std::wstring PathBesideLayer(const std::wstring& sName);

// Loads the layer's helper module sName (beside the layer) for the rest of the process and
// returns its entry pszEntry. Null when it cannot, with the reason in sError, which starts with
// sWhat ("web engine: cannot load it: ..."). The layer loads such a module at its first use, so
// that a start that never needs it does not load it and its libraries.
void* LoadLayerModuleEntry(const std::wstring& sName, const char* pszEntry, const std::string& sWhat,
                           std::string& sError);

} // namespace Win
