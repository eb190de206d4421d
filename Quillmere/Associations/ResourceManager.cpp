#include "Quillmere/Associations/ResourceManager.h"

#include "Interface/Base/Exception.h"
#include "Win/Gui/Image.h"

// The pictures are compiled into this static library: their registration
// must be asked for (from outside any namespace, as the toolkit requires).
static void InitResources()
{
    WIN_REGISTER_RESOURCES(IconListImages);
}

namespace
{

constexpr Win::COLORREF kTransparent = 0x00C0C0C0; // RGB(192, 192, 192)
constexpr const char* kSource = "App\\App\\ResourceManager";

} // namespace

CResourceManager::CResourceManager()
    : m_pMainIconList(std::make_unique<Win::CImageList>()),
      m_pTextEditIconList(std::make_unique<Win::CImageList>())
{
}

CResourceManager::~CResourceManager() = default;

bool CResourceManager::LoadImages()
{
    InitResources();
    const bool bMain = m_pMainIconList->Create(kMainBitmap, 16, 5, kTransparent);
    const bool bTextEdit = m_pTextEditIconList->Create(kTextEditBitmap, 16, 5, kTransparent);
    return bMain && bTextEdit;
}

int CResourceManager::GetMainIconCount() const
{
    return m_pMainIconList->IsCreated() ? m_pMainIconList->GetImageCount() : 0;
}

int CResourceManager::GetTextEditIconCount() const
{
    return m_pTextEditIconList->IsCreated() ? m_pTextEditIconList->GetImageCount() : 0;
}

Win::HICON CResourceManager::GetMainIcon(int nPos)
{
    if (!(0 <= nPos && nPos < GetMainIconCount()))
        throw QM::Base::CWorkError(std::wstring(L"(0 <= nPos) && (nPos < m_MainIconList.GetImageCount())"),
                                   __LINE__, kSource);
    return m_pMainIconList->ExtractIcon(nPos);
}

Win::HICON CResourceManager::GetTextEditIcon(int nPos)
{
    if (!(0 <= nPos && nPos < GetTextEditIconCount()))
        throw QM::Base::CWorkError(
            std::wstring(L"(0 <= nPos) && (nPos < m_TextEditIconList.GetImageCount())"), __LINE__, kSource);
    return m_pTextEditIconList->ExtractIcon(nPos);
}
