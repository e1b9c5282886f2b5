#!/usr/bin/env python3
"""A long table of a magnitude-estimation study for the size benchmarks: OBSERVERS observers,
each in CONDITIONS conditions with ROWS judgements, a trial number per row, stimuli on ten
levels and ratings from a power law with log-normal noise. The same arguments always give the
same bytes (a fixed seed).
    make_study_table.py OBSERVERS CONDITIONS ROWS OUT.csv"""
import math
import random
import sys

STIMULI = [10, 20, 40, 80, 160, 320, 640, 1280, 2560, 5120]
SEED = 20261218


def main():
    observers, conditions, rows = (int(a) for a in sys.argv[1:4])
    rng = random.Random(SEED)
    with open(sys.argv[4], "w", newline="") as f:
        f.write("Participant,Condition,Trial,Stimulus,Rating\n")
        for p in range(1, observers + 1):
            for c in range(conditions):
                k, beta = rng.uniform(0.5, 4.0), 0.6 + 0.15 * c
                lines = []
                for trial in range(1, rows + 1):
                    s = STIMULI[trial % len(STIMULI)]
                    rating = k * s**beta * math.exp(rng.gauss(0, 0.12))
                    lines.append(f"P{p:04d},C{c + 1},{trial},{s},{rating:.3f}\n")
                f.write("".join(lines))


if __name__ == "__main__":
    main()
