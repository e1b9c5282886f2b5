#!/usr/bin/python3
"""The peer of magest-study's reading of a long table: pandas' read_csv of the whole table,
then each observer's and condition's stimuli and ratings as arrays (groupby in order of first
appearance). Prints the number of groups and of points.
    pandas_study_read.py TABLE.csv"""
import sys

import pandas as pd


def main():
    table = pd.read_csv(sys.argv[1])
    groups = {
        key: (group["Stimulus"].to_numpy(), group["Rating"].to_numpy())
        for key, group in table.groupby(["Participant", "Condition"], sort=False)
    }
    print(len(groups), "groups,", sum(len(s) for s, _ in groups.values()), "points")


if __name__ == "__main__":
    main()
