#include "Editor/Components/View/CommonWordChars.h"

#include "Interface/Base/Check.h"
#include "Lib/buffer/CharTypes.h"

namespace QM::Editor
{

namespace
{

constexpr const char* kWordCharsSource = "Editor/Components/View/CommonWordChars";

// The same delimiter set as the buffer's own word moves, so that a word is the
// same word for the view and for the text model.
using TService = QM::Base::CCommonCharTypesService;

} // namespace

CCommonWordChars& COwnedCharType::Owner()
{
    QM::Base::CheckAlive(QM::Base::IsAlive(m_pOwner), __LINE__, kWordCharsSource);
    return *m_pOwner;
}

bool CWordCharType::Test(wchar_t ch)
{
    return Owner().IsDigit(ch) || Owner().IsWordChar(ch);
}

bool CSpaceCharType::Test(wchar_t ch)
{
    return Owner().IsSpace(ch);
}

bool CDelCharType::Test(wchar_t ch)
{
    return Owner().IsDelimiter(ch);
}

CCommonWordChars::CCommonWordChars()
    : m_aTypes{new CWordCharType(this), new CDelCharType(this), new CSpaceCharType(this)}
{
}

CCommonWordChars::~CCommonWordChars()
{
    for (ICharType* pType : m_aTypes)
        delete pType;
}

bool CCommonWordChars::IsWordChar(wchar_t ch)
{
    return !TService::IsDelimiter(ch);
}

bool CCommonWordChars::IsDigit(wchar_t ch)
{
    return TService::IsDigit(ch);
}

bool CCommonWordChars::IsDelimiter(wchar_t ch)
{
    return !IsSpace(ch) && !IsWordChar(ch);
}

bool CCommonWordChars::IsSpace(wchar_t ch)
{
    return TService::IsSpace(ch);
}

ICharType* CCommonWordChars::GetCharType(wchar_t ch)
{
    for (ICharType* pType : m_aTypes)
        if (pType->Test(ch))
            return pType;
    throw QM::Base::CCriticalError(std::string("FALSE"), __LINE__, kWordCharsSource);
}

} // namespace QM::Editor
