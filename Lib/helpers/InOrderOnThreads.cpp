#include "Lib/helpers/InOrderOnThreads.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace QM::Helpers
{

void MakeInOrderOnThreads(std::size_t nTexts, unsigned nThreads,
                          const std::function<std::string(std::size_t)>& fnMake,
                          const std::function<void(std::string&&)>& fnTake)
{
    if (nThreads < 2 || nTexts < 2)
    {
        for (std::size_t i = 0; i < nTexts; ++i)
            fnTake(fnMake(i));
        return;
    }
    struct SText
    {
        std::string sText;
        std::exception_ptr pError;
        bool bDone = false;
    };
    std::vector<SText> aTexts(nTexts);
    std::mutex mutex;
    std::condition_variable done;  // a text is done
    std::condition_variable taken; // a text was handed on: the threads may make more
    std::size_t nNext = 0;
    std::size_t nTaken = 0;
    bool bStop = false;
    const std::size_t nAhead = 2 * std::size_t(nThreads);
    const auto Work = [&]
    {
        for (;;)
        {
            std::size_t i = 0;
            {
                std::unique_lock lock(mutex);
                taken.wait(lock, [&] { return bStop || nNext >= nTexts || nNext < nTaken + nAhead; });
                if (bStop || nNext >= nTexts)
                    return;
                i = nNext++;
            }
            std::string sText;
            std::exception_ptr pError;
            try
            {
                sText = fnMake(i);
            }
            catch (...)
            {
                pError = std::current_exception();
            }
            std::lock_guard lock(mutex);
            aTexts[i].sText = std::move(sText);
            aTexts[i].pError = pError;
            aTexts[i].bDone = true;
            done.notify_all();
        }
    };
    std::vector<std::thread> aThreads;
    const auto Stop = [&]
    {
        {
            std::lock_guard lock(mutex);
            bStop = true;
            taken.notify_all();
        }
        for (std::thread& thread : aThreads)
            thread.join();
    };
    try
    {
        for (unsigned n = 0; n < nThreads; ++n)
            aThreads.emplace_back(Work);
        for (std::size_t i = 0; i < nTexts; ++i)
        {
            std::string sText;
            {
                std::unique_lock lock(mutex);
                done.wait(lock, [&] { return aTexts[i].bDone; });
                if (aTexts[i].pError)
                    std::rethrow_exception(aTexts[i].pError);
                sText = std::move(aTexts[i].sText);
                nTaken = i + 1;
                taken.notify_all();
            }
            fnTake(std::move(sText));
        }
    }
    catch (...)
    {
        Stop();
        throw;
    }
    Stop();
}

} // namespace QM::Helpers
