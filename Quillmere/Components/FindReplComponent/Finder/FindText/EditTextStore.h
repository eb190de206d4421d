#pragma once
// The text of one closed file in memory: read as a document reads it (detected encoding, every
// byte kept), edited by positions in its "\n" text, and written back so that every byte outside
// the edited spans is what it was: the same encoding, byte-order mark and line breaks.

#include "Interface/Base/Exception.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QM::Encoding
{
class IEnc;
class IEncoding;
} // namespace QM::Encoding

namespace QM::Find
{

class CFilePrefilter;

// One replacement of a run: [nStart, nEnd) of the text becomes sText.
struct SReplacement
{
    int nStart = 0;
    int nEnd = 0;
    std::wstring sText;
};

// A file that was not written back, and why; the message names the file.
class CWriteBackError : public QM::Base::CException
{
public:
    CWriteBackError(const std::wstring& sMessage, int nLine, const std::string& sFile)
    {
        Init(sMessage, nLine, sFile);
    }
};

class CEditTextStore
{
public:
    // pEncoding: the encoding until a file is read; pService: the encodings service that
    // detects a file's encoding. CAccessViolation when either is dead.
    CEditTextStore(QM::Encoding::IEnc* pEncoding, QM::Encoding::IEncoding* pService);
    virtual ~CEditTextStore() = default;

    // Reads the file; false when it cannot be read (not a regular file, no right to read).
    virtual bool Load(const std::wstring& sPath);
    // The text of the file as Load reads it, for a search that only reads it: empty when the
    // file cannot be read, or when the filter finds that its bytes hold no match. With pBytes,
    // bytes that the filter can search as they are go there instead, undecoded, and the text
    // is empty; with pbEscapes too, also the bytes of a file read as UTF-8 that are not all
    // valid UTF-8, for a search that reads them with escapes (*pbEscapes then true).
    static std::wstring ReadForSearch(QM::Encoding::IEncoding* pService, const std::wstring& sPath,
                                      const CFilePrefilter& filter, std::string* pBytes = nullptr,
                                      bool* pbEscapes = nullptr);
    // The text of a file's bytes as Load reads it.
    static std::wstring DecodedText(QM::Encoding::IEncoding* pService, const std::string& bytes);
    // Writes the text back. CWriteBackError when the file was not read whole, when its bytes
    // would not come back unchanged from its text, when an inserted character has no form in
    // its encoding, or when the write fails; the file is then as it was.
    virtual void Save(const std::wstring& sPath);
    // Inserts at nStart; returns (and stores in nEnd) the position after the text. A line break
    // inserted takes the kind of the file's first one as it was read (LF when it had none).
    virtual int Insert(int nStart, const std::wstring& sText, int& nEnd);
    virtual void Delete(int nStart, int nEnd);
    virtual std::wstring GetText() const { return m_sText; }
    // The replacements of a run, in text order and not overlapping, in one pass over the text.
    // CWorkError, before anything changes, for one out of order or outside the text.
    void ReplaceRanges(const std::vector<SReplacement>& aReplacements);
    // The whole text anew. With as many line breaks as before they keep their kinds in order;
    // otherwise those in the unchanged head and tail keep theirs, the others take the first kind.
    virtual void SetText(const std::wstring& sText);

    const std::wstring& Text() const { return m_sText; }
    QM::Encoding::IEnc* GetEncoding() const { return m_pEncoding; }
    // Whether the bytes read come back unchanged from the text (false until a file is read).
    bool IsFaithful() const;

private:
    // The file's bytes; false when it is no regular file or cannot be read.
    static bool ReadBytes(const std::wstring& sPath, std::string& bytes);
    // The bytes' text and the kind of each line break, read as a document reads the file; the
    // encoding they were read in. With a filter, a text that in that encoding certainly holds
    // no match stays empty; with pbSearchBytes too, so does one read as UTF-8 whose bytes the
    // filter can search with escapes, and *pbSearchBytes is then true.
    static QM::Encoding::IEnc* Decode(QM::Encoding::IEncoding* pService, const std::string& bytes,
                                      std::wstring& sText, std::vector<std::uint8_t>* pBreaks,
                                      const CFilePrefilter* pFilter = nullptr, bool* pbSearchBytes = nullptr);
    // The bytes of the text in the store's encoding, its line breaks as they were.
    std::string Encode(bool& bLossy) const;
    // The number of line breaks before nPos.
    std::size_t BreaksBefore(int nPos) const;
    void CheckPos(int nPos, const char* szText) const;
    // Settles m_bFaithful against the bytes read, once, while the text is still as read.
    void CheckFaithful() const;

    QM::Encoding::IEnc* m_pEncoding;
    QM::Encoding::IEncoding* m_pService;
    // Every line break a single "\n".
    std::wstring m_sText;
    // The kind of each "\n" of m_sText in order (the text file reader's CR LF, LF or CR).
    std::vector<std::uint8_t> m_aBreaks;
    // The kind the breaks that edits bring take.
    std::uint8_t m_nNewBreak;
    // The bytes read, until CheckFaithful has compared them with the text's.
    mutable std::string m_sReadBytes;
    mutable bool m_bChecked = true;
    mutable bool m_bFaithful = false;
};

} // namespace QM::Find
