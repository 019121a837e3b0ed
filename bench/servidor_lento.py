#!/usr/bin/python3
# A slow HTTP/1.1 server on 127.0.0.1 for the benchmarks: it serves the files of CARPETA, keeps
# connections alive, takes 100 ms to accept each new connection and 50 ms before each answer, as a
# distant server would. Writes its port to ARCHIVO once it listens; runs until its parent ends.
import functools, http.server, os, sys, threading, time

carpeta, archivo = sys.argv[1], sys.argv[2]


class Lento(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def setup(self):
        time.sleep(0.1)
        super().setup()

    def send_head(self):
        time.sleep(0.05)
        return super().send_head()

    def log_message(self, *args):
        pass


class Servidor(http.server.ThreadingHTTPServer):
    request_queue_size = 64
    daemon_threads = True


servidor = Servidor(("127.0.0.1", 0), functools.partial(Lento, directory=carpeta))
threading.Thread(target=servidor.serve_forever, daemon=True).start()
temporal = archivo + ".tmp"
open(temporal, "w").write("%d\n" % servidor.server_address[1])
os.rename(temporal, archivo)
padre = os.getppid()
while os.getppid() == padre:
    time.sleep(0.2)
