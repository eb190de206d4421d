#pragma once
// One search pass: the request as it was when the pass began (what to find and replace, the
// flags and the scope) and what the pass has found so far. The searchers read the request only
// from here, so a change in the dialog during the pass changes nothing until the next pass.

#include <memory>
#include <string>

namespace QM::Find
{

class CFindData;
class CMatcher;

class CSearchPass
{
public:
    CSearchPass();
    ~CSearchPass();
    CSearchPass(const CSearchPass&) = delete;
    CSearchPass& operator=(const CSearchPass&) = delete;

    // Copies the request and sets the counters to 0. CAccessViolation for a dead request.
    void Reset(CFindData* pRequest);
    // The find text prepared for searching with the flags: compiled once per pass.
    // CExpressionError when it is an expression that does not compile.
    CMatcher& GetMatcher();

    // Kept first: the record's validity word.
    int m_nValid;
    int m_nFlags = 0;
    int m_nScope = 0;
    std::wstring m_sFind;
    std::wstring m_sReplace;
    int m_nTotalFound = 0;
    int m_nFoundInBuffer = 0;
    int m_nBuffersSearched = 0;

private:
    std::unique_ptr<CMatcher> m_pMatcher;
};

} // namespace QM::Find
