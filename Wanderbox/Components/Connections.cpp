#include "Wanderbox/Components/Connections.h"

#include "Interface/SDK/IQMRegistryManager.h"

#include <cwctype>

namespace QM::Wanderbox
{

namespace
{

std::wstring SubKey(std::size_t nIndex)
{
    return std::wstring(CConnectionStore::kKey) + L"\\" + std::to_wstring(nIndex + 1);
}

int ToInt(const std::wstring& s)
{
    try
    {
        return std::stoi(s);
    }
    catch (const std::exception&)
    {
        return 0;
    }
}

bool IsBlank(const std::wstring& s)
{
    for (wchar_t c : s)
        if (!std::iswspace(c))
            return false;
    return true;
}

} // namespace

std::wstring ProtocolName(EProtocol eProtocol)
{
    switch (eProtocol)
    {
    case EProtocol::Ftps:
        return L"FTPS";
    case EProtocol::Sftp:
        return L"SFTP";
    case EProtocol::Ftp:
        break;
    }
    return L"FTP";
}

EProtocol ProtocolFromName(const std::wstring& sName)
{
    if (sName == L"FTPS")
        return EProtocol::Ftps;
    if (sName == L"SFTP")
        return EProtocol::Sftp;
    return EProtocol::Ftp;
}

int DefaultPort(EProtocol eProtocol)
{
    return eProtocol == EProtocol::Sftp ? 22 : 21;
}

std::wstring SConnection::Address() const
{
    std::wstring sHostPart = sHost.find(L':') != std::wstring::npos ? L"[" + sHost + L"]" : sHost;
    return (eProtocol == EProtocol::Sftp ? L"sftp://" : eProtocol == EProtocol::Ftps ? L"ftps://" : L"ftp://") +
           sHostPart + L":" + std::to_wstring(Port());
}

std::wstring SConnection::Unusable() const
{
    if (IsBlank(sHost))
        return L"no host is given";
    if (sHost.find_first_of(L"/@ \t\r\n") != std::wstring::npos)
        return L"the host \"" + sHost + L"\" is no host name";
    if (nPort < 0 || nPort > 65535)
        return L"the port " + std::to_wstring(nPort) + L" is out of range";
    return {};
}

std::wstring RefusedConnectionName(const std::vector<SConnection>& aList, const std::wstring& sName, int nSelf)
{
    if (IsBlank(sName))
        return L"A connection needs a name.";
    if (sName == kCreateNewName)
        return L"\"" + sName + L"\" cannot be the name of a connection.";
    for (std::size_t i = 0; i < aList.size(); ++i)
        if (int(i) != nSelf && aList[i].sName == sName)
            return L"There is a connection named \"" + sName + L"\" already.";
    return {};
}

std::vector<SConnection> CConnectionStore::Load() const
{
    std::vector<SConnection> aList;
    if (!m_pStore)
        return aList;
    for (std::size_t i = 0;; ++i)
    {
        const std::wstring sKey = SubKey(i);
        if (!m_pStore->KeyExists(sKey))
            break;
        SConnection c;
        c.sName = m_pStore->ReadString(sKey, L"Name");
        c.eProtocol = ProtocolFromName(m_pStore->ReadString(sKey, L"Protocol"));
        c.sHost = m_pStore->ReadString(sKey, L"Host");
        c.nPort = ToInt(m_pStore->ReadString(sKey, L"Port"));
        c.sUser = m_pStore->ReadString(sKey, L"User");
        // Stores of before the choice have no value: their passwords are stored.
        c.bStorePassword = m_pStore->ReadString(sKey, L"StorePassword") != L"0";
        if (c.bStorePassword)
            c.sPassword = m_pStore->ReadScrambledString(sKey, L"Password");
        c.sKeyFile = m_pStore->ReadString(sKey, L"KeyFile");
        c.sBaseFolder = m_pStore->ReadString(sKey, L"BaseFolder");
        c.bActiveMode = m_pStore->ReadString(sKey, L"ActiveMode") == L"1";
        // A name a hand-edited store may hold that no connection can have is dropped.
        if (!RefusedConnectionName(aList, c.sName).empty())
            continue;
        aList.push_back(std::move(c));
    }
    return aList;
}

bool CConnectionStore::Save(const std::vector<SConnection>& aList) const
{
    if (!m_pStore)
        return false;
    bool bOk = true;
    m_pStore->WriteInOneGo(
        [&]
        {
            // Deleting the key takes the stored passwords with it.
            bOk = m_pStore->DeleteKey(kKey) == 0;
            for (std::size_t i = 0; i < aList.size(); ++i)
            {
                const SConnection& c = aList[i];
                const std::wstring sKey = SubKey(i);
                bOk &= m_pStore->WriteString(sKey, L"Name", c.sName) == 0;
                bOk &= m_pStore->WriteString(sKey, L"Protocol", ProtocolName(c.eProtocol)) == 0;
                bOk &= m_pStore->WriteString(sKey, L"Host", c.sHost) == 0;
                bOk &= m_pStore->WriteString(sKey, L"Port", c.nPort > 0 ? std::to_wstring(c.nPort) : L"") == 0;
                bOk &= m_pStore->WriteString(sKey, L"User", c.sUser) == 0;
                if (!c.sPassword.empty() && c.bStorePassword)
                    bOk &= m_pStore->WriteScrambledString(sKey, L"Password", c.sPassword) == 0;
                if (!c.bStorePassword)
                    bOk &= m_pStore->WriteString(sKey, L"StorePassword", L"0") == 0;
                bOk &= m_pStore->WriteString(sKey, L"KeyFile", c.sKeyFile) == 0;
                bOk &= m_pStore->WriteString(sKey, L"BaseFolder", c.sBaseFolder) == 0;
                bOk &= m_pStore->WriteString(sKey, L"ActiveMode", c.bActiveMode ? L"1" : L"0") == 0;
            }
        });
    return bOk;
}

} // namespace QM::Wanderbox
