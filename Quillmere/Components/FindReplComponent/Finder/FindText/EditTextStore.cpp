#include "Quillmere/Components/FindReplComponent/Finder/FindText/EditTextStore.h"

#include "Interface/Base/Check.h"
#include "Interface/Encoding/IEncoding.h"
#include "Lib/textfile/TextFile.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/FilePrefilter.h"
#include "Win/File.h"
#include "Win/RegularFile.h"

#include <algorithm>
#include <memory>

namespace QM::Find
{

namespace
{

const char* const kStoreSource = "Components\\FindReplComponent\\Finder\\FindText\\EditTextStore";

std::wstring BreakText(std::uint8_t nKind)
{
    switch (nKind)
    {
    case QM::TextFile::kLineBreakCRLF:
        return L"\r\n";
    case QM::TextFile::kLineBreakCR:
        return L"\r";
    default:
        return L"\n";
    }
}

bool IsAliveEncoding(QM::Encoding::IEncoding* pService, QM::Encoding::IEnc* pEncoding)
{
    if (!pService || !QM::Base::IsAlive(pService))
        return false;
    const std::vector<QM::Encoding::IEnc*>& aList = pService->GetEncodings();
    return std::find(aList.begin(), aList.end(), pEncoding) != aList.end();
}

} // namespace

CEditTextStore::CEditTextStore(QM::Encoding::IEnc* pEncoding, QM::Encoding::IEncoding* pService)
    : m_pEncoding(pEncoding), m_pService(pService), m_nNewBreak(QM::TextFile::kLineBreakLF)
{
    QM::Base::CheckAlive(IsAliveEncoding(pService, pEncoding), __LINE__, kStoreSource);
}

bool CEditTextStore::ReadBytes(const std::wstring& sPath, std::string& bytes)
{
    // A FIFO or a device would block the read, or never end it.
    return Win::ReadRegularFile(sPath, bytes);
}

QM::Encoding::IEnc* CEditTextStore::Decode(QM::Encoding::IEncoding* pService, const std::string& bytes,
                                           std::wstring& sText, std::vector<std::uint8_t>* pBreaks,
                                           const CFilePrefilter* pFilter, bool* pbSearchBytes)
{
    QM::Encoding::IEnc* pEncoding = pService->DetectEncoding(QM::Encoding::IEnc::StringBuffer(bytes));
    // Decoded as the document reader reads the file, which keeps every byte and tells each
    // line's break, from the bytes already here.
    int nPage = pEncoding->GetCodePage();
    CTextFileRead reader(std::string_view(bytes), nPage);
    if (nPage != pEncoding->GetCodePage())
        pEncoding = pService->GetEncoding(nPage);
    if (pFilter && !pFilter->MayMatchIn(bytes, nPage))
        return pEncoding;
    // The service's UTF-8 entries, without and with the mark, which the reader skips.
    const bool bUtf8 = nPage == -4 || nPage == -3;
    if (pbSearchBytes && bUtf8 && pFilter->CanSearchEscapedBytes(bytes))
        *pbSearchBytes = true;
    else
        reader.Read(sText, L"\n", pBreaks);
    return pEncoding;
}

bool CEditTextStore::Load(const std::wstring& sPath)
{
    std::string bytes;
    if (!ReadBytes(sPath, bytes))
        return false;
    std::wstring sText;
    std::vector<std::uint8_t> aBreaks;
    m_pEncoding = Decode(m_pService, bytes, sText, &aBreaks);
    m_sText = std::move(sText);
    m_aBreaks = std::move(aBreaks);
    m_nNewBreak = m_aBreaks.empty() ? static_cast<std::uint8_t>(QM::TextFile::kLineBreakLF) : m_aBreaks.front();
    // Whether the text gives the same bytes again is asked before the first edit: a search
    // alone never needs to know.
    m_sReadBytes = std::move(bytes);
    m_bChecked = false;
    m_bFaithful = false;
    return true;
}

std::wstring CEditTextStore::ReadForSearch(QM::Encoding::IEncoding* pService, const std::wstring& sPath,
                                           const CFilePrefilter& filter, std::string* pBytes, bool* pbEscapes)
{
    QM::Base::CheckAlive(pService && QM::Base::IsAlive(pService), __LINE__, kStoreSource);
    std::string bytes;
    std::wstring sText;
    if (!ReadBytes(sPath, bytes) || !filter.MayMatch(bytes, pService))
        return sText;
    if (pBytes && filter.CanSearchBytes(bytes))
    {
        *pBytes = std::move(bytes);
        return sText;
    }
    bool bEscapes = false;
    Decode(pService, bytes, sText, nullptr, &filter, pBytes && pbEscapes ? &bEscapes : nullptr);
    if (bEscapes)
    {
        *pBytes = std::move(bytes);
        *pbEscapes = true;
    }
    return sText;
}

std::wstring CEditTextStore::DecodedText(QM::Encoding::IEncoding* pService, const std::string& bytes)
{
    std::wstring sText;
    Decode(pService, bytes, sText, nullptr);
    return sText;
}

void CEditTextStore::CheckFaithful() const
{
    if (m_bChecked)
        return;
    // Written back only when the text gives the same bytes again: a file read in a wrong code
    // page, or with bytes the encoding cannot give back, would be changed where nothing was
    // replaced.
    bool bLossy = false;
    m_bFaithful = Encode(bLossy) == m_sReadBytes && !bLossy;
    m_bChecked = true;
    std::string().swap(m_sReadBytes);
}

bool CEditTextStore::IsFaithful() const
{
    CheckFaithful();
    return m_bFaithful;
}

std::string CEditTextStore::Encode(bool& bLossy) const
{
    std::wstring sRaw;
    sRaw.reserve(m_sText.size() + m_aBreaks.size());
    std::size_t nBreak = 0;
    for (std::size_t nFrom = 0; nFrom < m_sText.size();)
    {
        const std::size_t nAt = std::min(m_sText.find(L'\n', nFrom), m_sText.size());
        sRaw.append(m_sText, nFrom, nAt - nFrom);
        if (nAt == m_sText.size())
            break;
        sRaw += BreakText(nBreak < m_aBreaks.size() ? m_aBreaks[nBreak++] : m_nNewBreak);
        nFrom = nAt + 1;
    }
    std::unique_ptr<QM::Encoding::IEnc::StringBuffer> pBytes(m_pEncoding->Encode(sRaw));
    bLossy = pBytes->m_bLossy;
    return pBytes->ToString();
}

void CEditTextStore::Save(const std::wstring& sPath)
{
    if (!IsFaithful())
        throw CWriteBackError(L"'" + sPath + L"' was not written: its bytes do not come back unchanged from its text in " +
                                  m_pEncoding->GetName() + L".",
                              __LINE__, kStoreSource);
    bool bLossy = false;
    const std::string bytes = Encode(bLossy);
    if (bLossy)
        throw CWriteBackError(L"'" + sPath + L"' was not written: the replacement has characters that " +
                                  m_pEncoding->GetName() + L" cannot hold.",
                              __LINE__, kStoreSource);
    try
    {
        // Through a temporary file: a failed write leaves the old file whole.
        Win::WriteWholeFile(sPath, bytes);
    }
    catch (const Win::CFileError& e)
    {
        throw CWriteBackError(L"'" + sPath + L"' was not written: " + Win::MultiByteToWide(Win::CP_UTF8, e.what()),
                              __LINE__, kStoreSource);
    }
}

std::size_t CEditTextStore::BreaksBefore(int nPos) const
{
    return static_cast<std::size_t>(std::count(m_sText.begin(), m_sText.begin() + nPos, L'\n'));
}

void CEditTextStore::CheckPos(int nPos, const char* szText) const
{
    if (nPos < 0 || nPos > static_cast<int>(m_sText.size()))
        throw QM::Base::CWorkError(std::string(szText), __LINE__, kStoreSource);
}

int CEditTextStore::Insert(int nStart, const std::wstring& sText, int& nEnd)
{
    CheckFaithful();
    CheckPos(nStart, "0 <= nStart && nStart <= (int)m_sText.size()");
    const auto nNew = static_cast<std::size_t>(std::count(sText.begin(), sText.end(), L'\n'));
    if (nNew > 0)
        m_aBreaks.insert(m_aBreaks.begin() + static_cast<std::ptrdiff_t>(BreaksBefore(nStart)), nNew, m_nNewBreak);
    m_sText.insert(static_cast<std::size_t>(nStart), sText);
    nEnd = nStart + static_cast<int>(sText.size());
    return nEnd;
}

void CEditTextStore::Delete(int nStart, int nEnd)
{
    CheckFaithful();
    CheckPos(nStart, "0 <= nStart && nStart <= (int)m_sText.size()");
    CheckPos(nEnd, "0 <= nEnd && nEnd <= (int)m_sText.size()");
    if (nEnd <= nStart)
        return;
    const std::size_t nFirst = BreaksBefore(nStart);
    const auto nGone = static_cast<std::size_t>(std::count(m_sText.begin() + nStart, m_sText.begin() + nEnd, L'\n'));
    const auto itFirst = m_aBreaks.begin() + static_cast<std::ptrdiff_t>(std::min(nFirst, m_aBreaks.size()));
    m_aBreaks.erase(itFirst, itFirst + static_cast<std::ptrdiff_t>(std::min(nGone, static_cast<std::size_t>(m_aBreaks.end() - itFirst))));
    m_sText.erase(static_cast<std::size_t>(nStart), static_cast<std::size_t>(nEnd - nStart));
}

void CEditTextStore::ReplaceRanges(const std::vector<SReplacement>& aReplacements)
{
    CheckFaithful();
    int nAfter = 0;
    for (const SReplacement& r : aReplacements)
    {
        CheckPos(r.nStart, "0 <= nStart && nStart <= (int)m_sText.size()");
        CheckPos(r.nEnd, "0 <= nEnd && nEnd <= (int)m_sText.size()");
        if (r.nStart < nAfter || r.nEnd < r.nStart)
            throw QM::Base::CWorkError(std::string("replacements in text order"), __LINE__, kStoreSource);
        nAfter = r.nEnd;
    }
    std::wstring sText;
    std::vector<std::uint8_t> aBreaks;
    sText.reserve(m_sText.size());
    aBreaks.reserve(m_aBreaks.size());
    std::size_t nPos = 0, nBreak = 0;
    // Copies the text up to nEnd with the kinds of its breaks.
    auto keep = [&](std::size_t nEnd)
    {
        for (std::size_t i = nPos; i < nEnd; ++i)
            if (m_sText[i] == L'\n')
                aBreaks.push_back(m_aBreaks[nBreak++]);
        sText.append(m_sText, nPos, nEnd - nPos);
        nPos = nEnd;
    };
    for (const SReplacement& r : aReplacements)
    {
        keep(static_cast<std::size_t>(r.nStart));
        nBreak += static_cast<std::size_t>(std::count(m_sText.begin() + r.nStart, m_sText.begin() + r.nEnd, L'\n'));
        nPos = static_cast<std::size_t>(r.nEnd);
        aBreaks.insert(aBreaks.end(), static_cast<std::size_t>(std::count(r.sText.begin(), r.sText.end(), L'\n')),
                       m_nNewBreak);
        sText += r.sText;
    }
    keep(m_sText.size());
    m_sText = std::move(sText);
    m_aBreaks = std::move(aBreaks);
}

void CEditTextStore::SetText(const std::wstring& sText)
{
    CheckFaithful();
    const auto nBreaks = static_cast<std::size_t>(std::count(sText.begin(), sText.end(), L'\n'));
    if (nBreaks != m_aBreaks.size())
    {
        // The unchanged head and tail keep their breaks; the changed middle takes the first kind.
        const std::size_t nMax = std::min(sText.size(), m_sText.size());
        std::size_t nHead = 0;
        while (nHead < nMax && sText[nHead] == m_sText[nHead])
            ++nHead;
        std::size_t nTail = 0;
        while (nTail < nMax - nHead && sText[sText.size() - 1 - nTail] == m_sText[m_sText.size() - 1 - nTail])
            ++nTail;
        const std::size_t nHeadBreaks = BreaksBefore(static_cast<int>(nHead));
        const auto nTailBreaks = static_cast<std::size_t>(std::count(m_sText.end() - static_cast<std::ptrdiff_t>(nTail), m_sText.end(), L'\n'));
        const std::size_t nMiddle = nBreaks - nHeadBreaks - nTailBreaks;
        std::vector<std::uint8_t> aBreaks(m_aBreaks.begin(), m_aBreaks.begin() + static_cast<std::ptrdiff_t>(nHeadBreaks));
        aBreaks.insert(aBreaks.end(), nMiddle, m_nNewBreak);
        aBreaks.insert(aBreaks.end(), m_aBreaks.end() - static_cast<std::ptrdiff_t>(nTailBreaks), m_aBreaks.end());
        m_aBreaks = std::move(aBreaks);
    }
    m_sText = sText;
}

} // namespace QM::Find
