#pragma once
// The benches that write or read dumps check a table against its source with the server's own
// CHECKSUM TABLE.

#include "Lib/testing/MariaDbServer.h"

#include <string>

namespace QM::Bench
{

// The checksum of `sDatabase`.t as the server gives it.
inline std::string TableChecksum(const QM::Testing::CMariaDbServer& server, const std::string& sDatabase)
{
    const std::string s = server.Sql("CHECKSUM TABLE `" + sDatabase + "`.t;");
    const std::size_t n = s.find('\t');
    std::string sSum = n == std::string::npos ? s : s.substr(n + 1);
    while (!sSum.empty() && sSum.back() == '\n')
        sSum.pop_back();
    return sSum;
}

} // namespace QM::Bench
