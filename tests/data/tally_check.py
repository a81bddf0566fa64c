#!/usr/bin/env python3
"""Counts the tallies of the tally tests' answer CSV on its own, for the
engine's results to be checked against.

Input: a CSV of one line per form (form, status, rating, boxes, other,
written, number, date, wbox), as the test writes it. Output: one line per
figure, "name value". Forms of status 1 (voided) and 2 (deleted) are never
counted; distinct-answer lists take every form.

Tallies:
  rating   Q1, rows 1-5 and the n/a row 6; sums over the rating values,
           median of grouped positions
  xtab     Q1 by Q6 (columns 1-3, column 4 the forms without Q6), with the
           chi-square over columns 1-3 and its degrees of freedom, and
           the cells of Q6 as a figure's columns (fig.cell, fig.pct) when
           the second argument is "figures"
  boxes    Q2, several answers: boxes 1-4, then each distinct written Other
           answer, then the Other row
  written  Q3, one row per distinct answer (case ignored)
  number   Q4, one row per distinct number; sums and the median of values
  date     Q5, one row per distinct day
  wrating  Q1 weighted by Q6's boxes (2, 0.5, 1; no answer weighs 0)

Statistics of a cell, as figures show them:
  stat.rating / stat.number  mean, sample deviation and its multiples, the
           errors of the mean and of the largest percent, top and bottom
           2 boxes of the five ratings, row percents on both bases
Question groups:
  g1       On Scales: Q1 through a rescale of ratings 1-5 to outputs
           (r - 1) % 3 + 1 (n/a unanswered) and Q6 through a rescale that
           keeps its three boxes; output o is worth o / 2. A form adds
           1 / (answered items) to each item's output and the mean of the
           answered items' values
  g1col    Q1 by g1 as column items (column 4 the forms without g1)
  g2       Point Scores of Q1 (points = rating, n/a 0) and Q2 (boxes 1-4
           worth 1-4, the Other box 10), not binned: mean and deviation
  steps    (only with the argument "steps") Report On: filter Q6 in (1, 2), repeating on Q1 through the
           rescale 1, 2, 3 to outputs 1, 2, 4 and 4, 5 to 4 (output 3 never
           given, n/a unanswered) with an Overall step first; per step the
           forms it takes, their Q6 boxes and their form numbers in order
           ("steps.<step>.form.<k>")
  cut      (only with the argument "cut:e1,e2,...") Q4 through number bins
           with those edges, counted by pandas' cut on the right-closed
           intervals (-inf, e1), (e1, e2], ..., (em, inf): "cut.count.k"
  g3       Weighted Scores of Q1 (weight 2, item scores 0 to 10 over 1-5)
           and Q6 (weight 1, 0 to 10 over boxes 1-3), target 0-100, at
           least one item answered, unanswered items as their low score;
           bins below 30, 30 to 60, 60 and up valued 1, 2, 3
"""
import math
import csv
import sys

CHI_TABLE = [
    (1, [0.455, 1.32, 2.71, 3.84, 6.63]),
    (2, [1.39, 2.77, 4.61, 5.99, 9.21]),
    (4, [3.36, 5.39, 7.78, 9.49, 13.3]),
    (6, [5.35, 7.84, 10.6, 12.6, 16.8]),
    (8, [7.34, 10.2, 13.4, 15.5, 20.1]),
    (10, [9.34, 12.5, 16.0, 18.3, 23.2]),
    (15, [14.3, 18.2, 22.3, 25.0, 30.6]),
    (20, [19.3, 23.8, 28.4, 31.4, 37.6]),
    (30, [29.3, 34.8, 40.3, 43.8, 50.9]),
]
LEVELS = [50, 75, 90, 95, 99]
WEIGHTS = {1: 2.0, 2: 0.5, 3: 1.0}


def out(name, value):
    print(f"{name} {value:.10g}")


def distinct(values):
    """Sorted distinct texts, case ignored; the first spelling met stays."""
    seen = {}
    for v in values:
        if v and v.lower() not in seen:
            seen[v.lower()] = v
    return [seen[k] for k in sorted(seen)]


