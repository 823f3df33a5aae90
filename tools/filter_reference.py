#!/usr/bin/python3
"""Writes the reference magnitudes of the Butterworth designs for the dsp filter tests.

The low/high/band designs come from scipy.signal.butter (second-order sections); the
shelves from their analog roots through scipy's frequency transforms and bilinear_zpk.
Run with Debian's python3-scipy:  /usr/bin/python3 tools/filter_reference.py
Output: tests/dsp/data/butterworth_reference.txt

Format (one record a line, fields separated by spaces):
  G <fs> <f1> ... <fM>                      evaluation grid in Hz for one sample rate
  D <kind> <order> <fs> <fc> <bw> <gainDb> <f0> <dB at f0> <dB at f1> ... <dB at fM>
f0 is the cutoff or centre, or for the band stops the lower band edge (their centre is a
zero on the unit circle, where only rounding decides the value).
kind: lowpass highpass bandpass bandstop lowshelf highshelf bandshelf
(bw is the bandwidth parameter in Hz of the band designs, gainDb that of the shelves; 0 when
unused).
"""

import math
import os
import sys

import numpy as np
from scipy import signal

SAMPLE_RATES = [44100.0, 48000.0, 96000.0]
FREQUENCIES = [20.0, 50.0, 100.0, 250.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0]
ORDERS = range(1, 17)
BANDWIDTHS = [0.5, 3.0]
GAINS_DB = [-12.0, 6.0]
GRID_POINTS = 12

LOWEST_EDGE = 1e-8
HIGHEST_EDGE = 3.1405926535897932


def grid_for(fs):
    return list(np.geomspace(10.0, 0.45 * fs, GRID_POINTS))


def band_edges_hz(fs, fc, bw):
    """Edges in Hz of a band given by its centre and its bandwidth parameter in Hz."""
    lg = math.log10(fc)
    e = math.log10(fc / bw + fc) - lg
    lower = max(1.0, 10.0 ** (lg - e))
    upper = min(10.0 ** (e + lg), fs - 1.0)
    ww1 = max(lower * 2.0 * math.pi / fs, LOWEST_EDGE)
    ww2 = min(upper * 2.0 * math.pi / fs, HIGHEST_EDGE)
    return ww1 * fs / (2.0 * math.pi), ww2 * fs / (2.0 * math.pi)


def prewarp(f, fs):
    return 2.0 * fs * math.tan(math.pi * f / fs)


def shelf_prototype(order, gain_db):
    """Analog low shelf: gain_db at s = 0, 1 at infinity."""
    g = 10.0 ** (gain_db / 20.0)
    big_g = g ** (1.0 / (2 * order))
    poles, zeros = [], []
    for i in range(1, order // 2 + 1):
        theta = (0.5 - (2 * i - 1) / (2.0 * order)) * math.pi
        d = complex(math.cos(theta), math.sin(theta))
        poles += [-d / big_g, (-d / big_g).conjugate()]
        zeros += [-big_g * d, (-big_g * d).conjugate()]
    if order % 2:
        poles.append(complex(-1.0 / big_g, 0.0))
        zeros.append(complex(-big_g, 0.0))
    return np.array(zeros), np.array(poles), 1.0


def zpk_response(z, p, k, freqs, fs):
    """Response from the roots as products of distances (robust far into the stop band)."""
    w = 2.0 * np.pi * np.asarray(freqs, dtype=float) / fs
    e = np.exp(1j * w)
    h = np.full(e.shape, complex(k))
    for zero in z:
        h = h * (e - zero)
    for pole in p:
        h = h / (e - pole)
    return h


def normalized_shelf(z, p, fs, normal_at_nyquist):
    z, p, k = signal.bilinear_zpk(z, p, 1.0, fs)
    at = fs / 2.0 if normal_at_nyquist else 0.0
    k = 1.0 / abs(zpk_response(z, p, 1.0, [at], fs)[0])
    return z, p, k


def shelf_design(kind, order, fs, fc, bw, gain_db):
    z, p, k = shelf_prototype(order, gain_db)
    if kind == "lowshelf":
        z, p, k = signal.lp2lp_zpk(z, p, k, wo=prewarp(fc, fs))
        return normalized_shelf(z, p, fs, True)
    if kind == "highshelf":
        z, p, k = signal.lp2hp_zpk(z, p, k, wo=prewarp(fc, fs))
        return normalized_shelf(z, p, fs, False)
    f1, f2 = band_edges_hz(fs, fc, bw)
    w1, w2 = prewarp(f1, fs), prewarp(f2, fs)
    z, p, k = signal.lp2bp_zpk(z, p, k, wo=math.sqrt(w1 * w2), bw=w2 - w1)
    return normalized_shelf(z, p, fs, fc / fs < 0.25)


def magnitudes_db(kind, order, fs, fc, bw, gain_db, freqs):
    if kind in ("lowshelf", "highshelf", "bandshelf"):
        z, p, k = shelf_design(kind, order, fs, fc, bw, gain_db)
        h = zpk_response(z, p, k, freqs, fs)
    else:
        if kind in ("lowpass", "highpass"):
            sos = signal.butter(order, fc, btype=kind, output="sos", fs=fs)
        else:
            sos = signal.butter(order, band_edges_hz(fs, fc, bw), btype=kind, output="sos", fs=fs)
        _, h = signal.sosfreqz(sos, worN=np.asarray(freqs, dtype=float), fs=fs)
    return 20.0 * np.log10(np.abs(h))


def design_cases():
    for fs in SAMPLE_RATES:
        for fc in FREQUENCIES:
            for order in ORDERS:
                for kind in ("lowpass", "highpass"):
                    yield kind, order, fs, fc, 0.0, 0.0
                for bw in BANDWIDTHS:
                    for kind in ("bandpass", "bandstop"):
                        yield kind, order, fs, fc, bw, 0.0
                for gain in GAINS_DB:
                    for kind in ("lowshelf", "highshelf"):
                        yield kind, order, fs, fc, 0.0, gain
                for bw in BANDWIDTHS:
                    for gain in GAINS_DB:
                        yield "bandshelf", order, fs, fc, bw, gain


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "tests", "dsp", "data", "butterworth_reference.txt")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    lines = ["# Butterworth reference magnitudes (dB); written by tools/filter_reference.py"]
    for fs in SAMPLE_RATES:
        lines.append("G %.1f " % fs + " ".join("%.9f" % f for f in grid_for(fs)))
    for kind, order, fs, fc, bw, gain in design_cases():
        f0 = band_edges_hz(fs, fc, bw)[0] if kind == "bandstop" else fc
        freqs = [f0] + grid_for(fs)
        values = magnitudes_db(kind, order, fs, fc, bw, gain, freqs)
        head = "D %s %d %.1f %.1f %g %g %.9f " % (kind, order, fs, fc, bw, gain, f0)
        lines.append(head + " ".join("%.9f" % v for v in values))
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")
    print("wrote %d designs to %s" % (len(lines) - 1 - len(SAMPLE_RATES), path), file=sys.stderr)


if __name__ == "__main__":
    main()
