// The download's transfer over libcurl (the module libqmpl_fetch.so, see Fetch.h): the body is
// hashed as it arrives and written through a buffer of its own to a temporary file beside the
// target, which takes the target's name only when the status, the size and the hash are right.
#include "Win/Net/Fetch.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <sodium.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <algorithm>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace Win
{

namespace
{

// Messages are made of ASCII texts (libcurl's, the C library's, our own).
std::wstring Wide(std::string_view s)
{
    return std::wstring(s.begin(), s.end());
}

constexpr std::size_t kWriteBuffer = 256u << 10;
constexpr std::uint64_t kTextBound = 16u << 20;
// At most 20 progress calls a second.
constexpr auto kProgressGap = std::chrono::milliseconds(50);

std::string Hex(const unsigned char* p, unsigned n)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    s.reserve(n * 2);
    for (unsigned i = 0; i < n; ++i)
    {
        s += kDigits[p[i] >> 4];
        s += kDigits[p[i] & 15];
    }
    return s;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'F')
            c = char(c - 'A' + 'a');
    return s;
}

// The process's file-creation mask, read without changing it (umask() would, for every thread).
mode_t CurrentUmask()
{
    if (std::FILE* pStatus = std::fopen("/proc/self/status", "re"))
    {
        char szLine[256];
        unsigned nMask = 0;
        bool bFound = false;
        while (std::fgets(szLine, sizeof szLine, pStatus))
            if (std::sscanf(szLine, "Umask: %o", &nMask) == 1)
            {
                bFound = true;
                break;
            }
        std::fclose(pStatus);
        if (bFound)
            return mode_t(nMask);
    }
    return 022;
}

// The temporary file beside the target: made with mkstemp (mode 0600), removed unless kept.
class CTempTarget
{
public:
    ~CTempTarget() { Discard(); }

    bool Open(const std::string& sTarget, std::string& sWhy)
    {
        const std::size_t nSep = sTarget.rfind('/');
        const std::string sFolder = nSep == std::string::npos ? std::string(".") : sTarget.substr(0, nSep);
        const std::string sName = nSep == std::string::npos ? sTarget : sTarget.substr(nSep + 1);
        if (sName.empty())
        {
            sWhy = "the target names no file";
            return false;
        }
        m_sPath = sFolder + "/." + sName + ".part-XXXXXX";
        m_fd = ::mkostemp(m_sPath.data(), O_CLOEXEC);
        if (m_fd < 0)
        {
            sWhy = std::strerror(errno);
            m_sPath.clear();
            return false;
        }
        m_buffer.reset(new char[kWriteBuffer]);
        return true;
    }

    bool Write(const char* p, std::size_t n)
    {
        if (m_nBuffered + n > kWriteBuffer && !Flush())
            return false;
        if (n >= kWriteBuffer)
            return WriteAll(p, n);
        std::memcpy(m_buffer.get() + m_nBuffered, p, n);
        m_nBuffered += n;
        return true;
    }

    // Flushes, gives the file the mode a new file of the user gets and renames it over the target.
    bool Keep(const std::string& sTarget, std::string& sWhy)
    {
        if (!Flush() || ::fdatasync(m_fd) != 0 || ::fchmod(m_fd, 0666 & ~CurrentUmask()) != 0 ||
            ::close(std::exchange(m_fd, -1)) != 0 || ::rename(m_sPath.c_str(), sTarget.c_str()) != 0)
        {
            sWhy = std::strerror(errno);
            return false;
        }
        m_sPath.clear();
        return true;
    }

    void Discard()
    {
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
        if (!m_sPath.empty())
            ::unlink(m_sPath.c_str());
        m_sPath.clear();
    }

    const std::string& Error() const { return m_sError; }

private:
    bool Flush()
    {
        const bool bOk = WriteAll(m_buffer.get(), m_nBuffered);
        m_nBuffered = 0;
        return bOk;
    }

    bool WriteAll(const char* p, std::size_t n)
    {
        while (n > 0)
        {
            const ssize_t nDone = ::write(m_fd, p, n);
            if (nDone < 0 && errno == EINTR)
                continue;
            if (nDone <= 0)
            {
                m_sError = std::strerror(nDone < 0 ? errno : ENOSPC);
                return false;
            }
            p += nDone;
            n -= std::size_t(nDone);
        }
        return true;
    }

