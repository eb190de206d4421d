#pragma once
// Reading and writing text files in an 8-bit code page, UTF-8 (with or without byte-order
// mark) or UTF-16 (either byte order), line by line or whole, over the layer's file object (or,
// for reading, bytes already in memory). The writer has a 1024-byte buffer of its own; the
// reader decodes 64 KiB at a time, a whole block in one conversion, and finds the line breaks in
// the decoded text.
//
// Code pages: 0 or more an 8-bit (or double-byte) page, 0 the ANSI page; -1 UTF-16 big-endian,
// -2 UTF-16 little-endian, -3 UTF-8 written with a byte-order mark, -4 UTF-8 without; -1000
// "unknown" (a result of FindUtfEnc only).
//
// Documents load through the reader, so every byte survives a read and a write in the same
// encoding: bytes that are not valid UTF-8 become U+DC80..U+DCFF and are written back as they
// were (Win/CodePage.h), characters beyond U+FFFF are read and written as one character, and
// no character of the text is ever dropped.
//
// Reader and writer own their file when they opened it by path; they are move-only, so no two
// objects ever close one file.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Win
{
class CFile;
}

namespace QM::TextFile
{

constexpr int kCodePageAnsi = 0;
constexpr int kUtf16BE = -1;
constexpr int kUtf16LE = -2;
constexpr int kUtf8 = -3;      // with byte-order mark
constexpr int kUtf8NoBOM = -4; // without
constexpr int kUnknownEncoding = -1000;

// Line-break kinds: seen while reading, used by the 8-bit writer.
constexpr int kLineBreakCRLF = 1;
constexpr int kLineBreakLF = 2;
constexpr int kLineBreakCR = 3;
constexpr int kLineBreakNone = 4;

} // namespace QM::TextFile

class CTextFileBase
{
public:
    CTextFileBase();
    virtual ~CTextFileBase();
    CTextFileBase(CTextFileBase&& other) noexcept;
    CTextFileBase& operator=(CTextFileBase&& other) noexcept;
    CTextFileBase(const CTextFileBase&) = delete;
    CTextFileBase& operator=(const CTextFileBase&) = delete;

    // Closes an owned file and lets go of it; a file given by the caller stays open. Always 1.
    virtual int Close();
    virtual int IsOpen() const;
    int GetEncoding() const { return m_nCodePage; }
    void SetEncoding(int& nCodePage) { m_nCodePage = nCodePage; }
    // The line-break kind seen so far (reader) or used by WriteEndl (writer).
    int GetLineBreak() const { return m_nLineBreak; }
    void SetLineBreak(int nKind) { m_nLineBreak = nKind; }

    // Conversions with the object's code page (0 or more); an unknown page gives an empty result.
    void CharToWstring(const char* pszText, std::wstring& out) const;
    void CharToWstring(std::string_view bytes, std::wstring& out) const;
    void WcharToString(const wchar_t* pszText, std::string& out) const;
    void WcharToString(std::wstring_view text, std::string& out, bool* pbLossy = nullptr) const;

protected:
    static constexpr int kBufferSize = 1024;

    // Takes a file the object opened itself (owned) or the caller's (not owned).
    void AttachFile(std::unique_ptr<Win::CFile> pOwned);
    void AttachFile(Win::CFile* pFile);
    void ReleaseFile();

    int m_nLineBreak = QM::TextFile::kLineBreakNone;
    int m_nCodePage = 0;
    Win::CFile* m_pFile = nullptr;
    std::unique_ptr<Win::CFile> m_pOwnedFile; // set when the object owns m_pFile
    bool m_bEof = false;                      // reader only
    std::array<char, kBufferSize> m_aBuffer{};
    int m_nBufferIndex = -1; // last byte consumed (reader) or written (writer); -1 when empty
    int m_nBufferCount = 0;  // valid bytes (reader)
};

class CTextFileRead : public CTextFileBase
{
public:
    // Opens the file itself. A byte-order mark at the start (UTF-16 either way round, UTF-8)
    // decides the page whatever nCodePage asked for, and is skipped; the page read in is written
    // back into nCodePage. A file that cannot be opened leaves the reader closed and at its end.
    CTextFileRead(const wchar_t* pszPath, int& nCodePage);
    CTextFileRead(const std::wstring& sPath, int& nCodePage) : CTextFileRead(sPath.c_str(), nCodePage) {}
    // Reads a file the caller opened and keeps. A byte-order mark decides the page, as above.
    CTextFileRead(Win::CFile* pFile, int nCodePage);
    // Reads bytes already in memory (a file read whole), exactly as a file holding them would
    // read; they must outlive the reader. A byte-order mark decides the page, as above.
    CTextFileRead(std::string_view bytes, int& nCodePage);
    ~CTextFileRead() override;
    CTextFileRead(CTextFileRead&& other) noexcept;
    CTextFileRead& operator=(CTextFileRead&& other) noexcept;

    int Close() override;
    int IsOpen() const override;

    // The next line without its line break; false once the end was reached before the call. A
    // file ending in a line break gives one more, empty, line.
    bool ReadLine(std::wstring& sLine);
    // The break that ended the line ReadLine gave last: CR LF, LF or CR, or kLineBreakNone for
    // the last line of the file, which the end of the file ends.
    int GetLastLineBreak() const { return m_nLastLineBreak; }
    // The rest of the file, its lines joined with sSeparator; false only when the file is not
    // open. pBreaks, when given, receives the kind of each break a separator stands for.
    bool Read(std::wstring& sText, const std::wstring& sSeparator = L"\n",
              std::vector<std::uint8_t>* pBreaks = nullptr);
    bool Eof() const { return m_bEof; }

