#pragma once
// For the tests of site creation: a signing key made for one test, listed in the trusted-keys
// file of the test's program folder, and the download index signed with it as a fixture server
// serves it (the index and its detached signature beside it).

#include "Lib/dbgchannel/Hmac.h"
#include "Lib/pluginkit/tests/SiteFiles.h"
#include "Lib/testing/FixtureHttpServer.h"

#include <sodium.h>

#include <string>

namespace PluginKitTests
{

class CIndexKey
{
public:
    CIndexKey()
    {
        m_bReady = sodium_init() >= 0 && crypto_sign_keypair(m_public, m_secret) == 0;
    }
    ~CIndexKey() { sodium_memzero(m_secret, sizeof m_secret); }
    CIndexKey(const CIndexKey&) = delete;
    CIndexKey& operator=(const CIndexKey&) = delete;

    bool IsReady() const { return m_bReady; }
    // The program folder's Plugins/trusted-keys lists the key.
    void TrustIn(const std::string& sProgramFolder) const
    {
        Put(sProgramFolder + "/Plugins/trusted-keys",
            "# the fixture index's key\n" +
                QM::DbgChannel::ToHex(std::string(reinterpret_cast<const char*>(m_public), sizeof m_public)) + "\n");
    }
    // The index at sPath, its signature at sPath + ".sig".
    void Serve(QM::Testing::CFixtureHttpServer& server, const std::string& sPath, const std::string& sIndex) const
    {
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(sIndex.data()), sIndex.size(),
                             m_secret);
        server.ServeFile(sPath, sIndex);
        server.ServeFile(sPath + ".sig", std::string(reinterpret_cast<char*>(sig), sizeof sig));
    }

private:
    unsigned char m_public[crypto_sign_PUBLICKEYBYTES]{};
    unsigned char m_secret[crypto_sign_SECRETKEYBYTES]{};
    bool m_bReady = false;
};

} // namespace PluginKitTests
