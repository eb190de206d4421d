#pragma once
// For the download tests: a router of the fixture server that answers /slow.zip with 100 MB,
// announced whole and sent 64 KB every 10 ms, for a stop to break off long before its end.

namespace PluginKitTests
{

inline constexpr const char kSlowArchiveRouter[] = R"PY(import time
def route(handler, path):
    if path != '/slow.zip':
        return False
    total = 100 * 1024 * 1024
    handler.send_response(200)
    handler.send_header('Content-Type', 'application/zip')
    handler.send_header('Content-Length', str(total))
    handler.end_headers()
    piece = b'z' * 65536
    sent = 0
    try:
        while sent < total:
            handler.wfile.write(piece)
            handler.wfile.flush()
            sent += len(piece)
            time.sleep(0.01)
    except OSError:
        pass
    handler.close_connection = True
    return True
)PY";

} // namespace PluginKitTests
