#!/usr/bin/python3
"""Writes the reference data of the Chebyshev, elliptic, Bessel, Legendre and cookbook designs
for the dsp filter tests.

Sources, independent of the library's own algorithms:
  Chebyshev I/II   scipy.signal.cheb1ap / cheb2ap and cheby1 / cheby2;
  elliptic         scipy.signal.ellipap and ellip, with the stop-band attenuation that the
                   order, ripple and rolloff give through the degree equation (scipy.special);
  Bessel           scipy.signal.besselap and bessel (delay normalization: the roots of the
                   reverse Bessel polynomial as they are);
  Legendre         the optimum "L" polynomial built exactly in rational arithmetic from
                   Legendre polynomials, its roots found by numpy and polished in long double;
  shelves          the Chebyshev shelves from the closed form of their magnitude
                   (1 + eps^2 T_n^2(w)) / (G^2 + eps^2 T_n^2(w)); the Bessel shelf from the roots
                   of the reverse Bessel polynomial with its constant term raised; both mapped
                   with scipy's frequency transforms and bilinear_zpk. Shelves whose r is not
                   below |gain| (eps = G - 1) have no closed form: their prototype comes from the
                   design formulas and only the mapping is independent;
  cookbook         the analog prototypes of the cookbook, prewarped and mapped by
                   scipy.signal.bilinear.
Run with Debian's python3-scipy:  /usr/bin/python3 tools/filter_reference_families.py

Output, under tests/dsp/data/ (one record a line, fields separated by spaces):
  chebyshev_reference.txt, elliptic_reference.txt, bessel_reference.txt:
    G <fs> <f1> ... <fM>
        the evaluation grid in Hz for one sample rate
    P <family> <kind> <order> <gainDb> <r> <rolloff> <dB at 0> <np> <re im>... <nz> <re im>...
        analog prototype roots; only finite zeros are listed; dB at 0 is the prototype's gain
        at s = 0 (a shelf is 1 at infinity)
    D <family> <kind> <order> <fs> <fc> <width> <gainDb> <r> <rolloff> <f0> <dB at f0> <dB...>
        digital magnitudes at f0 (the cutoff or centre, or a band stop's lower edge) and at the
        grid of fs
  cookbook_reference.txt:
    C <kind> <fs> <f> <q> <gainDb> <bw> <slope> <a1> <a2> <b0> <b1> <b2>
        coefficients divided by a0
family: cheby1 cheby2 elliptic bessel legendre; r is the ripple (cheby1, elliptic) or the
stop-band attenuation (cheby2) in dB, 0 when unused; width is the band width in Hz, centred on
fc; kind: lowpass highpass bandpass bandstop lowshelf highshelf bandshelf.
"""

import math
import os
import sys
from fractions import Fraction

import numpy as np
from scipy import signal, special

SAMPLE_RATES = [44100.0, 96000.0]
FREQUENCIES = [30.0, 1000.0, 12000.0]
WIDTH_RATIOS = [0.5, 1.5]
GAINS_DB = [-12.0, 6.0]
ORDERS = list(range(1, 17))
GRID_POINTS = 12

CHEBY1_RIPPLES = [0.5, 3.0]
CHEBY2_STOPS = [20.0, 60.0]
CHEBY1_SHELF_R = [1.0, 20.0]
CHEBY2_SHELF_R = [3.0, 40.0]
ELLIPTIC_RIPPLES = [0.1, 1.0]
ELLIPTIC_ROLLOFFS = [-0.5, 1.5]
ROOT_ORDERS_POLY = list(range(1, 26))

PASS_KINDS = ["lowpass", "highpass", "bandpass", "bandstop"]
SHELF_KINDS = ["lowshelf", "highshelf", "bandshelf"]


def grid_for(fs):
    return list(np.geomspace(10.0, 0.45 * fs, GRID_POINTS))


def prewarp(f, fs):
    return 2.0 * fs * math.tan(math.pi * f / fs)


def zpk_response(z, p, k, freqs, fs):
    """Digital response as products of distances (robust far into the stop band)."""
    w = 2.0 * np.pi * np.asarray(freqs, dtype=float) / fs
    e = np.exp(1j * w)
    h = np.full(e.shape, complex(k))
    for zero in z:
        h = h * (e - zero)
    for pole in p:
        h = h / (e - pole)
    return h


