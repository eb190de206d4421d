#pragma once
// Pauses of a long run of the lexer, for work that holds the user-interface thread for seconds.

#include <chrono>
#include <functional>
#include <utility>

namespace QM::SyntaxParser
{

// While one lives on a thread, a run of the lexer on that thread pauses about every nEveryMs
// milliseconds, between two tokens, and calls fnPause there. fnPause must not touch the parser
// that runs; no run pauses again while it runs.
class CParsePause
{
public:
    CParsePause(std::function<void()> fnPause, int nEveryMs)
        : m_fnPause(std::move(fnPause)), m_every(std::chrono::milliseconds(nEveryMs)), m_pOuter(Current()),
          m_last(std::chrono::steady_clock::now())
    {
        Current() = this;
    }
    ~CParsePause() { Current() = m_pOuter; }
    CParsePause(const CParsePause&) = delete;
    CParsePause& operator=(const CParsePause&) = delete;

    // Called by the lexer between tokens now and then (reading the clock for every token would
    // cost more than the token): pauses when the time has come.
    static void Tick()
    {
        CParsePause* pPause = Current();
        if (!pPause || pPause->m_bPausing || std::chrono::steady_clock::now() - pPause->m_last < pPause->m_every)
            return;
        struct SEnd
        {
            CParsePause& pause;
            ~SEnd()
            {
                pause.m_bPausing = false;
                pause.m_last = std::chrono::steady_clock::now();
            }
        } end{*pPause};
        pPause->m_bPausing = true;
        pPause->m_fnPause();
    }

private:
    static CParsePause*& Current()
    {
        static thread_local CParsePause* pCurrent = nullptr;
        return pCurrent;
    }

    std::function<void()> m_fnPause;
    std::chrono::steady_clock::duration m_every;
    CParsePause* m_pOuter;
    std::chrono::steady_clock::time_point m_last;
    bool m_bPausing = false;
};

} // namespace QM::SyntaxParser
