#pragma once
// The word, delimiter and blank classes of the editor: word-wise selection,
// auto indent and the word moves all ask one of these.

#include "Interface/Base/IBase.h"
#include "Interface/Editor/IWordChars.h"

#include <vector>

namespace QM::Editor
{

class CCommonWordChars;

// A class object answers through its owner, whose validity it tests first.
class COwnedCharType : public ICharType
{
public:
    explicit COwnedCharType(CCommonWordChars* pOwner) : m_pOwner(pOwner) {}

protected:
    CCommonWordChars& Owner();

private:
    CCommonWordChars* m_pOwner;
};

// Digits and word characters.
class CWordCharType : public COwnedCharType
{
public:
    using COwnedCharType::COwnedCharType;
    bool Test(wchar_t ch) override;
};

class CSpaceCharType : public COwnedCharType
{
public:
    using COwnedCharType::COwnedCharType;
    bool Test(wchar_t ch) override;
};

class CDelCharType : public COwnedCharType
{
public:
    using COwnedCharType::COwnedCharType;
    bool Test(wchar_t ch) override;
};

class CCommonWordChars : public IWordChars, public QM::Base::IBase
{
public:
    CCommonWordChars();
    ~CCommonWordChars() override;
    CCommonWordChars(const CCommonWordChars&) = delete;
    CCommonWordChars& operator=(const CCommonWordChars&) = delete;

    void Release() override { delete this; }

    // IWordChars
    bool IsWordChar(wchar_t ch) override;
    bool IsDigit(wchar_t ch) override;
    bool IsDelimiter(wchar_t ch) override;
    bool IsSpace(wchar_t ch) override;
    // Raises CCriticalError "FALSE" when no class takes ch (never with these three).
    ICharType* GetCharType(wchar_t ch) override;

    // The class objects, for comparing what GetCharType returns.
    ICharType* GetWordType() { return m_aTypes[0]; }
    ICharType* GetDelimiterType() { return m_aTypes[1]; }
    ICharType* GetSpaceType() { return m_aTypes[2]; }

private:
    // Owned, in the order word, delimiter, blank.
    std::vector<ICharType*> m_aTypes;
};

} // namespace QM::Editor
