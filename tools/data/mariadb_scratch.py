"""A MariaDB 10.11 server of a generator's own, for reading what the server itself knows.

query_scratch_server(queries) installs a data folder with mariadb-install-db in a temporary
folder, starts mariadbd there on a private socket without networking, runs each query with the
mariadb client (--batch --raw --skip-column-names), stops the server, removes the folder, and
answers each query's output lines in order, with the server's version.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time


def query_scratch_server(queries, prefix='qm_mariadb_'):
    version = subprocess.run(['mariadbd', '--version'], check=True, capture_output=True, text=True).stdout
    if ' 10.11.' not in version:
        sys.exit('mariadbd is not 10.11: ' + version.strip())
    folder = tempfile.mkdtemp(prefix=prefix)
    data, sock = os.path.join(folder, 'data'), os.path.join(folder, 'mysqld.sock')
    user = '--user=' + os.environ.get('USER', 'root')
    server = None
    try:
        # The install fills the help tables from the server's own fill_help_tables.sql.
        subprocess.run(['mariadb-install-db', '--no-defaults', user, '--datadir=' + data,
                        '--auth-root-authentication-method=socket'],
                       check=True, capture_output=True)
        server = subprocess.Popen(['mariadbd', '--no-defaults', user, '--datadir=' + data, '--socket=' + sock,
                                   '--skip-networking', '--pid-file=' + os.path.join(folder, 'mysqld.pid'),
                                   '--log-error=' + os.path.join(folder, 'error.log')])
        client = ['mariadb', '--no-defaults', '--socket=' + sock, '-u', 'root', '--batch', '--raw',
                  '--skip-column-names']
        for _ in range(150):
            if subprocess.run(client + ['-e', 'SELECT 1'], capture_output=True).returncode == 0:
                break
            if server.poll() is not None:
                break
            time.sleep(0.2)
        else:
            server.poll()
        if server.returncode is not None:
            sys.exit('the MariaDB server did not answer: ' + open(os.path.join(folder, 'error.log')).read()[-2000:])
        outputs = []
        for query in queries:
            result = subprocess.run(client + ['-e', query], check=True, capture_output=True, text=True)
            outputs.append(result.stdout.splitlines())
        return outputs, version.strip()
    finally:
        if server is not None and server.poll() is None:
            server.terminate()
            server.wait(timeout=60)
        shutil.rmtree(folder, ignore_errors=True)
