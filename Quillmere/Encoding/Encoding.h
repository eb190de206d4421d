#pragma once
// The host's encodings service: the list of encodings the system offers, detection of a
// file's encoding, and the user's default encoding and line break.
//
// Linux has no ANSI or OEM code page of its own. The layer's ANSI page (Win::GetACP) is UTF-8
// unless QM_ANSI_CODEPAGE names an 8-bit page; since the list offers UTF-8 only through its
// "UTF_8" entry, an ANSI page of UTF-8 stands for that entry (-4). The OEM page is the layer's
// choice (Win::GetOEMCP).

#include "Interface/Encoding/IEncoding.h"

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IASManager;
class IPreferenceVariable;
} // namespace QM::SDK

namespace QM::Encoding
{

// Base of every encoding object: shared, never changed once built, carries the validity word.
class CEnc : public IEnc, public QM::Base::IBase
{
public:
    void Release() override { delete this; }
    ~CEnc() override = default;
};

// A code page of the system.
class CEncSys : public CEnc
{
public:
    CEncSys(std::wstring sName, int nCodePage) : m_sName(std::move(sName)), m_nCodePage(nCodePage) {}
    std::wstring GetName() override { return m_sName; }
    int GetCodePage() override { return m_nCodePage; }
    int SkipBOM(const StringBuffer&) override { return 1; }
    void WriteBOM(StringBuffer&) override {}
    std::wstring Decode(const StringBuffer& buffer) override;
    StringBuffer* Encode(const std::wstring& sText) override;

private:
    std::wstring m_sName;
    int m_nCodePage;
};

// UTF-8 with byte-order mark (-3).
class CEncUtf8 : public CEnc
{
public:
    std::wstring GetName() override { return L"UTF_8 With BOM"; }
    int GetCodePage() override { return -3; }
    int SkipBOM(const StringBuffer& buffer) override;
    void WriteBOM(StringBuffer& buffer) override;
    std::wstring Decode(const StringBuffer& buffer) override;
    StringBuffer* Encode(const std::wstring& sText) override;
};

// UTF-8 without byte-order mark (-4): a mark in the data is read as U+FEFF.
class CEncUtf8NoBOM : public CEncUtf8
{
public:
    std::wstring GetName() override { return L"UTF_8"; }
    int GetCodePage() override { return -4; }
    int SkipBOM(const StringBuffer&) override { return 0; }
    void WriteBOM(StringBuffer&) override {}
    StringBuffer* Encode(const std::wstring& sText) override;
};

// UTF-16 with byte-order mark; characters beyond U+FFFF travel as surrogate pairs.
class CEncUtf16 : public CEnc
{
public:
    int SkipBOM(const StringBuffer& buffer) override;
    void WriteBOM(StringBuffer& buffer) override;
    std::wstring Decode(const StringBuffer& buffer) override;
    StringBuffer* Encode(const std::wstring& sText) override;

protected:
    virtual bool IsBigEndian() const = 0;
};

class CEncUtf16BE : public CEncUtf16
{
public:
    std::wstring GetName() override { return L"UNICODE-16BE"; }
    int GetCodePage() override { return -1; }

protected:
    bool IsBigEndian() const override { return true; }
};

class CEncUtf16LE : public CEncUtf16
{
public:
    std::wstring GetName() override { return L"UNICODE-16LE"; }
    int GetCodePage() override { return -2; }

protected:
    bool IsBigEndian() const override { return false; }
};

// One record of the detection's scoring.
struct SCodePageScore
{
    int nCodePage = 0;
    int nControls = 0;
    int nSymbols = 0;
};

class CEncoding : public IEncoding
{
public:
    CEncoding();
    ~CEncoding() override;
    CEncoding(const CEncoding&) = delete;
    CEncoding& operator=(const CEncoding&) = delete;

    void Release() override {} // owned by the application

    // Registers "default_encoding" and "default_linebreak" on the page "IDE/General".
    void RegisterPreferences(QM::SDK::IApplication* pApp);
    void RegisterPreferences(QM::SDK::IASManager* pManager);

    IEnc* DetectEncoding(const IEnc::StringBuffer& buffer) override;
    const std::vector<IEnc*>& GetEncodings() override;
    IEnc* GetEncoding(int nCodePage) override;
    IEnc* GetDefaultEncoding() override;
    std::wstring GetDefaultLineBreak() override;

    // The code-page number of the ANSI page as the list names it (-4 when it is UTF-8).
    static int GetAnsiCodePage();
    static int GetOemCodePage();
    // The display name of a code page of the system: "1252 (ANSI - Latin I)".
    static std::wstring CodePageName(unsigned nCodePage);
    // The control and symbol counts of bytes read in a code page (line breaks not counted).
    static SCodePageScore Score(int nCodePage, const char* pData, int nLength);
    // The scoring's choice among records: the ANSI page, else the OEM page, else 0 (none).
    static int ChooseAmong(const std::vector<SCodePageScore>& aScores);

private:
    IEnc* FindEncoding(int nCodePage);

    QM::SDK::IPreferenceVariable* m_pDefaultEncoding = nullptr;
    QM::SDK::IPreferenceVariable* m_pDefaultLineBreak = nullptr;
};

} // namespace QM::Encoding
