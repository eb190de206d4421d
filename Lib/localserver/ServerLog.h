#pragma once
// What PHP's built-in server ("php -S") writes on its standard error, turned into the lines a
// user wants to see of it: PHP's own messages (errors, warnings, notices and deprecations, with
// their file and line) and the lines that go on from them (a stack trace). The server's lines
// about its start, its connections and its requests are left out, and the time stamp in front
// of a line is taken off.

#include <string>
#include <string_view>
#include <vector>

namespace QM::Base
{

class CServerLogReader
{
public:
    struct SLine
    {
        std::wstring sText;
        // A fatal or parse error: the page stopped there.
        bool bError = false;
    };

    // Takes the next bytes of the stream; the complete lines worth showing, in order. A line
    // without its end waits for the next bytes.
    std::vector<SLine> Add(std::string_view bytes);

private:
    void AddLine(std::string_view line, std::vector<SLine>& aOut);

    std::string m_sPending;
    // The last stamped line was one of PHP's messages: the unstamped lines after it are its own.
    bool m_bInMessage = false;
    bool m_bError = false;
};

} // namespace QM::Base
