#pragma once
// Stop reports written as the engine writes them (names and values in Base64, the variables
// block in a CDATA section of each function element), for the tests of their readers.

#include "Lib/helpers/Base64.h"

#include <string>
#include <utility>
#include <vector>

namespace StepperTest
{

// One variable record with its members; bytes are sent as they stand.
struct SVar
{
    SVar(std::string name, std::string type, std::string value, std::string id = {}, std::vector<SVar> members = {},
         bool truncated = false)
        : sName(std::move(name)), sType(std::move(type)), sValue(std::move(value)), sId(std::move(id)),
          aMembers(std::move(members)), bTruncated(truncated)
    {
    }

    std::string sName;
    std::string sType;
    std::string sValue;
    std::string sId; // no attribute when empty
    std::vector<SVar> aMembers;
    bool bTruncated = false;
};

inline void AppendVar(std::string& s, const SVar& v)
{
    s += "\n<variable name =\"" + QM::Base64::Encode(v.sName) + "\" type = \"" + v.sType + "\" value =\"" +
         QM::Base64::Encode(v.sValue) + "\"";
    if (!v.sId.empty())
        s += " id=\"" + v.sId + "\"";
    if (v.bTruncated)
        s += " truncated=\"1\"";
    if (v.aMembers.empty())
    {
        s += "/>";
        return;
    }
    s += ">";
    for (const SVar& m : v.aMembers)
        AppendVar(s, m);
    s += "\n</variable>";
}

struct SFrameText
{
    SFrameText(std::string name, std::string file, int line, bool globals, std::vector<SVar> vars = {})
        : sName(std::move(name)), sFile(std::move(file)), nLine(line), bGlobals(globals), aVars(std::move(vars))
    {
    }

    std::string sName;
    std::string sFile;
    int nLine = 0;
    bool bGlobals = false;
    std::vector<SVar> aVars;
    std::string sRawBlock; // instead of aVars when not empty
};

inline std::string VariablesBlock(const std::vector<SVar>& aVars)
{
    std::string s = "<variables>";
    for (const SVar& v : aVars)
        AppendVar(s, v);
    return s + "\n</variables> ";
}

// UTF-8 text of a stop report.
inline std::string ReportText(const std::string& sFile, int nLine, const std::vector<SFrameText>& aFrames)
{
    std::string s = "<bp filename=\"" + sFile + "\" linenum=\"" + std::to_string(nLine) + "\">\n";
    for (const SFrameText& f : aFrames)
    {
        s += "<function name=\"" + f.sName + "\" filename=\"" + f.sFile + "\" line=\"" + std::to_string(f.nLine) +
             "\" globals=\"" + (f.bGlobals ? "TRUE" : "FALSE") + "\"><![CDATA[" +
             (f.sRawBlock.empty() ? VariablesBlock(f.aVars) : f.sRawBlock) + "]]></function>\n";
    }
    return s + "</bp>\n";
}

} // namespace StepperTest
