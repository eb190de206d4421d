#pragma once
// What Win::HttpGet and the HTTP client program (qmpl-http, on Qt Network) agree on. Each request
// runs in a short-lived process of that program, started beside the layer's own library: the
// program itself never loads Qt's network library and what it brings (OpenSSL, Kerberos, GSSAPI,
// the proxy library: some 8 MB resident once a secure request had been made, held to the end of
// the process), and what a request needs is given back when it ends.
//
// The request comes on the helper's standard input, not in its arguments (which every user of the
// machine can read, and an address may hold a password or a token): seven lines, in this order,
// the address and the agent name (UTF-8), "1" or "0" for the system's proxy, "1" or "0" for
// following redirects, the connect and the total time-out in milliseconds, the most bytes of a
// body. It writes on its standard output a first line "<EHttpError as a number> <status>", then
// the body of an answer, or the UTF-8 text of what went wrong; it exits 0 whenever it wrote that.

namespace Win::Http
{

// Beside the layer's own library.
inline constexpr const wchar_t* kHelperName = L"qmpl-http";
inline constexpr int kRequestLines = 7;

} // namespace Win::Http