    // Starts again from the first byte with another encoding, skipping its byte-order mark
    // (3 bytes for -3, 2 for -1 and -2) without checking it.
    void SetEncoding(int nCodePage);

    // The encoding the content shows: -2, -1 or -3 by the byte-order mark, -4 for valid UTF-8
    // (plain ASCII included), else -1000 (also for a file shorter than 2 bytes). Reading goes
    // on afterwards exactly where it stood, characters read ahead included.
    int FindUtfEnc();
    // The UTF-8 test of detection: every byte from 0x80 must start a sequence of 2 to 4 bytes
    // whose continuation bytes are 10xxxxxx; a sequence cut off by the end passes. Over-long
    // forms, surrogates and values past U+10FFFF are not checked.
    static int IsUtf8(const char* pData, int nLength);

private:
    // How the bytes become characters: UTF-8 (the ANSI page too when it is UTF-8), UTF-16, a
    // page of one byte per character, or a page of more converted a line at a time as it always
    // was (a lead byte before a break then stands alone).
    enum class EDecoding
    {
        Utf8,
        Utf16,
        SingleByte,
        Lines
    };
    EDecoding Decoding() const;
    void ReadBOM();
    // Back to the first byte, nothing read ahead.
    void Rewind();
    // Makes at least nBytes undecoded bytes ready (fewer at the end); false when fewer are.
    bool Fetch(std::size_t nBytes);
    // Bytes from the file or the memory into pDest; fewer than nBytes only at the end.
    std::size_t ReadSource(char* pDest, std::size_t nBytes);
    // Decodes the next block into m_sChars (what was there consumed); false at the end.
    bool Refill();
    // How many of the undecoded bytes decode now: all at the end, else all but a tail that the
    // bytes still to come may continue.
    std::size_t DecodableLength(bool bEnd) const;
    void Decode(std::string_view bytes);
    // Appends the characters up to a line break (CR LF, LF or a lone CR) or the end to sOut.
    void CollectLine(std::wstring& sOut);
    void NoteLineBreak(int nKind);
    std::uint64_t GuessCharacterCount() const;

    // Bytes read and not decoded yet: what a block left over (part of a character, or of an
    // 8-bit line) and what was fetched ahead of decoding.
    std::string m_sBytes;
    // The first so many of m_sBytes are such a tail: searched already, waiting for more.
    std::size_t m_nTail = 0;
    // Characters decoded and not yet given out from m_nChar on.
    std::wstring m_sChars;
    std::size_t m_nChar = 0;
    // The source has given its last byte.
    bool m_bSourceEnd = false;
    // Reading bytes in memory: the bytes, how far they were read, and whether still open.
    std::string_view m_memory;
    std::size_t m_nMemoryRead = 0;
    bool m_bMemoryOpen = false;
    int m_nLastLineBreak = QM::TextFile::kLineBreakNone;
    // The decoding of the page last asked about (the page may change under the reader).
    mutable int m_nDecodingPage = QM::TextFile::kUnknownEncoding;
    mutable EDecoding m_eDecoding = EDecoding::Utf8;
};

class CTextFileWrite : public CTextFileBase
{
public:
    // Writes the whole file at Close: the text goes to a temporary file beside the target that
    // then replaces it, so a failed save leaves the old file whole. When the folder takes no new
    // files but the file itself may be written, the file is written in place instead, after the
    // text was put in a temporary file elsewhere and checked (Win::WriteFileInPlace). The writer
    // is not open when the file can be reached neither way (missing folder, a folder at the path,
    // no right to write); writing and Close then fail. The byte-order mark of the code page
    // comes first.
    CTextFileWrite(const wchar_t* pszPath, int nCodePage);
    CTextFileWrite(const std::wstring& sPath, int nCodePage) : CTextFileWrite(sPath.c_str(), nCodePage) {}
    // Writes into a file the caller opened and keeps, through the buffer.
    CTextFileWrite(Win::CFile* pFile, int nCodePage);
    // Writes out and closes as Close does; when it runs because an exception leaves the scope,
    // an owned file is left as it was instead of receiving a partial text.
    ~CTextFileWrite() override;
    CTextFileWrite(CTextFileWrite&& other) noexcept;
    CTextFileWrite& operator=(CTextFileWrite&& other) noexcept;

    // 1 on success, 0 when the buffer could not be written out.
    int Write(const wchar_t* pszText);
    int Write(std::wstring_view text);
    int WriteEndl();
    CTextFileWrite& operator<<(const wchar_t* pszText);
    CTextFileWrite& operator<<(wchar_t ch);

    // Writes out the buffer (and, for a file opened by path, replaces the file). A failure shows
    // the system's reason and returns 0; so does a writer that never had its file, without a box.
    int Close() override;
    int IsOpen() const override;

    // True once a character had no form in the code page and was written as a substitute.
    bool IsLossy() const { return m_bLossy; }

private:
    void WriteBOM();
    int WriteBytes(std::string_view bytes);
    int WriteByte(char b);
    int Flush();
    void Fail(const std::string& sReason);

    std::wstring m_sPath;     // the target of a writer that opened by path
    bool m_bPathOpen = false; // such a writer can still write its file
    bool m_bInPlace = false;  // ... over the old one, its folder taking no new files
    bool m_bFailed = false;   // never had its file, or a write failed: Close reports it
    std::string m_sContent;   // what such a writer has written so far
    bool m_bLossy = false;
    int m_nUncaught = 0; // exceptions in flight when the writer was made
};
