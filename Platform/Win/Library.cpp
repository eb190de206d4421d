#include "Win/Library.h"

#include "Win/CodePage.h"
#include "Win/File.h"

#include <dlfcn.h>

namespace Win
{

namespace
{

std::string LoaderError()
{
    const char* psz = ::dlerror();
    return psz ? std::string(psz) : std::string("unknown error");
}

} // namespace

CLibrary::~CLibrary()
{
    Release();
}

CLibrary::CLibrary(CLibrary&& other) noexcept
    : m_pHandle(other.m_pHandle), m_bDetached(other.m_bDetached), m_sPath(std::move(other.m_sPath)),
      m_sError(std::move(other.m_sError))
{
    other.m_pHandle = nullptr;
    other.m_bDetached = false;
}

CLibrary& CLibrary::operator=(CLibrary&& other) noexcept
{
    if (this != &other)
    {
        Release();
        m_pHandle = other.m_pHandle;
        m_bDetached = other.m_bDetached;
        m_sPath = std::move(other.m_sPath);
        m_sError = std::move(other.m_sError);
        other.m_pHandle = nullptr;
        other.m_bDetached = false;
    }
    return *this;
}

void CLibrary::Release() noexcept
{
    if (m_pHandle && !m_bDetached)
        ::dlclose(m_pHandle);
    m_pHandle = nullptr;
    m_bDetached = false;
}

bool CLibrary::Open(const std::wstring& sPath)
{
    if (IsOpen() && !Close())
        return false;
    m_sPath = sPath;
    m_sError.clear();
    // The OS path has to start at the root; a backslash never makes a path absolute here.
    if (sPath.empty() || sPath.front() != L'/')
    {
        m_sError =
            "Cannot load the library " + QuotePath(sPath) +
            ": the path is not absolute (libraries are loaded by absolute path only, never searched for)";
        return false;
    }
    std::string os;
    try
    {
        os = ToOsPath(sPath);
    }
    catch (const CFileError& e)
    {
        m_sError = e.what();
        return false;
    }
    ::dlerror(); // clear an earlier, unrelated failure
    m_pHandle = ::dlopen(os.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_pHandle)
    {
        m_sError = "Cannot load the library " + QuotePath(sPath) + ": " + LoaderError();
        return false;
    }
    return true;
}

bool CLibrary::OpenSystem(const std::string& sFileName)
{
    if (IsOpen() && !Close())
        return false;
    m_sPath = FromUtf8(sFileName);
    m_sError.clear();
    if (sFileName.empty() || sFileName.find('/') != std::string::npos)
    {
        m_sError = "Cannot load the system library '" + sFileName +
                   "': a system library is named by its file name alone";
        return false;
    }
    ::dlerror(); // clear an earlier, unrelated failure
    m_pHandle = ::dlopen(sFileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_pHandle)
    {
        m_sError = "Cannot load the system library '" + sFileName + "': " + LoaderError();
        return false;
    }
    return true;
}

void* CLibrary::GetSymbol(const char* pszName)
{
    m_sError.clear();
    const std::string name = pszName ? pszName : "";
    if (!m_pHandle)
    {
        m_sError = "Cannot find the symbol '" + name + "': no library is open";
        return nullptr;
    }
    ::dlerror();
    void* p = ::dlsym(m_pHandle, name.c_str());
    if (!p)
    {
        // A symbol whose value is null exists but is of no use to a caller
        // that wants code or data; it is reported like a missing one.
        const char* psz = ::dlerror();
        m_sError = "Cannot find the symbol '" + name + "' in " + QuotePath(m_sPath) + ": " +
                   (psz ? std::string(psz) : std::string("its address is null"));
    }
    return p;
}

bool CLibrary::Close()
{
    m_sError.clear();
    if (!m_pHandle)
        return true;
    void* p = m_pHandle;
    const bool bDetached = m_bDetached;
    m_pHandle = nullptr;
    m_bDetached = false;
    if (bDetached)
        return true;
    ::dlerror();
    if (::dlclose(p) != 0)
    {
        m_sError = "Cannot unload the library " + QuotePath(m_sPath) + ": " + LoaderError();
        return false;
    }
    return true;
}

std::wstring PathBesideLayer(const std::wstring& sName)
{
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&PathBesideLayer), &info) || !info.dli_fname)
        return {};
    const std::string sSelf = info.dli_fname;
    const std::size_t nSep = sSelf.rfind('/');
    return FromOsPath(nSep == std::string::npos ? std::string(".") : sSelf.substr(0, nSep)) + L"/" + sName;
}

void* LoadLayerModuleEntry(const std::wstring& sName, const char* pszEntry, const std::string& sWhat,
                           std::string& sError)
{
    const std::wstring sPath = PathBesideLayer(sName);
    if (sPath.empty())
    {
        sError = sWhat + ": cannot find the layer's own library";
        return nullptr;
    }
    CLibrary library;
    if (!library.Open(sPath))
    {
        sError = sWhat + ": cannot load it: " + library.GetError();
        return nullptr;
    }
    void* pEntry = library.GetSymbol(pszEntry);
    if (!pEntry)
        sError = sWhat + ": its module has no entry: " + library.GetError();
    // Whatever it made may live on (types registered with GLib, the engine's threads).
    library.Detach();
    return pEntry;
}

} // namespace Win
