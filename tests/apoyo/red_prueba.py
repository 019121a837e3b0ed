#!/usr/bin/python3
# The network a test of the transfers needs beyond a plain HTTP server, on 127.0.0.1: HTTPS servers
# with the certificates of a certificate authority of their own, and an HTTP proxy that alone knows
# the name "solo-proxy.example" (it stands for 127.0.0.1) and writes down every request it gets;
# beside it "proxy-clave", the same proxy asking for the user "usuario" and the password "secreto"
# (407 otherwise), as a company's proxy does.
# CARPETA receives ca.pem, proxy.log, conexiones.log (the port of each connection accepted) and, once everything listens, "puertos": one "name port" line
# for each server: buena, caducada, otro-nombre, sin-confianza, tls10, proxy, proxy-clave. Every
# HTTPS server answers any GET with 200 and the body "hola". Runs until it is ended, or its parent is.
import base64, datetime, os, select, socket, ssl, sys, threading, time
from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID
import ipaddress

carpeta = sys.argv[1]
ahora = datetime.datetime.now(datetime.timezone.utc)
dia = datetime.timedelta(days=1)


def nombre(texto):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, texto)])


def certificado(sujeto, clave, emisor, clave_emisor, desde, hasta, nombres, ca=False):
    c = (x509.CertificateBuilder().subject_name(nombre(sujeto)).issuer_name(nombre(emisor))
         .public_key(clave.public_key()).serial_number(x509.random_serial_number())
         .not_valid_before(desde).not_valid_after(hasta)
         .add_extension(x509.BasicConstraints(ca=ca, path_length=None), critical=True))
    if nombres:
        c = c.add_extension(x509.SubjectAlternativeName(nombres), critical=False)
    return c.sign(clave_emisor, hashes.SHA256())


def pem(objeto):
    return objeto.public_bytes(serialization.Encoding.PEM)


clave_ca = ec.generate_private_key(ec.SECP256R1())
ca = certificado("CA de prueba", clave_ca, "CA de prueba", clave_ca, ahora - dia, ahora + 30 * dia, None, ca=True)
open(os.path.join(carpeta, "ca.pem"), "wb").write(pem(ca))

locales = [x509.DNSName("localhost"), x509.IPAddress(ipaddress.ip_address("127.0.0.1")),
           x509.DNSName("solo-proxy.example")]
otra = ec.generate_private_key(ec.SECP256R1())
servidores = {
    "buena": (certificado("127.0.0.1", otra, "CA de prueba", clave_ca, ahora - dia, ahora + 30 * dia, locales), None),
    "caducada": (certificado("127.0.0.1", otra, "CA de prueba", clave_ca, ahora - 60 * dia, ahora - 30 * dia, locales), None),
    "otro-nombre": (certificado("otro.example", otra, "CA de prueba", clave_ca, ahora - dia, ahora + 30 * dia,
                                [x509.DNSName("otro.example")]), None),
    "sin-confianza": (certificado("127.0.0.1", otra, "127.0.0.1", otra, ahora - dia, ahora + 30 * dia, locales), None),
    "tls10": (certificado("127.0.0.1", otra, "CA de prueba", clave_ca, ahora - dia, ahora + 30 * dia, locales), ssl.TLSVersion.TLSv1),
}
archivo_clave = os.path.join(carpeta, "clave.pem")
open(archivo_clave, "wb").write(otra.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                                   serialization.NoEncryption()))


def escuchar():
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", 0))
    s.listen(16)
    return s


def leer_cabeceras(conexion):
    datos = b""
    while b"\r\n\r\n" not in datos:
        trozo = conexion.recv(4096)
        if not trozo:
            return None
        datos += trozo
    return datos


def atender_tls(contexto, conexion):
    try:
        with contexto.wrap_socket(conexion, server_side=True) as c:
            while leer_cabeceras(c):
                c.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nhola")
    except Exception:
        pass


