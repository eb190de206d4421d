#pragma once
// Text encodings offered by the host: one process-wide list of encoding objects (every code
// page of the system, UTF-8 without and with byte-order mark, UTF-16 big and little endian),
// detection of a file's encoding, decoding and encoding. An encoding travels between
// components as a pointer to one of the list's IEnc objects or as its code-page number: a
// code page of the system, -1 UTF-16 big endian, -2 UTF-16 little endian, -3 UTF-8 with
// byte-order mark, -4 UTF-8 without.
//
// The encoding objects never change once built, so any thread may decode and encode with them.

#include "Interface/Base/IBase.h"

#include <cstring>
#include <string>
#include <vector>

namespace QM::Encoding
{

// A code-page number that names no encoding: the file's own encoding is detected.
inline constexpr int kNoCodePage = -1000;

class IEnc
{
public:
    // The byte block that crosses the interface: m_nLength bytes at m_pData, followed by one
    // NUL byte that is not counted. The block owns its bytes.
    class StringBuffer
    {
    public:
        StringBuffer() = default;
        // nLength zero bytes.
        explicit StringBuffer(int nLength) { Allocate(nLength); }
        StringBuffer(const char* pData, int nLength)
        {
            Allocate(nLength);
            if (nLength > 0)
                std::memcpy(m_pData, pData, std::size_t(nLength));
        }
        explicit StringBuffer(const std::string& s) : StringBuffer(s.data(), int(s.size())) {}
        virtual ~StringBuffer() { delete[] m_pData; }
        StringBuffer(const StringBuffer&) = delete;
        StringBuffer& operator=(const StringBuffer&) = delete;

        std::string ToString() const
        {
            return m_pData ? std::string(m_pData, std::size_t(m_nLength)) : std::string();
        }

        char* m_pData = nullptr;
        int m_nLength = 0;
        // Set by Encode when a character had no form in the encoding and a substitute was
        // written in its place.
        bool m_bLossy = false;

    private:
        void Allocate(int nLength)
        {
            m_nLength = nLength < 0 ? 0 : nLength;
            m_pData = new char[std::size_t(m_nLength) + 1]();
        }
    };

    // Destroys the object; only the list's owner calls it.
    virtual void Release() = 0;
    virtual std::wstring GetName() = 0;
    virtual int GetCodePage() = 0;
    // 1 when the block starts with this encoding's byte-order mark (Decode then skips it).
    virtual int SkipBOM(const StringBuffer& buffer) = 0;
    // Puts the byte-order mark at the front of the block, within its length.
    virtual void WriteBOM(StringBuffer& buffer) = 0;
    virtual std::wstring Decode(const StringBuffer& buffer) = 0;
    // A new block, owned by the caller, with the byte-order mark first.
    virtual StringBuffer* Encode(const std::wstring& sText) = 0;
    virtual ~IEnc() = default;
};

class IEncoding : public QM::Base::IBase
{
public:
    // The encoding of a file's whole content; never null.
    virtual IEnc* DetectEncoding(const IEnc::StringBuffer& buffer) = 0;
    // The list, in list order.
    virtual const std::vector<IEnc*>& GetEncodings() = 0;
    // The entry of that code-page number, else the default encoding.
    virtual IEnc* GetEncoding(int nCodePage) = 0;
    // The user's choice ("default_encoding"), else the entry of the ANSI code page.
    virtual IEnc* GetDefaultEncoding() = 0;
    // "\r\n" for "Windows", "\r" for "Mac", "\n" otherwise ("default_linebreak", "Unix" unless
    // the user chose another).
    virtual std::wstring GetDefaultLineBreak() = 0;
};

// The encoding a code-page number asks for: null for kNoCodePage (detect it) or without a list.
inline IEnc* EncodingOfCodePage(IEncoding* pEncoding, int nCodePage)
{
    return nCodePage != kNoCodePage && pEncoding ? pEncoding->GetEncoding(nCodePage) : nullptr;
}

} // namespace QM::Encoding
