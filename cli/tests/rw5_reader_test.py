#!/usr/bin/python3
"""Reads the TDS raw data file (RW5) that linvale-cli writes with a real
reader, the Carlson RW5 parser of Debian's totalopenstation, and checks
that every coordinate record, station and side shot arrives where the
calculation puts it.

usage: rw5_reader_test.py LINVALE_CLI WORK_DIR
"""
import csv
import json
import os
import subprocess
import sys

CLI, WORK = sys.argv[1], sys.argv[2]
COORDINATES = {5, 6, 7, 8, 12, 13}
OBSERVED = {2, 3}  # side shots and control points; stakeouts (SK) are not read
failures = []

RAW = """CO,Quarn RAW data format V2.00
CO,Dist Units: Metres
CO,Angle Units: Degrees
CO,Zero azimuth: North
CO,Zero VA: Zenith
CO,Coord Order: NEZ
CO,HA Raw data: Azimuth
CO,Sea Level Adjustment: Off
CO,Scale Adjustment: Off
CO,Scale Factor: 1.00000000
CO,C & R Adjustment: Off
CO,C & R Coefficient: 0.1320
CO,Site survey
MP,1,,1000.0000,1000.0000,100.0000,CONTROL
MP,2,,1100.0000,1000.0000,100.0000,CONTROL
ST,1,,2,,1.5400,0.00000,0.00000
SS,3,1.5000,100.0000,90.00000,90.00000,,FENCE
SS,4,1.5000,52.3170,45.30150,89.59580,10:15:02,TREE
CP,5,,1.8000,75.2150,120.15300,91.02100,10:16:40,CONTROL
SO,6,101,1.5000,25.0000,210.45000,90.01000,10:20:11,STAKE
ST,3,,1,,1.6000,270.00000,270.00000
SS,7,2.0000,40.0000,300.30000,85.00000,,KERB
SS,8,2.0000,12.5000,10.00000,95.15300,,KERB
RE,9,,1050.0000,1020.0000,101.2000,RESECTION
"""


def run(*args):
    done = subprocess.run([CLI, *args], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"linvale-cli {' '.join(args)} failed: {done.stderr}")
    return done.stdout


os.makedirs(WORK, exist_ok=True)
raw = os.path.join(WORK, "site.raw")
with open(raw, "w", newline="") as f:
    f.write(RAW.replace("\n", "\r\n"))
job = os.path.join(WORK, "site.lvj")
rw5 = os.path.join(WORK, "site.rw5")
parsed = os.path.join(WORK, "site.csv")
run("import", raw, "--format", "raw", "-o", job, "--dist", "M", "--angle", "D", "--cr", "off",
    "--sea", "off", "--scale", "off")
records = [json.loads(line) for line in run("dump", job, "--calc").splitlines()]
run("export", job, "--format", "tds", "-o", rw5)
subprocess.run(["totalopenstation-cli-parser", "-i", rw5, "-f", "carlson_rw5", "-o", parsed,
                "-t", "csv", "--overwrite"], check=True, capture_output=True)
with open(parsed, newline="") as f:
    rows = list(csv.DictReader(f))

points = {r["point_name"]: r for r in rows if r["type"] == "PT"}
stations = {r["point_name"]: r for r in rows if r["type"] == "ST"}
expected = [r for r in records if r["Status"] == 0 and r["SC"] in COORDINATES | OBSERVED]
if len(points) != len(expected):
    failures.append(f"{len(points)} points read, {len(expected)} expected: {sorted(points)}")
for r in expected:
    p = points.get(r["PtNum"])
    if p is None:
        failures.append(f"point {r['PtNum']} not read")
        continue
    got = (float(p["y"]), float(p["x"]), float(p["z"]))
    want = (r["Northing"], r["Easting"], r["Elev"])
    if any(abs(a - b) > 1e-3 for a, b in zip(got, want)):
        failures.append(f"point {r['PtNum']}: read {got}, calculated {want}")
for name in ("1", "3"):
    if name not in stations:
        failures.append(f"station {name} not read: {sorted(stations)}")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