conexiones = open(os.path.join(carpeta, "conexiones.log"), "a", buffering=1)


def servir_tls(s, cert, version):
    archivo = os.path.join(carpeta, "cert-%d.pem" % s.getsockname()[1])
    open(archivo, "wb").write(pem(cert))
    contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    contexto.load_cert_chain(archivo, archivo_clave)
    if version:
        contexto.minimum_version = contexto.maximum_version = version
        contexto.set_ciphers("DEFAULT:@SECLEVEL=0")
    while True:
        conexion, _ = s.accept()
        conexiones.write("%d\n" % s.getsockname()[1])
        threading.Thread(target=atender_tls, args=(contexto, conexion), daemon=True).start()


registro = open(os.path.join(carpeta, "proxy.log"), "a", buffering=1)


def destino(anfitrion):
    return "127.0.0.1" if anfitrion in ("solo-proxy.example", "127.0.0.1", "localhost") else None


def unir(a, b):
    try:
        while True:
            listos, _, _ = select.select([a, b], [], [])
            for s in listos:
                datos = s.recv(65536)
                if not datos:
                    return
                (b if s is a else a).sendall(datos)
    except Exception:
        pass
    finally:
        a.close()
        b.close()


CLAVE = b"Proxy-Authorization: Basic " + base64.b64encode(b"usuario:secreto")


def atender_proxy(conexion, pide_clave):
    cabeceras = leer_cabeceras(conexion)
    if not cabeceras:
        conexion.close()
        return
    primera, _, resto = cabeceras.partition(b"\r\n")
    if pide_clave and CLAVE.lower() not in [l.strip().lower() for l in resto.split(b"\r\n")]:
        conexion.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"prueba\"\r\n"
                         b"Content-Length: 0\r\nConnection: close\r\n\r\n")
        conexion.close()
        return
    metodo, objetivo, version = primera.decode().split(" ", 2)
    registro.write("%s %s\n" % (metodo, objetivo))
    if metodo == "CONNECT":
        anfitrion, _, puerto = objetivo.rpartition(":")
        ruta = None
    else:
        sin_esquema = objetivo.split("://", 1)[1]
        lugar, _, ruta = sin_esquema.partition("/")
        anfitrion, _, puerto = lugar.partition(":")
        puerto = puerto or "80"
    ip = destino(anfitrion)
    try:
        otro = socket.create_connection((ip, int(puerto))) if ip else None
    except OSError:
        otro = None
    if otro is None:
        conexion.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
        conexion.close()
        return
    if ruta is None:
        conexion.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
    else:
        lineas = [l for l in resto.split(b"\r\n")
                  if l and not l.lower().startswith((b"connection:", b"proxy-connection:", b"proxy-authorization:"))]
        otro.sendall(("%s /%s %s\r\n" % (metodo, ruta, version)).encode() + b"\r\n".join(lineas)
                     + b"\r\nConnection: close\r\n\r\n")
    unir(conexion, otro)


def servir_proxy(s, pide_clave):
    while True:
        conexion, _ = s.accept()
        threading.Thread(target=atender_proxy, args=(conexion, pide_clave), daemon=True).start()


puertos = []
for n, (cert, version) in servidores.items():
    s = escuchar()
    puertos.append("%s %d" % (n, s.getsockname()[1]))
    threading.Thread(target=servir_tls, args=(s, cert, version), daemon=True).start()
for n, pide_clave in (("proxy", False), ("proxy-clave", True)):
    s = escuchar()
    puertos.append("%s %d" % (n, s.getsockname()[1]))
    threading.Thread(target=servir_proxy, args=(s, pide_clave), daemon=True).start()

temporal = os.path.join(carpeta, "puertos.tmp")
open(temporal, "w").write("\n".join(puertos) + "\n")
os.rename(temporal, os.path.join(carpeta, "puertos"))
padre = os.getppid()
while os.getppid() == padre:
    time.sleep(0.5)