def analog_gain_at_zero(z, p, k):
    return abs(k * np.prod(-np.asarray(z, dtype=complex)) / np.prod(-np.asarray(p, dtype=complex)))


def band_edges(fc, width):
    return fc - width / 2.0, fc + width / 2.0


def map_prototype(kind, z, p, k, fs, fc, width):
    """scipy's transforms of an analog low-pass prototype (gain kept as scipy keeps it)."""
    if kind in ("lowpass", "lowshelf"):
        z, p, k = signal.lp2lp_zpk(z, p, k, wo=prewarp(fc, fs))
    elif kind in ("highpass", "highshelf"):
        z, p, k = signal.lp2hp_zpk(z, p, k, wo=prewarp(fc, fs))
    else:
        f1, f2 = band_edges(fc, width)
        w1, w2 = prewarp(f1, fs), prewarp(f2, fs)
        transform = signal.lp2bs_zpk if kind == "bandstop" else signal.lp2bp_zpk
        z, p, k = transform(z, p, k, wo=math.sqrt(w1 * w2), bw=w2 - w1)
    return signal.bilinear_zpk(z, p, k, fs)


def shelf_digital(kind, z, p, fs, fc, width):
    """A shelf prototype mapped and scaled to 1 at its far end, as the designs normalize it."""
    z, p, k = map_prototype(kind, z, p, 1.0, fs, fc, width)
    if kind == "lowshelf":
        at = fs / 2.0
    elif kind == "highshelf":
        at = 0.0
    else:
        at = fs / 2.0 if fc / fs < 0.25 else 0.0
    return z, p, 1.0 / abs(zpk_response(z, p, 1.0, [at], fs)[0])


# --- Polynomial roots in long double -----------------------------------------------------------


def to_longdouble(value):
    value = Fraction(value)
    return np.longdouble(str(value.numerator)) / np.longdouble(str(value.denominator))


def polished_roots(coefficients):
    """Roots of sum c_i x^i (exact coefficients, ascending): numpy, then Newton in long double."""
    return polish([to_longdouble(v) for v in coefficients])


def polish(c):
    """Roots of sum c_i x^i (long double coefficients, ascending), polished by Newton."""
    roots = np.roots([complex(v) for v in reversed(c)])
    polished = []
    for root in roots:
        x = np.clongdouble(root)
        for _ in range(8):
            value = np.clongdouble(0)
            slope = np.clongdouble(0)
            for coefficient in reversed(c):
                slope = slope * x + value
                value = value * x + coefficient
            if slope == 0:
                break
            x = x - value / slope
        polished.append(complex(x))
    return np.array(polished)


# --- Chebyshev --------------------------------------------------------------------------------


def chebyshev_shelf_terms(gain_db, r):
    """G, Gb and eps of a Chebyshev shelf of gain_db with the ripple or stop-band value r."""
    g = -gain_db
    big_g = 10.0 ** (gain_db / -20.0)
    rr = abs(gain_db) if abs(gain_db) < r else r
    if g < 0:
        rr = -rr
    gb = 10.0 ** ((g - rr) / 20.0)
    eps = math.sqrt((big_g ** 2 - gb ** 2) / (gb ** 2 - 1.0)) if gb != 1.0 else big_g - 1.0
    return big_g, gb, eps


def chebyshev_solutions(order, value):
    """The s = j w in the left half plane where T_n(w) = +-j value.

    w = cos((acos(c) + 2 pi k) / n) for c = +-j value and k = 0 .. n - 1.
    """
    roots = []
    for c in (1j * value, -1j * value):
        base = np.arccos(complex(c))
        for k in range(order):
            w = np.cos((base + 2.0 * math.pi * k) / order)
            s = 1j * w
            if s.real < 0:
                roots.append(s)
    return np.array(roots)


def chebyshev_shelf_closed_form(order, gain_db, r):
    """Poles and zeros from |H|^2 = (1 + eps^2 T^2) / (G^2 + eps^2 T^2), left half plane."""
    big_g, _, eps = chebyshev_shelf_terms(gain_db, r)
    return chebyshev_solutions(order, 1.0 / eps), chebyshev_solutions(order, big_g / eps)


