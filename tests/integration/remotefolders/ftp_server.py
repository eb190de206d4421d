#!/usr/bin/python3
"""An FTP server on loopback for the remote-folder tests (Debian's python3-pyftpdlib).

Usage: ftp_server.py ROOT USER PASSWORD [--slow] [--stall] [--hostile] [--tls=CERT.pem]
Binds 127.0.0.1 port 0 and prints "PORT <n>" once it listens. --slow takes uploads at 32 KB/s,
so that a test can end the server in the middle of one; --stall stops answering on a data
connection after its first 64 KB (nothing more is read or sent, nothing is closed), so that
only the client's time-out can end the transfer; --hostile lists "../escape.php" and
"a/b" in every folder besides what is there; --tls asks for TLS on the commands and the data
(explicit FTPS) with the certificate and key in CERT.pem."""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import DTPHandler, FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


class HostileFS(AbstractedFS):
    EXTRA = ['../escape.php', 'a/b']

    def format_mlsx(self, basedir, listing, perms, facts, ignore_err=True):
        yield from super().format_mlsx(basedir, listing, perms, facts, ignore_err)
        for name in self.EXTRA:
            yield ('type=file;size=5;modify=20260101000000; %s\r\n' % name).encode('utf8')

    def format_list(self, basedir, listing, ignore_err=True):
        yield from super().format_list(basedir, listing, ignore_err)
        for name in self.EXTRA:
            yield ('-rw-r--r--   1 owner    group           5 Jan 01 00:00 %s\r\n' % name).encode('utf8')


class StallingDTPHandler(DTPHandler):
    LIMIT = 64 * 1024
    stalled = False

    def _stall(self):
        self.stalled = True
        self.del_channel()

    def modify_ioloop_events(self, events, logdebug=False):
        if not self.stalled:
            super().modify_ioloop_events(events, logdebug)

    def handle_read(self):
        if self.stalled:
            return
        super().handle_read()
        if self.tot_bytes_received >= self.LIMIT:
            self._stall()

    handle_read_event = handle_read

    def send(self, data):
        if self.stalled:
            return 0
        result = super().send(data[:self.LIMIT])
        if self.tot_bytes_sent >= self.LIMIT:
            self._stall()
        return result


def main():
    root, user, password = sys.argv[1:4]
    flags = set(a for a in sys.argv[4:] if not a.startswith('--tls='))
    tls = [a[len('--tls='):] for a in sys.argv[4:] if a.startswith('--tls=')]
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm='elradfmwMT')
    handler = FTPHandler
    if tls:
        from pyftpdlib.handlers import TLS_FTPHandler
        handler = TLS_FTPHandler
        handler.certfile = tls[0]
        handler.tls_control_required = True
        handler.tls_data_required = True
    handler.authorizer = authorizer
    handler.passive_ports = None
    handler.banner = 'test server ready'
    if '--slow' in flags:
        dtp = ThrottledDTPHandler
        dtp.read_limit = 32 * 1024
        handler.dtp_handler = dtp
    if '--stall' in flags:
        handler.dtp_handler = StallingDTPHandler
        handler.use_sendfile = False  # the file goes through send, where it stops
    if '--hostile' in flags:
        handler.abstracted_fs = HostileFS
    logging.basicConfig(level=logging.WARNING)
    logging.getLogger('pyftpdlib').setLevel(logging.WARNING)
    server = FTPServer(('127.0.0.1', 0), handler)
    print('PORT %d' % server.socket.getsockname()[1], flush=True)
    server.serve_forever(timeout=0.2)


if __name__ == '__main__':
    main()
