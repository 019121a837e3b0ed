#!/usr/bin/env python3
# Holds every include of a folder of core/ to the folders it builds on, as the build writes them
# down ("NAME: BELOW..." a line): `capas.py CORE LAYERS`. Prints each include that runs another
# way and fails with it.
import os
import re
import sys

nucleo, capas = sys.argv[1], sys.argv[2]
permitidas = {}

for linea in open (capas, encoding = "utf-8"):
    if ":" in linea:
        nombre, debajo = linea.split (":", 1)
        permitidas[nombre.strip()] = set (debajo.split())

incluye = re.compile (r'^\s*#\s*include\s*<([a-z]+)/[^>]+>', re.M)
malas = []

for grupo in sorted (os.listdir (nucleo)):
    carpeta = os.path.join (nucleo, grupo)

    if not os.path.isdir (carpeta):
        continue

    if grupo not in permitidas:
        malas.append (f"{grupo}/: a folder of core/ that the build does not name as a layer")
        continue

    for archivo in sorted (os.listdir (carpeta)):
        texto = open (os.path.join (carpeta, archivo), encoding = "utf-8").read()

        for otro in incluye.findall (texto):
            if otro in permitidas and otro != grupo and otro not in permitidas[grupo]:
                malas.append (f"{grupo}/{archivo} includes {otro}/, which is not below {grupo}/")

print ("\n".join (malas) if malas else f"{len (permitidas)} layers, every include runs down")
sys.exit (1 if malas else 0)