def chebyshev_shelf_formula(order, gain_db, r):
    """The design formulas of the shelf, for the branch without a closed form."""
    big_g, gb, eps = chebyshev_shelf_terms(gain_db, r)
    beta = (big_g / eps + gb * math.sqrt(1.0 + 1.0 / eps ** 2)) ** (1.0 / order)
    u = math.log(beta)
    v = math.log((1.0 / eps + math.sqrt(1.0 + 1.0 / eps ** 2)) ** (1.0 / order))
    poles, zeros = [], []
    for i in range(1, order // 2 + 1):
        theta = (2 * i - 1) * math.pi / (2 * order)
        p = complex(-math.sin(theta) * math.sinh(u), math.cos(theta) * math.cosh(u))
        q = complex(-math.sin(theta) * math.sinh(v), math.cos(theta) * math.cosh(v))
        poles += [p, p.conjugate()]
        zeros += [q, q.conjugate()]
    if order % 2:
        poles.append(complex(-math.sinh(u), 0.0))
        zeros.append(complex(-math.sinh(v), 0.0))
    return np.array(zeros), np.array(poles)


def chebyshev_shelf(order, gain_db, r):
    _, gb, _ = chebyshev_shelf_terms(gain_db, r)
    if gb != 1.0:
        return chebyshev_shelf_closed_form(order, gain_db, r)
    return chebyshev_shelf_formula(order, gain_db, r)


def chebyshev_prototype(family, order, r):
    if family == "cheby1":
        return signal.cheb1ap(order, r)
    return signal.cheb2ap(order, r)


def chebyshev_digital(family, kind, order, fs, fc, width, gain_db, r):
    if kind in SHELF_KINDS:
        z, p = chebyshev_shelf(order, gain_db, r)
        return shelf_digital(kind, z, p, fs, fc, width)
    design = signal.cheby1 if family == "cheby1" else signal.cheby2
    wn = fc if kind in ("lowpass", "highpass") else list(band_edges(fc, width))
    return design(order, r, wn, btype=kind, output="zpk", fs=fs)


# --- Elliptic ---------------------------------------------------------------------------------


def elliptic_stopband_db(order, ripple_db, rolloff):
    """The stop-band attenuation of an elliptic filter of selectivity xi = 5 e^(rolloff-1) + 1."""
    xi = 5.0 * math.exp(rolloff - 1.0) + 1.0
    m = 1.0 / (xi * xi)
    ratio = special.ellipkm1(m) / special.ellipk(m)  # K'/K
    q1 = math.exp(-math.pi * order * ratio)  # degree equation: the nome to the power n
    theta2 = 2.0 * sum(q1 ** ((i + 0.5) ** 2) for i in range(40))
    theta3 = 1.0 + 2.0 * sum(q1 ** (i * i) for i in range(1, 40))
    k1 = (theta2 / theta3) ** 2
    return 10.0 * math.log10(1.0 + (10.0 ** (ripple_db / 10.0) - 1.0) / (k1 * k1))


def elliptic_digital(kind, order, fs, fc, width, ripple, rolloff):
    rs = elliptic_stopband_db(order, ripple, rolloff)
    wn = fc if kind in ("lowpass", "highpass") else list(band_edges(fc, width))
    return signal.ellip(order, ripple, rs, wn, btype=kind, output="zpk", fs=fs)


# --- Bessel and Legendre ----------------------------------------------------------------------


def reverse_bessel(order):
    return [Fraction(math.factorial(2 * order - k),
                     2 ** (order - k) * math.factorial(k) * math.factorial(order - k))
            for k in range(order + 1)]


def bessel_shelf(order, gain_db):
    """Bessel poles; zeros of the reverse Bessel polynomial, its constant term times 10^(g/20)."""
    _, p, _ = signal.besselap(order, norm="delay")
    coefficients = reverse_bessel(order)
    big_g = 10.0 ** (gain_db / 20.0) - 1.0
    coefficients[0] = coefficients[0] + Fraction(big_g) * coefficients[0]
    return polished_roots(coefficients), np.atleast_1d(p)


def legendre_polynomial(n):
    p0, p1 = [Fraction(1)], [Fraction(0), Fraction(1)]
    if n == 0:
        return p0
    for i in range(2, n + 1):
        p = [Fraction(0)] * (i + 1)
        for j, c in enumerate(p1):
            p[j + 1] += Fraction(2 * i - 1, i) * c
        for j, c in enumerate(p0):
            p[j] -= Fraction(i - 1, i) * c
        p0, p1 = p1, p
    return p1


def poly_mul(a, b):
    out = [Fraction(0)] * (len(a) + len(b) - 1)
    for i, x in enumerate(a):
        for j, y in enumerate(b):
            out[i + j] += x * y
    return out


def poly_add(a, b):
    n = max(len(a), len(b))
    return [(a[i] if i < len(a) else 0) + (b[i] if i < len(b) else 0) for i in range(n)]


def optimum_l(n):
    """L_n(x) = integral from -1 to 2x-1 of (1 [+ u]) (sum a_i P_i(u))^2 du, exactly."""
    k = (n - 1) // 2
    if n % 2:
        indices, scale = list(range(k + 1)), Fraction(1, 2 * (k + 1) ** 2)
    else:
        indices, scale = [i for i in range(k + 1) if i % 2 == k % 2], Fraction(1, (k + 1) * (k + 2))
    weighted = [Fraction(0)]
    for i in indices:
        weighted = poly_add(weighted, [c * (2 * i + 1) for c in legendre_polynomial(i)])
    square = [c * scale for c in poly_mul(weighted, weighted)]
    if n % 2 == 0:
        square = poly_mul(square, [Fraction(1), Fraction(1)])
    antiderivative = [Fraction(0)] + [c / (j + 1) for j, c in enumerate(square)]
    result, power = [Fraction(0)], [Fraction(1)]
    for c in antiderivative:
        result = poly_add(result, [c * x for x in power])
        power = poly_mul(power, [Fraction(-1), Fraction(2)])
    result[0] -= sum(c * (-1) ** j for j, c in enumerate(antiderivative))
    return result


def legendre_prototype(n):
    w = optimum_l(n)
    coefficients = [Fraction(0)] * (2 * n + 1)
    coefficients[0] = 1 + w[0]
    for j in range(1, n + 1):
        coefficients[2 * j] = (-1) ** j * w[j]
    roots = polished_roots(coefficients)
    poles = np.array(sorted([x for x in roots if x.real < 0], key=lambda x: -x.imag))
    return np.array([]), poles, float(np.real(np.prod(-poles)))


def poly_family_digital(family, kind, order, fs, fc, width, gain_db):
    if family == "bessel" and kind == "lowshelf":
        z, p = bessel_shelf(order, gain_db)
        return shelf_digital(kind, z, p, fs, fc, width)
    if family == "bessel":
        wn = fc if kind in ("lowpass", "highpass") else list(band_edges(fc, width))
        return signal.bessel(order, wn, btype=kind, output="zpk", norm="delay", fs=fs)
    z, p, k = legendre_prototype(order)
    return map_prototype(kind, z, p, k, fs, fc, width)


# --- Cookbook ---------------------------------------------------------------------------------


def cookbook_analog(kind, q, gain_db, bw, slope, w0):
    """The cookbook's analog prototypes (numerator, denominator; descending powers of s)."""
    a = 10.0 ** (gain_db / 40.0)
    if kind == "lowpass":
        return [1.0], [1.0, 1.0 / q, 1.0]
    if kind == "highpass":
        return [1.0, 0.0, 0.0], [1.0, 1.0 / q, 1.0]
    if kind == "bandpass1":
        return [1.0, 0.0], [1.0, 1.0 / q, 1.0]
    if kind == "bandpass2":
        return [1.0 / q, 0.0], [1.0, 1.0 / q, 1.0]
    if kind == "bandstop":
        return [1.0, 0.0, 1.0], [1.0, 1.0 / q, 1.0]
    if kind == "allpass":
        return [1.0, -1.0 / q, 1.0], [1.0, 1.0 / q, 1.0]
    if kind == "bandshelf":
        inv_q = 2.0 * math.sinh(math.log(2.0) / 2.0 * bw * w0 / math.sin(w0))
        return [1.0, inv_q * a, 1.0], [1.0, inv_q / a, 1.0]
    inv_q = math.sqrt((a + 1.0 / a) * (1.0 / slope - 1.0) + 2.0)
    if kind == "lowshelf":
        return ([a, a * math.sqrt(a) * inv_q, a * a], [a, math.sqrt(a) * inv_q, 1.0])
    return ([a * a, a * math.sqrt(a) * inv_q, a], [1.0, math.sqrt(a) * inv_q, a])


def cookbook_coefficients(kind, fs, f, q, gain_db, bw, slope):
    w0 = 2.0 * math.pi * f / fs
    b, a = cookbook_analog(kind, q, gain_db, bw, slope, w0)
    b, a = signal.lp2lp(b, a, wo=prewarp(f, fs))
    bz, az = signal.bilinear(b, a, fs)
    bz = np.concatenate([np.zeros(3 - len(bz)), bz])
    return [az[1] / az[0], az[2] / az[0], bz[0] / az[0], bz[1] / az[0], bz[2] / az[0]]


def cookbook_lines():
    lines = ["# Cookbook coefficients (a1 a2 b0 b1 b2 over a0); tools/filter_reference_families.py"]
    for fs in SAMPLE_RATES:
        for f in [30.0, 1000.0, 5000.0, 15000.0]:
            for q in [0.3, 0.7071, 4.0]:
                for kind in ["lowpass", "highpass", "bandpass1", "bandpass2", "bandstop",
                             "allpass"]:
                    values = cookbook_coefficients(kind, fs, f, q, 0.0, 0.0, 0.0)
                    lines.append(cookbook_line(kind, fs, f, q, 0.0, 0.0, 0.0, values))
            for gain in [-12.0, 6.0]:
                for bw in [0.5, 2.0]:
                    values = cookbook_coefficients("bandshelf", fs, f, 0.0, gain, bw, 0.0)
                    lines.append(cookbook_line("bandshelf", fs, f, 0.0, gain, bw, 0.0, values))
                for slope in [0.5, 1.0]:
                    for kind in ["lowshelf", "highshelf"]:
                        values = cookbook_coefficients(kind, fs, f, 0.0, gain, 0.0, slope)
                        lines.append(cookbook_line(kind, fs, f, 0.0, gain, 0.0, slope, values))
    return lines


def cookbook_line(kind, fs, f, q, gain, bw, slope, values):
    head = "C %s %.1f %.1f %g %g %g %g " % (kind, fs, f, q, gain, bw, slope)
    return head + " ".join("%.17g" % v for v in values)


# --- Output -----------------------------------------------------------------------------------


def roots_text(values):
    values = np.atleast_1d(np.asarray(values, dtype=complex))
    values = values[np.isfinite(values)]
    return "%d %s" % (len(values), " ".join("%.17g %.17g" % (v.real, v.imag) for v in values))


def prototype_line(family, kind, order, gain_db, r, rolloff, z, p, k):
    db0 = 20.0 * math.log10(analog_gain_at_zero(z, p, k))
    return "P %s %s %d %g %g %g %.12f %s %s" % (family, kind, order, gain_db, r, rolloff, db0,
                                               roots_text(p), roots_text(z))


def design_line(family, kind, order, fs, fc, width, gain_db, r, rolloff, zpk):
    z, p, k = zpk
    f0 = band_edges(fc, width)[0] if kind == "bandstop" else fc
    values = 20.0 * np.log10(np.abs(zpk_response(z, p, k, [f0] + grid_for(fs), fs)))
    head = "D %s %s %d %.1f %.1f %g %g %g %g %.9f " % (family, kind, order, fs, fc, width,
                                                       gain_db, r, rolloff, f0)
    return head + " ".join(fixed9(v) for v in values)


def fixed9(value):
    """Nine decimals; a value that rounds to zero is written without a sign."""
    text = "%.9f" % value
    return "0.000000000" if text == "-0.000000000" else text


def design_params(kinds, gains_for_shelves):
    """(kind, fs, fc, width, gain) for every design case."""
    for fs in SAMPLE_RATES:
        for fc in FREQUENCIES:
            for kind in kinds:
                widths = [fc * w for w in WIDTH_RATIOS] if kind.startswith("band") else [0.0]
                gains = gains_for_shelves if kind in SHELF_KINDS else [0.0]
                for width in widths:
                    for gain in gains:
                        yield kind, fs, fc, width, gain


def grid_lines():
    return ["G %.1f " % fs + " ".join("%.9f" % f for f in grid_for(fs)) for fs in SAMPLE_RATES]


def chebyshev_lines():
    lines = ["# Chebyshev reference roots and magnitudes (dB); tools/filter_reference_families.py"]
    lines += grid_lines()
    for family, values, shelf_values in (("cheby1", CHEBY1_RIPPLES, CHEBY1_SHELF_R),
                                         ("cheby2", CHEBY2_STOPS, CHEBY2_SHELF_R)):
        for order in ORDERS:
            for r in values:
                z, p, k = chebyshev_prototype(family, order, r)
                lines.append(prototype_line(family, "lowpass", order, 0, r, 0, z, p, k))
            for r in shelf_values:
                for gain in GAINS_DB:
                    z, p = chebyshev_shelf(order, gain, r)
                    k = 1.0  # 1 at infinity
                    lines.append(prototype_line(family, "lowshelf", order, gain, r, 0, z, p, k))
        for order in ORDERS:
            for kind, fs, fc, width, gain in design_params(PASS_KINDS + SHELF_KINDS, GAINS_DB):
                for r in (shelf_values if kind in SHELF_KINDS else values):
                    zpk = chebyshev_digital(family, kind, order, fs, fc, width, gain, r)
                    lines.append(design_line(family, kind, order, fs, fc, width, gain, r, 0, zpk))
    return lines


def elliptic_lines():
    lines = ["# Elliptic reference roots and magnitudes (dB); tools/filter_reference_families.py"]
    lines += grid_lines()
    for order in ORDERS:
        for ripple in ELLIPTIC_RIPPLES + [0.5]:
            for rolloff in ELLIPTIC_ROLLOFFS + [0.0]:
                rs = elliptic_stopband_db(order, ripple, rolloff)
                z, p, k = signal.ellipap(order, ripple, rs)
                lines.append(prototype_line("elliptic", "lowpass", order, 0, ripple, rolloff,
                                            z, p, k))
    for order in ORDERS:
        for kind, fs, fc, width, _ in design_params(PASS_KINDS, [0.0]):
            for ripple in ELLIPTIC_RIPPLES:
                for rolloff in ELLIPTIC_ROLLOFFS:
                    zpk = elliptic_digital(kind, order, fs, fc, width, ripple, rolloff)
                    lines.append(design_line("elliptic", kind, order, fs, fc, width, 0, ripple,
                                             rolloff, zpk))
    return lines


def bessel_lines():
    lines = ["# Bessel and Legendre reference roots and magnitudes (dB); "
             "tools/filter_reference_families.py"]
    lines += grid_lines()
    for order in ROOT_ORDERS_POLY:
        z, p, k = signal.besselap(order, norm="delay")
        lines.append(prototype_line("bessel", "lowpass", order, 0, 0, 0, z, p, k))
        for gain in GAINS_DB:
            z, p = bessel_shelf(order, gain)
            lines.append(prototype_line("bessel", "lowshelf", order, gain, 0, 0, z, p, 1.0))
        z, p, k = legendre_prototype(order)
        lines.append(prototype_line("legendre", "lowpass", order, 0, 0, 0, z, p, k))
    for family, kinds in (("bessel", PASS_KINDS + ["lowshelf"]), ("legendre", PASS_KINDS)):
        for order in ORDERS:
            for kind, fs, fc, width, gain in design_params(kinds, GAINS_DB):
                zpk = poly_family_digital(family, kind, order, fs, fc, width, gain)
                lines.append(design_line(family, kind, order, fs, fc, width, gain, 0, 0, zpk))
    return lines


def write(path, lines):
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")
    print("wrote %d lines to %s" % (len(lines), path), file=sys.stderr)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = os.path.join(root, "tests", "dsp", "data")
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, "cookbook_reference.txt"), cookbook_lines())
    write(os.path.join(folder, "chebyshev_reference.txt"), chebyshev_lines())
    write(os.path.join(folder, "elliptic_reference.txt"), elliptic_lines())
    write(os.path.join(folder, "bessel_reference.txt"), bessel_lines())


if __name__ == "__main__":
    main()
