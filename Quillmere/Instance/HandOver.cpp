#include "Quillmere/Instance/HandOver.h"

#include "Win/CodePage.h"
#include "Quillmere/Instance/CommandLine.h"
#include "Win/Path.h"

#include <cstdint>

namespace QM::Instance
{

namespace
{

constexpr std::string_view kTag = "QMH1";

void PutNumber(std::string& s, std::uint32_t n)
{
    for (int i = 0; i < 4; ++i)
        s += char((n >> (8 * i)) & 0xFF);
}

class CReader
{
public:
    explicit CReader(const std::string& s) : m_s(s) {}
    bool Number(std::uint32_t& n)
    {
        if (m_s.size() - m_nAt < 4)
            return false;
        n = 0;
        for (int i = 0; i < 4; ++i)
            n |= std::uint32_t(static_cast<unsigned char>(m_s[m_nAt + i])) << (8 * i);
        m_nAt += 4;
        return true;
    }
    bool Bytes(std::size_t nCount, std::string& s)
    {
        if (m_s.size() - m_nAt < nCount)
            return false;
        s.assign(m_s, m_nAt, nCount);
        m_nAt += nCount;
        return true;
    }
    bool AtEnd() const { return m_nAt == m_s.size(); }

private:
    const std::string& m_s;
    std::size_t m_nAt = 0;
};

bool IsAcceptablePath(const std::wstring& sPath)
{
    return !sPath.empty() && sPath.find(L'\0') == std::wstring::npos &&
           (Win::Path::IsAbsolute(sPath) || Win::Path::IsAddress(sPath));
}

constexpr std::size_t kHeaderBytes = 12; // the tag, the code page and the count

} // namespace

std::vector<SHandOver> SplitHandOver(const SHandOver& handOver, std::vector<std::wstring>& aLeftOut)
{
    std::vector<SHandOver> aParts(1);
    aParts.back().nCodePage = handOver.nCodePage;
    std::size_t nBytes = kHeaderBytes;
    for (const std::wstring& sFile : handOver.aFiles)
    {
        const std::size_t nFileBytes = Win::ToUtf8(sFile).size();
        if (!IsAcceptablePath(sFile) || nFileBytes > kMaxHandOverPathBytes)
        {
            aLeftOut.push_back(sFile);
            continue;
        }
        SHandOver& part = aParts.back();
        if (part.aFiles.size() == kMaxHandOverFiles || nBytes + 4 + nFileBytes > kMaxHandOverMessageBytes)
        {
            aParts.push_back(SHandOver{handOver.nCodePage, {}});
            nBytes = kHeaderBytes;
        }
        aParts.back().aFiles.push_back(sFile);
        nBytes += 4 + nFileBytes;
    }
    return aParts;
}

std::string EncodeHandOver(const SHandOver& handOver)
{
    std::string s(kTag);
    PutNumber(s, std::uint32_t(handOver.nCodePage));
    PutNumber(s, std::uint32_t(handOver.aFiles.size()));
    for (const std::wstring& sFile : handOver.aFiles)
    {
        const std::string sBytes = Win::ToUtf8(sFile);
        PutNumber(s, std::uint32_t(sBytes.size()));
        s += sBytes;
    }
    return s;
}

std::optional<SHandOver> DecodeHandOver(const std::string& sMessage)
{
    CReader reader(sMessage);
    std::string sTag;
    std::uint32_t nCodePage = 0;
    std::uint32_t nCount = 0;
    if (!reader.Bytes(kTag.size(), sTag) || sTag != kTag || !reader.Number(nCodePage) ||
        !reader.Number(nCount) || nCount > kMaxHandOverFiles)
        return std::nullopt;
    SHandOver handOver;
    handOver.nCodePage = std::int32_t(nCodePage);
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        std::uint32_t nLength = 0;
        std::string sBytes;
        if (!reader.Number(nLength) || nLength > kMaxHandOverPathBytes || !reader.Bytes(nLength, sBytes))
            return std::nullopt;
        std::wstring sFile = Win::FromUtf8(sBytes);
        if (!IsAcceptablePath(sFile))
            return std::nullopt;
        handOver.aFiles.push_back(std::move(sFile));
    }
    if (!reader.AtEnd())
        return std::nullopt;
    return handOver;
}

} // namespace QM::Instance
