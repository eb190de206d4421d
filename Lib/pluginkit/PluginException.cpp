#include "Lib/pluginkit/PluginException.h"

#include "Win/CodePage.h"

#include <cwchar>

namespace QM::PluginKit
{

std::wstring ErrorTextOf(const std::exception_ptr& error)
{
    constexpr const wchar_t* kCritical = L"Critical error: ";
    try
    {
        std::rethrow_exception(error);
    }
    catch (const QM::Base::CException& e)
    {
        std::wstring s = e.GetMessage();
        if (s.rfind(kCritical, 0) == 0)
            s.erase(0, std::wcslen(kCritical));
        return s;
    }
    catch (const std::exception& e)
    {
        return Win::FromUtf8(e.what());
    }
    catch (...)
    {
        return L"unknown error";
    }
}

} // namespace QM::PluginKit