    std::string m_sPath;
    int m_fd = -1;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_nBuffered = 0;
    std::string m_sError;
};

// Hashes and writes the body on a thread of its own while libcurl receives the next bytes: the
// two go side by side, so a transfer takes about the longer of them, not their sum. Blocks of
// 512 KB, at most 4 in flight: the memory a transfer holds does not grow with its size.
class CHashWriter
{
public:
    CHashWriter(EVP_MD_CTX* pHash, CTempTarget* pFile) : m_pHash(pHash), m_pFile(pFile)
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~CHashWriter() { Finish(); }

    // False once a write has failed.
    bool Put(const char* p, std::size_t n)
    {
        while (n > 0)
        {
            if (!m_pCurrent)
                m_pCurrent = TakeFree();
            const std::size_t nTake = std::min(n, kBlockSize - m_pCurrent->nUsed);
            std::memcpy(m_pCurrent->data.get() + m_pCurrent->nUsed, p, nTake);
            m_pCurrent->nUsed += nTake;
            p += nTake;
            n -= nTake;
            if (m_pCurrent->nUsed == kBlockSize)
                Hand(std::move(m_pCurrent));
        }
        return !m_bFailed.load(std::memory_order_acquire);
    }

    // Hands the last block on and waits for every block to be done; false when a write failed.
    bool Finish()
    {
        if (m_thread.joinable())
        {
            if (m_pCurrent && m_pCurrent->nUsed > 0)
                Hand(std::move(m_pCurrent));
            {
                std::lock_guard lock(m_mutex);
                m_bEnd = true;
            }
            m_ready.notify_all();
            m_thread.join();
        }
        return !m_bFailed.load(std::memory_order_acquire);
    }

private:
    static constexpr std::size_t kBlockSize = 512u << 10;
    static constexpr std::size_t kInFlight = 4;
    struct SBlock
    {
        std::unique_ptr<char[]> data{new char[kBlockSize]};
        std::size_t nUsed = 0;
    };

    std::unique_ptr<SBlock> TakeFree()
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return !m_free.empty() || m_nMade < kInFlight; });
        if (!m_free.empty())
        {
            std::unique_ptr<SBlock> pBlock = std::move(m_free.back());
            m_free.pop_back();
            pBlock->nUsed = 0;
            return pBlock;
        }
        ++m_nMade;
        return std::make_unique<SBlock>();
    }

    void Hand(std::unique_ptr<SBlock> pBlock)
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(pBlock));
        }
        m_ready.notify_one();
    }

    void Run()
    {
        for (;;)
        {
            std::unique_ptr<SBlock> pBlock;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [this] { return !m_queue.empty() || m_bEnd; });
                if (m_queue.empty())
                    return;
                pBlock = std::move(m_queue.front());
                m_queue.pop_front();
            }
            EVP_DigestUpdate(m_pHash, pBlock->data.get(), pBlock->nUsed);
            if (!m_bFailed.load(std::memory_order_relaxed) && !m_pFile->Write(pBlock->data.get(), pBlock->nUsed))
                m_bFailed.store(true, std::memory_order_release);
            {
                std::lock_guard lock(m_mutex);
                m_free.push_back(std::move(pBlock));
            }
            m_done.notify_one();
        }
    }

    EVP_MD_CTX* m_pHash;
    CTempTarget* m_pFile;
    std::unique_ptr<SBlock> m_pCurrent;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_done;
    std::deque<std::unique_ptr<SBlock>> m_queue;
    std::vector<std::unique_ptr<SBlock>> m_free;
    std::size_t m_nMade = 0;
    bool m_bEnd = false;
    std::atomic<bool> m_bFailed{false};
    std::thread m_thread;
};

struct STransfer
{
    const SFetch* pRequest = nullptr;
    CURL* pEasy = nullptr;
    EVP_MD_CTX* pHash = nullptr;
    CTempTarget* pFile = nullptr;
    CHashWriter* pWriter = nullptr;
    std::string* pText = nullptr;
    std::uint64_t nBytes = 0;
    std::uint64_t nBound = 0;
    std::uint64_t nTotal = 0;
    bool bHeadersSeen = false;
    // Why a callback broke the transfer off.
    EFetchError eBrokenOff = EFetchError::None;
    std::wstring sWhy;
    std::chrono::steady_clock::time_point lastProgress{};
    // When the last byte came (the start before the first): a stall is measured from it.
    std::chrono::steady_clock::time_point lastByte = std::chrono::steady_clock::now();
    bool bProgressCalled = false;

