# Writes loudness-study.csv: a small magnitude-estimation study in long format (one row per
# judgement), six participants, two conditions, seven stimuli, three repetitions each, in a
# random order per participant and condition. Each participant has an own modulus (the number
# scale chosen) and an own exponent around the condition's; the ratings carry log-normal noise
# and are rounded as people write them. One rating was not recorded (NA).
#   /usr/bin/python3 examples/study/make-study.py > examples/study/loudness-study.csv
import numpy as np

rng = np.random.default_rng(20261217)
stimuli = [10, 20, 40, 80, 160, 320, 640]
conditions = {"quiet": 0.60, "noise": 0.75}
print("Participant,Condition,Trial,Stimulus,Rating")
for p in range(1, 7):
    modulus = rng.uniform(0.5, 4.0)
    for condition, exponent in conditions.items():
        beta = exponent + rng.normal(0.0, 0.06)
        order = [s for s in stimuli for _ in range(3)]
        rng.shuffle(order)
        for trial, s in enumerate(order, 1):
            rating = modulus * s**beta * np.exp(rng.normal(0.0, 0.12))
            text = f"{rating:.1f}" if rating < 100 else f"{rating:.0f}"
            if p == 4 and condition == "noise" and trial == 5:
                text = "NA"
            print(f"P{p:02d},{condition},{trial},{s},{text}")
