#!/usr/bin/python3
# The name server of scripts/sin-red.sh, on 127.0.0.2: it reads every question and answers none, as a
# name server nobody reaches, but those for names under "no-existe.prueba", which it says do not
# exist (NXDOMAIN), under "sin-servicio.prueba", which it cannot resolve (SERVFAIL), as a name
# server with no network behind it says, and under "doble.prueba", which stand for 127.0.0.1 and
# ::1, as a name with addresses of both families does. Makes the file LISTO once it listens; runs
# until it is ended, or its parent is. `servidor_nombres.py LISTO`.
import os, socket, struct, sys, threading, time

NO_EXISTE, SIN_SERVICIO = 3, 2
A, AAAA = 1, 28
DOBLE = {A: socket.inet_pton(socket.AF_INET, "127.0.0.1"), AAAA: socket.inet_pton(socket.AF_INET6, "::1")}


def codigo_para(nombre):
    if nombre.endswith("no-existe.prueba"):
        return NO_EXISTE
    if nombre.endswith("sin-servicio.prueba"):
        return SIN_SERVICIO
    return None


def servir(s):
    while True:
        pregunta, quien = s.recvfrom(4096)
        if len(pregunta) < 12:
            continue
        # The question name, label by label, and the end of the question section.
        partes, i = [], 12
        while i < len(pregunta) and pregunta[i] != 0:
            partes.append(pregunta[i + 1:i + 1 + pregunta[i]].decode("ascii", "replace").lower())
            i += 1 + pregunta[i]
        nombre, fin = ".".join(partes), i + 5
        codigo = codigo_para(nombre)
        if nombre.endswith("doble.prueba"):
            # The answer of its type, or none of another, pointing back at the question's name.
            tipo = struct.unpack(">H", pregunta[fin - 4:fin - 2])[0]
            datos = DOBLE.get(tipo)
            banderas = bytes([0x84 | (pregunta[2] & 0x79), 0x80])
            cuenta = b"\x00\x01\x00\x01" if datos else b"\x00\x01\x00\x00"
            respuesta = struct.pack(">HHHIH", 0xC00C, tipo, 1, 60, len(datos)) + datos if datos else b""
            s.sendto(pregunta[:2] + banderas + cuenta + b"\x00\x00\x00\x00" + pregunta[12:fin] + respuesta, quien)
        elif codigo is not None:
            # The same id and question, marked as an answer with that code and no records.
            banderas = bytes([0x80 | (pregunta[2] & 0x79), 0x80 | codigo])
            s.sendto(pregunta[:2] + banderas + b"\x00\x01\x00\x00\x00\x00\x00\x00" + pregunta[12:fin], quien)


s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.2", 53))
threading.Thread(target=servir, args=(s,), daemon=True).start()
open(sys.argv[1], "w").close()
padre = os.getppid()
while os.getppid() == padre:
    time.sleep(0.5)