    bool BreakOff(EFetchError e, std::wstring sMessage)
    {
        eBrokenOff = e;
        sWhy = std::move(sMessage);
        return false;
    }

    // The answer's headers, judged before its first byte is kept.
    bool TakeHeaders()
    {
        bHeadersSeen = true;
        long nStatus = 0;
        curl_easy_getinfo(pEasy, CURLINFO_RESPONSE_CODE, &nStatus);
        if (nStatus < 200 || nStatus > 299)
        {
            // A text keeps the error page (a caller may show it); a file takes nothing of it.
            if (!pText)
                return BreakOff(EFetchError::Status, L"The server answered " + std::to_wstring(nStatus));
            return true;
        }
        curl_off_t nLength = -1;
        curl_easy_getinfo(pEasy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &nLength);
        const std::uint64_t nExpected = pRequest->nExpectedSize;
        if (nLength >= 0 && nExpected > 0 && std::uint64_t(nLength) != nExpected)
            return BreakOff(EFetchError::Size, L"The server announced " + std::to_wstring(nLength) +
                                                   L" bytes where " + std::to_wstring(nExpected) + L" were expected");
        if (nLength >= 0 && std::uint64_t(nLength) > nBound)
            return BreakOff(EFetchError::Size, L"The server announced " + std::to_wstring(nLength) +
                                                   L" bytes, more than the " + std::to_wstring(nBound) + L" taken");
        nTotal = nExpected > 0 ? nExpected : nLength > 0 ? std::uint64_t(nLength) : 0;
        return true;
    }

    bool Take(const char* p, std::size_t n)
    {
        if (pRequest->pStop && pRequest->pStop->IsSet())
            return BreakOff(EFetchError::Stopped, L"The download was stopped");
        if (!bHeadersSeen && !TakeHeaders())
            return false;
        if (nBytes + n > nBound)
            return BreakOff(EFetchError::Size, L"The body is longer than the " + std::to_wstring(nBound) +
                                                   L" bytes expected");
        nBytes += n;
        lastByte = std::chrono::steady_clock::now();
        if (pWriter)
        {
            if (!pWriter->Put(p, n))
                return BreakOff(EFetchError::Disk, L"The file cannot be written: " + Wide(pFile->Error()));
        }
        else
        {
            EVP_DigestUpdate(pHash, p, n);
            pText->append(p, n);
        }
        Progress(false);
        return true;
    }

    void Progress(bool bLast)
    {
        if (!pRequest->fnProgress)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (!bLast && bProgressCalled && now - lastProgress < kProgressGap)
            return;
        // The last call may come sooner after the one before: its count is the one to show.
        lastProgress = now;
        bProgressCalled = true;
        pRequest->fnProgress(nBytes, nTotal);
    }
};

std::size_t OnWrite(char* p, std::size_t nSize, std::size_t nCount, void* pData)
{
    auto* pTransfer = static_cast<STransfer*>(pData);
    const std::size_t n = nSize * nCount;
    return pTransfer->Take(p, n) ? n : 0;
}

int OnProgress(void* pData, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* pTransfer = static_cast<STransfer*>(pData);
    if (pTransfer->pRequest->pStop && pTransfer->pRequest->pStop->IsSet())
    {
        pTransfer->BreakOff(EFetchError::Stopped, L"The download was stopped");
        return 1;
    }
    const auto stall = std::chrono::milliseconds(std::max(1u, pTransfer->pRequest->nStallTimeoutMs));
    if (std::chrono::steady_clock::now() - pTransfer->lastByte > stall)
    {
        pTransfer->BreakOff(EFetchError::Timeout, L"Nothing came for " +
                                                      std::to_wstring(pTransfer->pRequest->nStallTimeoutMs) + L" ms");
        return 1;
    }
    return 0;
}

struct SMultiFree
{
    void operator()(CURLM* p) const { curl_multi_cleanup(p); }
};

