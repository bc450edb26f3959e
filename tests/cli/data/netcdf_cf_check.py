#!/usr/bin/python3
"""Reads a converted .nc back with xarray, as its users do, and compares it with the text
tables of the same conversion: every variable against its .dat (or .dia) column to the
precision the column prints, times decoded to the printed date and time.

usage: netcdf_cf_check.py FILE.nc FILE.dat [--dia FILE.dia ...] [--checksum-failures N]
Exit status 0 when everything matches; otherwise each mismatch is printed."""

import argparse
import datetime
import sys

import numpy as np
import xarray as xr

GLOBAL_ATTRIBUTES = ["title", "source", "instrument_serial", "head_serial", "firmware_version",
                     "deployment_name", "comment", "history", "hydrel_configuration",
                     "coordinate_system"]
VARIABLE_ATTRIBUTES = ["units", "long_name", "valid_range"]

problems = []


def problem(text):
    problems.append(text)


def read_table(paths):
    rows = []
    for path in paths:
        with open(path, "rb") as table:
            for line in table.read().decode("ascii").split("\r\n"):
                if line.strip():
                    rows.append(line.split())
    return rows


def column_names(ds, row_length):
    """The names of a table's columns, as the .nc calls the values they print."""
    velocity = [name for name in ds.data_vars if name.startswith("velocity_")]
    names = ["month", "day", "year", "hour", "minute", "second"]
    fixed_length = 6 + 2 + 3 + 3 + 2 + 3 + 2 + 2 + 2
    if "sound_speed_used" in ds:
        fixed_length += 2
    long_header = row_length >= fixed_length + 5
    if long_header:
        names += ["burst_counter", "ensemble"]
    names += ["error", "status"] + velocity
    names += ["amplitude_beam1", "amplitude_beam2", "amplitude_beam3", "battery_voltage",
              "sound_speed"]
    if "sound_speed_used" in ds:
        names.append("sound_speed_used")
    names += ["heading", "pitch", "roll", "pressure"]
    if "depth" in ds:
        names.append("depth")
    names += ["temperature", "analog_input1"]
    names += ["analog_input2_or_conductivity", "salinity_or_speed"]
    return names


def decimals(token):
    return len(token) - token.index(".") - 1 if "." in token else 0


def printed_time(row):
    month, day, year, hour, minute = (int(v) for v in row[:5])
    second = float(row[5])
    whole = int(second)
    return datetime.datetime(year, month, day, hour, minute, whole) + datetime.timedelta(
        seconds=second - whole)


def compare_table(ds, rows, label):
    if ds.sizes.get("time", 0) != len(rows):
        problem(f"{label}: {ds.sizes.get('time', 0)} records in the .nc, {len(rows)} lines")
        return
    if not rows:
        return
    if not np.issubdtype(ds["time"].dtype, np.datetime64):
        problem(f"{label}: time was not decoded ({ds['time'].dtype})")
        return
    times = ds["time"].values
    for i, row in enumerate(rows):
        printed = np.datetime64(printed_time(row), "ms")
        if abs(times[i].astype("datetime64[ms]") - printed) > np.timedelta64(1, "ms"):
            problem(f"{label} line {i + 1}: time {times[i]} printed {printed}")
            break
    names = column_names(ds, len(rows[0]))
    ct = "conductivity" in ds
    # The columns after analog input 1 depend on the variant of the line.
    tail = ["conductivity", "salinity"] if ct else ["analog_input2"]
    tail += ["speed", "direction"] if "speed" in ds else ["speed_zero", "direction_zero"]
    names = names[:-2] + tail
    for column, name in enumerate(names):
        if name not in ds:
            continue
        values = ds[name].values
        for i, row in enumerate(rows):
            token = row[column]
            printed = float(token)
            tolerance = 0.5 * 10 ** -decimals(token) + 1e-6 * max(1.0, abs(printed))
            if not abs(float(values[i]) - printed) <= tolerance:
                problem(f"{label} line {i + 1} {name}: {values[i]} printed {token}")
                break


def check_attributes(ds, label):
    for name, variable in ds.data_vars.items():
        for attribute in VARIABLE_ATTRIBUTES:
            if attribute not in variable.attrs:
                problem(f"{label} {name}: no {attribute}")
        if "_FillValue" not in variable.encoding:
            problem(f"{label} {name}: no _FillValue")
        chunks = variable.encoding.get("chunksizes")
        if not chunks or not variable.encoding.get("zlib"):
            problem(f"{label} {name}: not chunked and deflated")
    encoding = ds["time"].encoding
    if encoding.get("units") != "seconds since 1970-01-01 00:00:00 UTC":
        problem(f"{label} time units {encoding.get('units')}")
    if encoding.get("calendar") != "standard":
        problem(f"{label} time calendar {encoding.get('calendar')}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("nc")
    parser.add_argument("dat")
    parser.add_argument("--dia", nargs="*", default=[])
    parser.add_argument("--checksum-failures", type=int)
    args = parser.parse_args()

    with xr.open_dataset(args.nc, decode_times=True) as ds:
        if ds.attrs.get("Conventions") != "CF-1.8":
            problem(f"Conventions {ds.attrs.get('Conventions')}")
        for attribute in GLOBAL_ATTRIBUTES:
            if attribute not in ds.attrs:
                problem(f"no global attribute {attribute}")
        failures = ds.attrs.get("checksum_failures")
        if args.checksum_failures is not None and failures != args.checksum_failures:
            problem(f"checksum_failures {failures}, expected {args.checksum_failures}")
        if ds.attrs.get("coordinate_system") == "ENU":
            for name, standard in [("velocity_east", "eastward_sea_water_velocity"),
                                   ("velocity_north", "northward_sea_water_velocity"),
                                   ("velocity_up", "upward_sea_water_velocity")]:
                if ds[name].attrs.get("standard_name") != standard:
                    problem(f"{name}: standard_name {ds[name].attrs.get('standard_name')}")
        check_attributes(ds, "velocity")
        compare_table(ds, read_table([args.dat]), "velocity")
    with xr.open_dataset(args.nc, group="diagnostics", decode_times=True) as ds:
        check_attributes(ds, "diagnostics")
        compare_table(ds, read_table(args.dia), "diagnostics")
        if args.dia and ds.sizes["time"] > 0 and int(ds["burst"].min()) < 1:
            problem("diagnostics: burst numbers start below 1")

    for text in problems:
        print(text)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
