#pragma once
// Running a framework's installer through the site's local web server: a PHP script is written
// into the site root under a name nobody can guess ("qmtempinst-" and 24 random letters ".php"),
// holding none of the wizard's values (no password, no name) but only the fixed code of the
// installer, the SHA-256 of a one-time key and a check that the client is this machine
// (127.0.0.1 or ::1). The values travel as JSON in the body of one POST to it, with the key in the
// "X-Qm-Key" header; the script removes itself once the key matched and ends by printing the
// expected text and, on the next line, the nonce the request carried, so that an answer from
// something else (another server, a cached page, a script cut short) is never taken for success.
// The script file is removed on every way out, also after a stop and a time-out. Made on a
// worker: it blocks until the answer is read.

#include "Win/Thread.h"

#include <string>

namespace QM::PluginKit
{

struct SInstallerRun
{
    // The site root, a native path ending with "/".
    std::wstring sSiteFolder;
    // The site's address (http or https, host, port, path); the script's name goes after its path.
    std::wstring sSiteAddress;
    // The installer's PHP code (no "<?php"): it reads its values from the array $qm (the JSON
    // object sent, decoded) and ends by calling qm_done(), which prints the success text and the
    // nonce.
    std::string sCode;
    // The values, a JSON object (UTF-8); "nonce" is added by the run.
    std::string sValuesJson;
    // The success text the script prints before the nonce.
    std::string sSuccess = "all ok";
    // Time-outs: to connect, without a byte, and for the whole run.
    unsigned nConnectTimeoutMs = 10000;
    unsigned nStallTimeoutMs = 120000;
    unsigned nTotalTimeoutMs = 15 * 60 * 1000;
    const Win::CStopFlag* pStop = nullptr;
};

struct SInstallerAnswer
{
    enum class EOutcome
    {
        Success,  // status 200 and exactly the success text, a line feed and the nonce
        Answered, // the server answered something else (the body is in sBody)
        NoAnswer, // no connection, a time-out, or an empty answer
        Stopped,  // the stop flag was set
        Refused,  // the script could not be written, or the address is not one to use
    };
    EOutcome eOutcome = EOutcome::NoAnswer;
    int nStatus = 0;
    std::string sBody;
    // What went wrong, for the log and the Output bar.
    std::wstring sMessage;
};

class CInstallerRunner
{
public:
    SInstallerAnswer Run(const SInstallerRun& run) const;

    // The script's address: the site address parsed (http or https only), "/" put after a path
    // that does not end with one, then the script's name. Empty with the reason for another
    // address.
    static std::wstring ScriptAddress(const std::wstring& sSiteAddress, const std::wstring& sScriptName,
                                      std::wstring* pWhy = nullptr);
    // The text a JSON string literal of the value needs (quotes included), for the values' object.
    static std::string JsonString(std::wstring_view sValue);
};

} // namespace QM::PluginKit