def grouped_median(counts, n):
    """The median of positions 1..len(counts) from their counts: the
    position within the row where half the answers are reached."""
    if n <= 0:
        return None
    if n == 1:
        return next(j for j, c in enumerate(counts, 1) if c)
    half = n // 2
    cum = 0.0
    for j, c in enumerate(counts, 1):
        if cum + c > half:
            d = n * 0.5 - cum
            if d >= 0.005:
                return (j - 1) + 0.5 + d / c
            below = j - 1
            while below >= 1 and counts[below - 1] < 0.5:
                below -= 1
            return (j + below) / 2 if below >= 1 else j
        cum += c
    return None


def chi_square(table, bases):
    """table[i][c] for rows i and columns c (no-answer column left out)."""
    rows = len(table)
    cols = len(bases)
    R = [sum(table[i][c] for c in range(cols)) for i in range(rows)]
    G = sum(R)
    chi = 0.0
    for c in range(cols):
        m = bases[c]
        if m <= 0:
            continue
        for i in range(rows):
            e = m / G * R[i]
            if e > 0:
                chi += (table[i][c] - e) ** 2 / e
    used_rows = sum(1 for r in R if r > 0)
    used_cols = sum(1 for b in bases if b > 0)
    df = (used_rows - 1) * (used_cols - 1) if used_rows > 1 and used_cols > 1 else 0
    conf = None
    if df > 0:
        row = next((v for b, v in CHI_TABLE if b >= df), CHI_TABLE[-1][1])
        if chi < row[0]:
            conf = -50
        else:
            conf = max(LEVELS[i] for i in range(5) if row[i] <= chi)
    return chi, df, conf


