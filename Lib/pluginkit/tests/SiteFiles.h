#pragma once
// For the tests of site creation: files written and read whole, hashes, a folder zipped, the
// message of a raised error and the JSON PHP writes of a list of texts.

#include "Interface/Base/Exception.h"
#include "Lib/dbgchannel/Hmac.h"
#include "Lib/testing/RunTool.h"
#include "Win/CodePage.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace PluginKitTests
{

inline std::string Read(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void Put(const std::string& sPath, const std::string& sText)
{
    std::filesystem::create_directories(std::filesystem::path(sPath).parent_path());
    std::ofstream(sPath, std::ios::binary) << sText;
}

inline std::string HashOf(const std::string& bytes)
{
    return QM::DbgChannel::ToHex(QM::DbgChannel::Sha256(bytes));
}

// The zip archive of a folder's content, made by Python's zipfile.
inline std::string ZipOf(const std::string& sWork, const std::string& sRoot)
{
    const std::string sZip = sRoot + ".zip";
    QM::Testing::RunTool({L"python3", L"-c",
                          L"import shutil,sys; shutil.make_archive(sys.argv[1][:-4], 'zip', sys.argv[2])",
                          Win::FromUtf8(sZip), Win::FromUtf8(sRoot)},
                         Win::FromUtf8(sWork));
    return Read(sZip);
}

// The message of the Quillmere error fn raises; "(no error)" when it returns.
inline std::wstring Failure(const std::function<void()>& fn)
{
    try
    {
        fn();
    }
    catch (const QM::Base::CException& e)
    {
        return e.GetMessage();
    }
    return L"(no error)";
}

// A JSON array of the texts, as PHP's json_encode with unescaped slashes writes it (ASCII).
inline std::string Json(const std::vector<std::string>& a)
{
    std::string s = "[";
    for (const std::string& v : a)
    {
        s += s.size() > 1 ? ",\"" : "\"";
        for (char c : v)
            s += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        s += "\"";
    }
    return s + "]";
}

} // namespace PluginKitTests