// The transfer, run through libcurl's multi interface so that a stop set on another thread ends it
// at once even while no byte arrives (a callback comes only with data or once a second): the stop
// wakes the poll. The callbacks' own break-off shows as CURLE_WRITE_ERROR or
// CURLE_ABORTED_BY_CALLBACK.
CURLcode Perform(CURL* h, const CStopFlag* pStop)
{
    std::unique_ptr<CURLM, SMultiFree> pMulti(curl_multi_init());
    if (!pMulti || curl_multi_add_handle(pMulti.get(), h) != CURLM_OK)
        return curl_easy_perform(h);
    // Gone before the multi handle is (its end waits for a wake-up under way).
    std::optional<CStopFlag::CWake> wake;
    if (pStop)
        wake.emplace(*pStop, [pWoken = pMulti.get()] { curl_multi_wakeup(pWoken); });
    CURLcode code = CURLE_OK;
    for (int nRunning = 1; nRunning > 0;)
    {
        if (curl_multi_perform(pMulti.get(), &nRunning) != CURLM_OK)
        {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (nRunning > 0 && pStop && pStop->IsSet())
        {
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // Until a socket is ready, libcurl's own next time-out, or the stop's wake-up; the second
        // is only the longest wait when libcurl names none.
        if (nRunning > 0)
            curl_multi_poll(pMulti.get(), nullptr, 0, 1000, nullptr);
    }
    wake.reset();
    int nLeft = 0;
    while (CURLMsg* pMessage = curl_multi_info_read(pMulti.get(), &nLeft))
        if (pMessage->msg == CURLMSG_DONE)
            code = pMessage->data.result;
    curl_multi_remove_handle(pMulti.get(), h);
    return code;
}

SFetchResult Failed(EFetchError e, std::wstring sMessage, int nStatus = 0, std::uint64_t nBytes = 0)
{
    SFetchResult result;
    result.eError = e;
    result.sMessage = std::move(sMessage);
    result.nStatus = nStatus;
    result.nBytes = nBytes;
    return result;
}

struct SCurlFree
{
    void operator()(CURL* p) const { curl_easy_cleanup(p); }
};
struct SHashFree
{
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};

SFetchResult Transfer(const SFetch& request, const FetchModule::SWire& wire)
{
    static const bool s_bInit = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!s_bInit)
        return Failed(EFetchError::Network, L"The download library did not start");
    std::unique_ptr<CURL, SCurlFree> pEasy(curl_easy_init());
    std::unique_ptr<EVP_MD_CTX, SHashFree> pHash(EVP_MD_CTX_new());
    if (!pEasy || !pHash || EVP_DigestInit_ex(pHash.get(), EVP_sha256(), nullptr) != 1)
        return Failed(EFetchError::Network, L"The download library did not start");

    const bool bToFile = !request.sTargetPath.empty();
    CTempTarget file;
    std::string sText;
    const std::string& sTarget = wire.sTarget;
    if (bToFile)
    {
        std::string sWhy;
        if (!file.Open(sTarget, sWhy))
            return Failed(EFetchError::Disk, L"No file can be made beside the target (" +
                                                 Wide(sWhy) + L")");
    }

    STransfer transfer;
    transfer.pRequest = &request;
    transfer.pEasy = pEasy.get();
    transfer.pHash = pHash.get();
    transfer.pFile = bToFile ? &file : nullptr;
    std::optional<CHashWriter> writer;
    if (bToFile)
        transfer.pWriter = &writer.emplace(pHash.get(), &file);
    transfer.pText = bToFile ? nullptr : &sText;
    std::uint64_t nBound = request.nMaxBytes > 0 ? request.nMaxBytes : bToFile ? UINT64_MAX : kTextBound;
    if (request.nExpectedSize > 0 && request.nExpectedSize < nBound)
        nBound = request.nExpectedSize;
    transfer.nBound = nBound;

    CURL* h = pEasy.get();
    char szError[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_URL, wire.sUrl.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, szError);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.bPost ? 0L : 1L);
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> pHeaders(nullptr, &curl_slist_free_all);
    for (const std::string& sHeader : request.aHeaders)
        if (curl_slist* pMore = curl_slist_append(pHeaders.get(), sHeader.c_str()))
        {
            pHeaders.release();
            pHeaders.reset(pMore);
        }
    if (pHeaders)
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, pHeaders.get());
    if (request.bPost)
    {
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.sPostBody.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.sPostBody.data());
    }
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_USERAGENT, wire.sAgent.c_str());
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!wire.sCaFile.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, wire.sCaFile.c_str());
    if (!request.bSystemProxy)
        curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(request.nConnectTimeoutMs));
    if (request.nTotalTimeoutMs > 0)
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(request.nTotalTimeoutMs));
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 256L << 10);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnWrite);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    // Called about once a second while nothing arrives: a stop acts on a stalled transfer too, and
    // a stall (no byte for the stall time, before the answer too) ends the transfer there.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = Perform(h, request.pStop);
    if (code == CURLE_ABORTED_BY_CALLBACK && transfer.eBrokenOff == EFetchError::None && request.pStop &&
        request.pStop->IsSet())
        transfer.BreakOff(EFetchError::Stopped, L"The download was stopped");
    // Every byte hashed and written before the result is judged.
    if (transfer.pWriter && !transfer.pWriter->Finish() && transfer.eBrokenOff == EFetchError::None)
        transfer.BreakOff(EFetchError::Disk, L"The file cannot be written: " + Wide(file.Error()));
    long nStatus = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &nStatus);
    const int nStatusInt = int(nStatus);
    const std::wstring sCurl = Wide(szError[0] ? std::string(szError) : std::string(curl_easy_strerror(code)));

    if (transfer.eBrokenOff != EFetchError::None)
        return Failed(transfer.eBrokenOff, transfer.sWhy, nStatusInt, transfer.nBytes);
    if (code != CURLE_OK)
    {
        EFetchError e = EFetchError::Network;
        switch (code)
        {
        case CURLE_UNSUPPORTED_PROTOCOL: e = EFetchError::Scheme; break;
        case CURLE_OPERATION_TIMEDOUT: e = EFetchError::Timeout; break;
        case CURLE_PARTIAL_FILE: e = EFetchError::Size; break;
        case CURLE_WRITE_ERROR: e = EFetchError::Disk; break;
        default: break;
        }
        return Failed(e, L"The download failed (" + sCurl + L")", nStatusInt, transfer.nBytes);
    }
    if (!transfer.bHeadersSeen && !transfer.TakeHeaders())
        return Failed(transfer.eBrokenOff, transfer.sWhy, nStatusInt, 0);

    SFetchResult result;
    result.nStatus = nStatusInt;
    result.nBytes = transfer.nBytes;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned nDigest = 0;
    EVP_DigestFinal_ex(pHash.get(), digest, &nDigest);
    result.sSha256 = Hex(digest, nDigest);
    if (nStatus < 200 || nStatus > 299)
    {
        result.eError = EFetchError::Status;
        result.sMessage = L"The server answered " + std::to_wstring(nStatus);
        result.text = std::move(sText);
        return result;
    }
    if (request.nExpectedSize > 0 && transfer.nBytes != request.nExpectedSize)
    {
        result.eError = EFetchError::Size;
        result.sMessage = L"The body has " + std::to_wstring(transfer.nBytes) + L" bytes where " +
                          std::to_wstring(request.nExpectedSize) + L" were expected";
        return result;
    }
    if (!request.sExpectedSha256.empty() && Lower(request.sExpectedSha256) != result.sSha256)
    {
        result.eError = EFetchError::Hash;
        result.sMessage = L"The body's SHA-256 is not the one expected";
        return result;
    }
    transfer.Progress(true);
    if (bToFile)
    {
        std::string sWhy;
        if (!file.Keep(sTarget, sWhy))
        {
            result.eError = EFetchError::Disk;
            result.sMessage = L"The file cannot be put in place: " + Wide(sWhy);
            return result;
        }
    }
    else
        result.text = std::move(sText);
    return result;
}

} // namespace

} // namespace Win

extern "C" __attribute__((visibility("default"))) Win::SFetchResult QmplFetch(const Win::SFetch& request,
                                                                              const Win::FetchModule::SWire& wire)
{
    return Win::Transfer(request, wire);
}

extern "C" __attribute__((visibility("default"))) int QmplVerifyEd25519(const unsigned char* pSignature,
                                                                       const unsigned char* pMessage,
                                                                       unsigned long long nMessage,
                                                                       const unsigned char* pPublicKey)
{
    // sodium_init may be called again and from any thread; below 0 it could not start.
    if (sodium_init() < 0)
        return -1;
    return crypto_sign_verify_detached(pSignature, pMessage, nMessage, pPublicKey);
}