def main(path, section=None):
    if section == "steps":
        return steps(read_live(path))
    if section and section.startswith("cut:"):
        return cut(path, [float(e) for e in section[4:].split(",")])
    figures = section == "figures"
    with open(path, newline="", encoding="cp1252") as f:
        forms = list(csv.DictReader(f))
    for f in forms:
        for k in ("status", "rating", "boxes", "date", "wbox"):
            f[k] = int(f[k])
        f["number"] = float(f["number"]) if f["number"] else None
    live = [f for f in forms if f["status"] == 0]

    # Q1: rows 1-5 and n/a 6.
    counts = [0] * 6
    total = answered = s = ss = 0.0
    for f in live:
        total += 1
        r = f["rating"]
        if r == 0:
            continue
        answered += 1
        row = 6 if r == 253 else r
        counts[row - 1] += 1
        if r != 253:
            s += r
            ss += r * r
    for i, c in enumerate(counts, 1):
        out(f"rating.count.{i}", c)
    out("rating.total", total)
    out("rating.answered", answered)
    out("rating.sum", s)
    out("rating.sumsq", ss)
    med = grouped_median(counts[:5], int(answered) - counts[5])
    if med is not None:
        out("rating.median", med)

    # Q1 by Q6.
    table = [[0] * 4 for _ in range(6)]
    bases = [0] * 4
    for f in live:
        c = f["wbox"] if f["wbox"] else 4
        r = f["rating"]
        if r:
            table[(6 if r == 253 else r) - 1][c - 1] += 1
            bases[c - 1] += 1
    for i in range(6):
        for c in range(4):
            out(f"xtab.count.{i + 1}.{c + 1}", table[i][c])
    for c in range(4):
        out(f"xtab.answered.{c + 1}", bases[c])
    # Q6 as a banner's crosstab with its no-answer column: each column's
    # cell counts every live form in it, its percent is of all live forms.
    cells = [0] * 4
    for f in live:
        cells[(f["wbox"] or 4) - 1] += 1
    for c in range(4 if figures else 0):
        out(f"fig.cell.{c + 1}", cells[c])
        out(f"fig.pct.{c + 1}", cells[c] * 100.0 / len(live))
    chi, df, conf = chi_square([row[:3] for row in table], bases[:3])
    out("xtab.chi", chi)
    out("xtab.df", df)
    if conf is not None:
        out("xtab.conf", conf)

    # Q2: boxes, the written Other answers, the Other row.
    others = distinct(f["other"] for f in forms)
    place = {t.lower(): i for i, t in enumerate(others)}
    rows = 4 + len(others) + 1
    counts = [0] * rows
    answered = 0
    for f in live:
        got = set()
        for k in range(4):
            if f["boxes"] >> k & 1:
                got.add(k + 1)
        if f["boxes"] & 16:
            t = f["other"].lower()
            got.add(5 + place[t] if t in place else rows)
        for g in got:
            counts[g - 1] += 1
        if got:
            answered += 1
    for i, c in enumerate(counts, 1):
        out(f"boxes.count.{i}", c)
    out("boxes.answered", answered)
    out("boxes.total", len(live))

    # Q3: distinct answers.
    texts = distinct(f["written"] for f in forms)
    place = {t.lower(): i for i, t in enumerate(texts)}
    counts = [0] * len(texts)
    for f in live:
        if f["written"]:
            counts[place[f["written"].lower()]] += 1
    for i, c in enumerate(counts, 1):
        out(f"written.count.{i}", c)
    out("written.answered", sum(counts))

    # Q4: distinct numbers, sums and the median of the values.
    nums = sorted({f["number"] for f in forms if f["number"] is not None})
    place = {v: i for i, v in enumerate(nums)}
    counts = [0] * len(nums)
    values = [f["number"] for f in live if f["number"] is not None]
    for v in values:
        counts[place[v]] += 1
    for i, c in enumerate(counts, 1):
        out(f"number.count.{i}", c)
    out("number.total", len(live))
    out("number.answered", len(values))
    out("number.sum", sum(values))
    out("number.sumsq", sum(v * v for v in values))
    out("number.min", min(values))
    out("number.max", max(values))
    values.sort()
    n = len(values)
    out("number.median", values[n // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2)

    # Q5: distinct days.
    days = sorted({f["date"] for f in forms if f["date"]})
    place = {d: i for i, d in enumerate(days)}
    counts = [0] * len(days)
    for f in live:
        if f["date"]:
            counts[place[f["date"]]] += 1
    for i, c in enumerate(counts, 1):
        out(f"date.count.{i}", c)

    # Q1 weighted by Q6.
    counts = [0.0] * 6
    total = answered = s = 0.0
    for f in live:
        w = WEIGHTS.get(f["wbox"], 0.0)
        total += w
        r = f["rating"]
        if not r:
            continue
        answered += w
        counts[(6 if r == 253 else r) - 1] += w
        if r != 253:
            s += w * r
    for i, c in enumerate(counts, 1):
        out(f"wrating.count.{i}", c)
    out("wrating.total", total)
    out("wrating.answered", answered)
    out("wrating.sum", s)

    cell_stats(live)
    groups(live)


def stats(name, values):
    """Mean, sample deviation and the errors of the mean of the values."""
    n = len(values)
    sm = sum(values)
    sq = sum(v * v for v in values)
    out(f"{name}.mean", sm / n)
    sd = math.sqrt(max(sq - sm * sm / n, 0) / (n - 1))
    out(f"{name}.sd", sd)
    out(f"{name}.twosd", 2 * sd)
    out(f"{name}.meanerr68", sd / math.sqrt(n))
    out(f"{name}.meanerr", sd * 2 / math.sqrt(n))


def cell_stats(live):
    ratings = [f["rating"] for f in live]
    rows = [0] * 6
    for r in ratings:
        if r:
            rows[(6 if r == 253 else r) - 1] += 1
    total = len(live)
    answered = sum(rows)
    pct = [c * 100 / answered for c in rows]
    for i in range(6):
        out(f"stat.rating.pct.{i + 1}", pct[i])
        out(f"stat.rating.tpct.{i + 1}", rows[i] * 100 / total)
    out("stat.rating.noanswer", total - answered)
    out("stat.rating.top2", pct[3] + pct[4])
    out("stat.rating.bottom2", pct[0] + pct[1])
    p = max(pct)
    out("stat.rating.freqerr68", math.sqrt(p * (100 - p) / answered))
    out("stat.rating.freqerr", 2 * math.sqrt(p * (100 - p) / answered))
    stats("stat.rating", [r for r in ratings if r and r != 253])
    stats("stat.number", [f["number"] for f in live if f["number"] is not None])


def groups(live):
    # g1 and g1 as the column of Q1.
    counts = [0.0] * 3
    table = [[0.0] * 4 for _ in range(6)]
    means = []
    for f in live:
        r = f["rating"]
        outs = []
        if 1 <= r <= 5:
            outs.append((r - 1) % 3 + 1)
        if f["wbox"]:
            outs.append(f["wbox"])
        shares = {}
        for o in outs:
            shares[o] = shares.get(o, 0) + 1 / len(outs)
        for o, s in shares.items():
            counts[o - 1] += s
        if outs:
            means.append(sum(o / 2 for o in outs) / len(outs))
        if r:
            row = 6 if r == 253 else r
            for o, s in shares.items():
                table[row - 1][o - 1] += s
            if not outs:
                table[row - 1][3] += 1
    for o in range(3):
        out(f"g1.count.{o + 1}", counts[o])
    out("g1.total", len(live))
    out("g1.answered", len(means))
    out("g1.mean", sum(means) / len(means))
    for i in range(6):
        for c in range(4):
            out(f"g1col.count.{i + 1}.{c + 1}", table[i][c])

    # g2: points.
    scores = []
    for f in live:
        r = f["rating"]
        s = r if 1 <= r <= 5 else 0
        for k in range(4):
            if f["boxes"] >> k & 1:
                s += k + 1
        if f["boxes"] & 16:
            s += 10
        scores.append(s)
    stats("g2", scores)

    # g3: weighted scores in bins.
    bins = [0] * 3
    values = []
    for f in live:
        r, b = f["rating"], f["wbox"]
        if not (1 <= r <= 5 or r == 253) and not b:
            continue
        s = 0.0
        if 1 <= r <= 5:
            s += 2 * (r * 2.5 - 2.5)
        if b:
            s += 1 * (b * 5.0 - 5.0)
        score = s / 3 * 10
        k = 1 + (score >= 30) + (score >= 60)
        bins[k - 1] += 1
        values.append(k)
    for k in range(3):
        out(f"g3.count.{k + 1}", bins[k])
    out("g3.answered", len(values))
    out("g3.mean", sum(values) / len(values))


def read_live(path):
    with open(path, newline="", encoding="cp1252") as f:
        forms = list(csv.DictReader(f))
    for f in forms:
        for k in ("status", "rating", "wbox"):
            f[k] = int(f[k])
    return [f for f in forms if f["status"] == 0]


STEP_MAP = {1: 1, 2: 2, 3: 4, 4: 4, 5: 4}


def steps(live):
    """Report On: the forms of each step of the repeat, after the filter."""
    passing = [f for f in live if f["wbox"] in (1, 2)]
    groups_ = {"overall": passing}
    for k in range(1, 5):
        groups_[str(k)] = [f for f in passing if STEP_MAP.get(f["rating"]) == k]
    for name, forms in groups_.items():
        out(f"steps.{name}.forms", len(forms))
        for b in (1, 2, 3):
            out(f"steps.{name}.wbox.{b}", sum(1 for f in forms if f["wbox"] == b))
        for k, f in enumerate(forms, 1):
            out(f"steps.{name}.form.{k}", int(f["form"]))


def cut(path, edges):
    """Number bins by pandas; no form lies on an edge, so the rescale's own
    rule (e1 itself in bin 2) gives the same counts."""
    import pandas

    frame = pandas.read_csv(path)
    live = frame[(frame["status"] == 0) & frame["number"].notna()]
    bins = pandas.cut(live["number"], [-math.inf] + edges + [math.inf], right=True, labels=False)
    counts = bins.value_counts()
    for k in range(len(edges) + 1):
        out(f"cut.count.{k + 1}", int(counts.get(k, 0)))


if __name__ == "__main__":
    main(*sys.argv[1:3])
