#!/usr/bin/python3
"""Opens the DXF files linvale-cli writes in two real DXF readers, ezdxf and
GDAL's ogrinfo, and checks that every exported point arrives with its
elevation, and every name, elevation and code text with its place.

usage: dxf_readers_test.py LINVALE_CLI TOPO_RAW WORK_DIR
"""
import json
import os
import re
import subprocess
import sys

import ezdxf

CLI, TOPO, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
HEIGHT = 0.5
EXPORTED = {2, 3, 5, 6, 7, 8, 12, 13, 4}  # with stake-out points
MEASURED = {2, 3, 4}
NO_VALUE = -999999.0
failures = []


def run(*args):
    done = subprocess.run([CLI, *args], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"linvale-cli {' '.join(args)} failed: {done.stderr}")
    return done.stdout


def expected_entities(job):
    """(layer, text or None, x, y, z) of every entity the job should give."""
    records = [json.loads(line) for line in run("dump", job, "--calc").splitlines()]
    entities = []
    for r in records:
        coords = (r["Northing"], r["Easting"], r["Elev"])
        if r["SC"] not in EXPORTED or r["Status"] != 0:
            continue
        if r["SC"] in MEASURED and all(v == NO_VALUE for v in coords):
            continue
        x, y, z = r["Easting"], r["Northing"], r["Elev"]
        entities.append(("PT", None, x, y, z))
        entities.append(("PN", " " + r["PtNum"], x, y, z))
        entities.append(("EL", f"{z:.2f}", x, y - 1.5 * HEIGHT, z))
        if r["Code"]:
            entities.append(("DE", r["Code"], x, y - 3 * HEIGHT, z))
    return entities


def same(found, wanted, reader, dxf):
    found = sorted(found, key=lambda e: (e[0], e[1] or "", e[2], e[3]))
    wanted = sorted(wanted, key=lambda e: (e[0], e[1] or "", e[2], e[3]))
    if len(found) != len(wanted):
        failures.append(f"{reader} on {dxf}: {len(found)} entities, expected {len(wanted)}")
        return
    for f, w in zip(found, wanted):
        if f[:2] != w[:2] or any(abs(a - b) > 5e-5 for a, b in zip(f[2:], w[2:])):
            failures.append(f"{reader} on {dxf}: read {f}, expected {w}")


def read_ezdxf(path):
    doc = ezdxf.readfile(path)
    found = []
    for e in doc.modelspace():
        if e.dxftype() == "POINT":
            found.append((e.dxf.layer, None, *e.dxf.location))
        elif e.dxftype() == "TEXT":
            if abs(e.dxf.height - HEIGHT) > 1e-9:
                failures.append(f"ezdxf on {path}: text height {e.dxf.height}")
            found.append((e.dxf.layer, e.dxf.text, *e.dxf.insert))
        else:
            failures.append(f"ezdxf on {path}: unexpected entity {e.dxftype()}")
    return found


def read_ogr(path):
    out = subprocess.run(["ogrinfo", "-ro", "-al", "-q", path], capture_output=True, text=True,
                         check=True).stdout
    found = []
    for feature in out.split("OGRFeature(")[1:]:
        layer = re.search(r"^\s*Layer \(String\) = (.*)$", feature, re.M).group(1)
        text = re.search(r"^\s*Text \(String\) = (.*)$", feature, re.M)
        point = re.search(r"POINT Z \(([-0-9.e]+) ([-0-9.e]+) ([-0-9.e]+)\)", feature)
        if point is None:
            failures.append(f"ogrinfo on {path}: a feature without a 3D point: {feature[:200]}")
            continue
        found.append((layer, text.group(1) if text else None, *map(float, point.groups())))
    return found


def check(job, dxf):
    wanted = expected_entities(job)
    run("export", job, "--format", "dxf", "-o", dxf, "--codes", "--stakeout",
        "--text-height", str(HEIGHT))
    layers = {e[0] for e in wanted}
    if layers != {"PT", "PN", "EL", "DE"}:
        failures.append(f"fixture {job} does not use every layer: {layers}")
    same(read_ezdxf(dxf), wanted, "ezdxf", dxf)
    same(read_ogr(dxf), wanted, "ogrinfo", dxf)


os.makedirs(WORK, exist_ok=True)
topo = os.path.join(WORK, "topo.lvj")
run("import", TOPO, "--format", "raw", "-o", topo, "--dist", "M", "--duplicates", "keep-all")
check(topo, os.path.join(WORK, "topo.dxf"))

points = os.path.join(WORK, "points.csv")
with open(points, "w") as f:
    f.write("P1,-100.25,-200.5,-3.75,MH 1\n"
            "P2,5000000.125,300000.5,1250.0,\n"
            "P3,0.0001,0.0002,,EDGE OF SEAL\n")
ascii_job = os.path.join(WORK, "points.lvj")
run("import", points, "--format", "ascii", "-o", ascii_job, "--dist", "M")
check(ascii_job, os.path.join(WORK, "points.dxf"))

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
