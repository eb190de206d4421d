#pragma once
// What the HTTP client module (libqmpl_http.so, on Qt Network) offers Win::HttpGet. The module is
// loaded at the first request, so that a start that fetches nothing does not load Qt's network
// library and what it brings (Kerberos, GSSAPI, the proxy library).

#include "Win/Net/Http.h"

namespace Win::Http
{

// The module's entry, named kGet: the request made, as HttpGet describes it.
using GetFn = SHttpResult(const SHttpGet& request, const CStopFlag* pStop);
inline constexpr const char* kGet = "QmplHttpGet";
// Beside the layer's own library.
inline constexpr const wchar_t* kModuleName = L"libqmpl_http.so";

} // namespace Win::Http
